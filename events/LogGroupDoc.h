#pragma once

#include "platform/classlib/Document.h"

#include <memory>
#include <string>
#include <vector>

namespace vq {

class CCfgLogGroup;
class CCfgLogGroupLevel;
class ExplorerInfo;

// The document of the log-group editor: the group's record and the levels being edited, the live
// records of the configuration model plus those added in this edit, with copies of them as loaded
// so that an edit can be reverted. While it exists the application knows a log-group editor is open.
class LogGroupDoc : public CDocument {
    VQ_DECLARE_RUNTIME_CLASS(LogGroupDoc)
public:
    ~LogGroupDoc() override;

    // The group's record as the view administration knows it; Load looks it up again by name.
    void SetGroupRecord(CCfgLogGroup* group) { m_GroupRecord = group; }
    // False, with "Device not found" shown, when no group has the name.
    bool Load(const std::string& name);
    // None when a level of the edit already has the name.
    CCfgLogGroupLevel* AddLevel(const std::string& name);
    // Marks the level for deletion at the next Save; false when the edit does not hold it.
    bool DeleteLevel(CCfgLogGroupLevel* level);
    // A copy of the level under the new name joins the edit; the old one stays until deleted.
    bool RenameLevel(const std::string& oldName, const std::string& newName);
    void SetGroupName(const std::string& name);
    std::string GetGroupName() const;
    void SetGroupDescription(const std::string& description);
    std::string GetGroupDescription() const;
    // Stores the group and its kept levels as one transaction of the configuration database; on
    // failure nothing is stored, the model keeps its levels, the error is shown and it answers false.
    bool Save();
    // Puts the group's name and description and its levels back as they were loaded and stores them.
    void Revert();

    const std::vector<CCfgLogGroupLevel*>& GetLevels() const { return m_Levels; }
    ExplorerInfo* GetGroupObject() const { return m_GroupObject; }
    CCfgLogGroup* GetGroupRecord() const { return m_GroupRecord; }

    BOOL OnOpenDocument(const char* path) override;
    void OnCloseDocument() override;

private:
    bool IsDeleted(const CCfgLogGroupLevel* level) const;
    void TakeBackup();

    ExplorerInfo* m_GroupObject = nullptr;
    CCfgLogGroup* m_GroupRecord = nullptr;
    std::string m_LoadedName;
    std::string m_LoadedDescription;
    std::vector<CCfgLogGroupLevel*> m_Levels;
    std::vector<std::unique_ptr<CCfgLogGroupLevel>> m_Backup;
    std::vector<CCfgLogGroupLevel*> m_Deleted;
    // The live records a Revert took out of the model; the editor's pages may still show them.
    std::vector<std::unique_ptr<CCfgLogGroupLevel>> m_Replaced;
    bool m_EditorFlagSet = false;
};

} // namespace vq
