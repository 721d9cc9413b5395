#pragma once

#include "shell/CDisplayDoc.h"

#include <memory>

namespace vq {

class CCfgClass;

// The document of a device class: its display sums the traffic of the class's devices, and its
// editor works on an edit copy of the class.
class ClassDoc : public CDisplayDoc {
    VQ_DECLARE_RUNTIME_CLASS(ClassDoc)
    VQ_DECLARE_MESSAGE_MAP()
public:
    ClassDoc();
    ~ClassDoc() override;

    // A new, empty class record of the document's own.
    BOOL OnNewDocument() override;
    // Binds the document to the class of that name; an unknown name is told to the user and
    // fails the open.
    BOOL OnOpenDocument(const char* name) override;
    // Writes the display settings; saving closes the document, which the File Save command does
    // once the save is done.
    BOOL OnSaveDocument(const char* path) override;
    void Bind(ExplorerInfo* object) override;
    bool IsAttached() const override { return m_Attached; }

    CCfgClass* GetCfgClass() const { return m_Record; }
    ExplorerInfo* GetEditCopy() const { return m_EditCopy; }
    void SetEditCopy(ExplorerInfo* copy) { m_EditCopy = copy; }
    // A deep copy of the class becomes the edit copy, and its record the document's; false
    // without a class record.
    bool BeginEdit() override;
    // The copy takes the live class's place in the model and on the shortcut bars, and becomes
    // the document's class; false when there is no class or no copy.
    bool CommitEdit();
    // Frees the copy's records; the document shows the live class's record again.
    bool DiscardEdit();

protected:
    ExplorerInfo* FindObject(const std::string& name) const override;
    std::string GetSectionPrefix() const override { return "Class\\"; }
    // The class reads only the two scales and the rate, whose default is 0.
    void LoadViewSettings(const std::string& section) override;
    std::string GetClassFilter() const override;

private:
    void OnFileSave();

    CCfgClass* m_Record = nullptr;
    // The record of a new class, until a commit hands it over.
    std::unique_ptr<CCfgClass> m_NewRecord;
    bool m_Attached = false;
    ExplorerInfo* m_EditCopy = nullptr;
};

} // namespace vq
