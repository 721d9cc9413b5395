/*
 * Holds one log group and its levels while they are edited, and saves or reverts them as a whole.
 * Load takes pointers to the model's own records, so edits act on the live objects, and it copies
 * the levels into m_Backup. Deleting only marks a level in m_Deleted; Save writes the remaining
 * ones in a transaction and then releases the marked ones. Revert puts the backup copies in place
 * of the levels and stores them. While a group is loaded, the host is told that the editor is
 * open.
 */
#include "events/LogGroupDoc.h"

#include "config/CCfgLogGroup.h"
#include "config/CCfgLogGroupLevel.h"
#include "config/CConfig.h"
#include "events/LogWindowHost.h"
#include "platform/gui/MessageBox.h"
#include "platform/res/Resources.h"
#include "model/COstrelixSystemDoc.h"
#include "model/ExplorerInfo.h"
#include "model/FileNames.h"

#include <algorithm>
#include <array>

namespace vq {

VQ_IMPLEMENT_DYNCREATE(LogGroupDoc, CDocument)

namespace {

constexpr unsigned kGroupNotFound = 146;
constexpr unsigned kCannotReadLevels = 410;

std::string Text(unsigned id) {
    std::array<char, 512> buffer{};
    const int length = LoadString(id, buffer.data(), int(buffer.size()));
    // The length is raised to at least 0 because a negative one would turn into a huge size.
    return std::string(buffer.data(), std::size_t(std::max(length, 0)));
}

void Show(const std::string& text) {
    MessageBox(0, text.c_str(), "Vorquel", MB_OK | MB_ICONEXCLAMATION);
}

} // namespace

LogGroupDoc::~LogGroupDoc() {
    if (m_EditorFlagSet)
        if (LogWindowHost* host = GetLogWindowHost()) host->SetLogGroupEditorOpen(false);
}

bool LogGroupDoc::Load(const std::string& name) {
    LogWindowHost* host = GetLogWindowHost();
    if (!host) return false;
    host->LoadConfiguration();
    COstrelixSystemDoc& model = host->GetSystemDoc();
    ExplorerInfo* object = model.FindLogGroup(name);
    if (!object || !object->GetLogGroup()) {
        std::string text = Text(kGroupNotFound);
        if (const auto at = text.find("%1"); at != std::string::npos) text.replace(at, 2, name);
        Show(text);
        return false;
    }
    m_GroupObject = object;
    m_GroupRecord = object->GetLogGroup();
    m_Levels.clear();
    m_Deleted.clear();
    m_LoadedName = name;
    m_LoadedDescription = m_GroupRecord->GetDescription();
    // Levels that cannot be read bring up a message but do not stop the load; the group is still
    // opened for editing.
    if (!model.GetLogGroupLevels(name, m_Levels)) Show(Text(kCannotReadLevels));
    TakeBackup();
    host->SetLogGroupEditorOpen(true);
    m_EditorFlagSet = true;
    return true;
}

void LogGroupDoc::TakeBackup() {
    m_Backup.clear();
    // The levels are edited in place through their pointers, so the backup needs full copies and
    // not the pointers.
    for (const CCfgLogGroupLevel* level : m_Levels)
        m_Backup.push_back(std::make_unique<CCfgLogGroupLevel>(*level));
}

BOOL LogGroupDoc::OnOpenDocument(const char* path) {
    if (!CDocument::OnOpenDocument(path)) return FALSE;
    const std::string name = GetFileNamePart(path ? path : "");
    // The result is not used: the document opens under this title even when the group was not
    // found. The methods that need the group's record test m_GroupRecord themselves.
    Load(name);
    SetTitle(name.c_str());
    return TRUE;
}

void LogGroupDoc::OnCloseDocument() {
    if (m_EditorFlagSet)
        if (LogWindowHost* host = GetLogWindowHost()) host->SetLogGroupEditorOpen(false);
    // Lowered before the base call, which may delete the document; the destructor then finds the
    // flag down and does not tell the host twice.
    m_EditorFlagSet = false;
    CDocument::OnCloseDocument();
}

CCfgLogGroupLevel* LogGroupDoc::AddLevel(const std::string& name) {
    LogWindowHost* host = GetLogWindowHost();
    if (!host || !m_GroupRecord) return nullptr;
    // Levels marked as deleted are still in m_Levels, so their names stay taken until the next
    // successful Save.
    if (std::any_of(m_Levels.begin(), m_Levels.end(), [&](const auto* level) { return level->GetName() == name; }))
        return nullptr;
    CCfgLogGroupLevel* level = host->GetSystemDoc().AddLogGroupLevel(m_GroupRecord->GetName(), name, nullptr);
    m_Levels.push_back(level);
    return level;
}

bool LogGroupDoc::DeleteLevel(CCfgLogGroupLevel* level) {
    if (std::find(m_Levels.begin(), m_Levels.end(), level) == m_Levels.end()) return false;
    // Marking the same level again still answers true but adds no second mark, so Save releases it
    // only once.
    if (!IsDeleted(level)) m_Deleted.push_back(level);
    return true;
}

bool LogGroupDoc::IsDeleted(const CCfgLogGroupLevel* level) const {
    return std::find(m_Deleted.begin(), m_Deleted.end(), level) != m_Deleted.end();
}

bool LogGroupDoc::RenameLevel(const std::string& oldName, const std::string& newName) {
    LogWindowHost* host = GetLogWindowHost();
    const auto found = std::find_if(m_Levels.begin(), m_Levels.end(),
                                    [&](const auto* level) { return level->GetName() == oldName; });
    if (!host || !m_GroupRecord || found == m_Levels.end()) return false;
    // The new level is made with the old one as its third argument, and the old one stays in
    // m_Levels unmarked; it goes only through DeleteLevel. The iterator must not be used after
    // this line, as push_back may move the storage.
    m_Levels.push_back(host->GetSystemDoc().AddLogGroupLevel(m_GroupRecord->GetName(), newName, *found));
    return true;
}

void LogGroupDoc::SetGroupName(const std::string& name) {
    if (m_GroupRecord) m_GroupRecord->SetName(name);
}

std::string LogGroupDoc::GetGroupName() const {
    return m_GroupRecord ? m_GroupRecord->GetName() : std::string();
}

void LogGroupDoc::SetGroupDescription(const std::string& description) {
    if (m_GroupRecord) m_GroupRecord->SetDescription(description);
}

std::string LogGroupDoc::GetGroupDescription() const {
    return m_GroupRecord ? m_GroupRecord->GetDescription() : std::string();
}

bool LogGroupDoc::Save() {
    LogWindowHost* host = GetLogWindowHost();
    if (!host || !m_GroupRecord) return false;
    COstrelixSystemDoc& model = host->GetSystemDoc();
    CConfig& store = model.GetStore();
    std::vector<CCfgLogGroupLevel*> kept;
    for (CCfgLogGroupLevel* level : m_Levels)
        if (!IsDeleted(level)) kept.push_back(level);
    const std::string name = m_GroupRecord->GetName();
    // Empty when the name is unchanged. Renaming "A" to "B" passes "A", under which the stored
    // rows are still found.
    const std::optional<std::string> oldName =
        name != m_LoadedName ? std::optional<std::string>(m_LoadedName) : std::nullopt;
    // The levels follow a renamed group; rows written under the old name would be no one's.
    const auto nameLevels = [&kept](const std::string& group) {
        for (CCfgLogGroupLevel* level : kept)
            level->SetGroupName(group);
    };
    if (oldName) nameLevels(name);
    // One transaction: a write that fails leaves every row, and the model's levels, as they were.
    int written = -1;
    {
        CConfig::Transaction transaction(store);
        if (transaction.IsOpen()) {
            written = model.SaveLogGroup(*m_GroupRecord, kept, oldName);
            if (written >= 0 && !transaction.Commit()) written = -1;
        }
    }
    if (written < 0) {
        // Only the levels get their old group name back. The group record keeps the new one, and
        // as m_LoadedName is unchanged the next Save tries the same rename again.
        if (oldName) nameLevels(*oldName);
        host->ShowDatabaseError("LogGroupDoc::Save", store.TakeLastError());
        return false;
    }
    // Released only after the commit, so a failed save still has them. What the call hands back is
    // not kept, so pointers to these levels must not be used after Save.
    for (CCfgLogGroupLevel* level : m_Deleted)
        model.ReleaseLogGroupLevel(level);
    m_Levels = std::move(kept);
    m_Deleted.clear();
    // The next save renames from the name now stored.
    m_LoadedName = name;
    m_LoadedDescription = m_GroupRecord->GetDescription();
    // A result of 0 is no error: the lists and names above are brought up to date and no message
    // is shown, yet the answer is false, as it is for a failure.
    return written > 0;
}

void LogGroupDoc::Revert() {
    LogWindowHost* host = GetLogWindowHost();
    if (!host || !m_GroupRecord) return;
    COstrelixSystemDoc& model = host->GetSystemDoc();
    // The editor writes the group's name and description into the record as it goes.
    m_GroupRecord->SetName(m_LoadedName);
    m_GroupRecord->SetDescription(m_LoadedDescription);
    // The levels taken out are kept in m_Replaced rather than destroyed, so pointers handed out
    // earlier, such as those from AddLevel, stay valid.
    for (CCfgLogGroupLevel* level : m_Levels)
        if (auto taken = model.ReleaseLogGroupLevel(level)) m_Replaced.push_back(std::move(taken));
    m_Levels.clear();
    m_Deleted.clear();
    // The model gets copies of the copies, which leaves m_Backup whole for another Revert. The
    // backup dates from Load and Save does not renew it, so the levels go back past saves made
    // since, and the result has to be stored again.
    for (const auto& copy : m_Backup)
        m_Levels.push_back(model.AdoptLogGroupLevel(std::make_unique<CCfgLogGroupLevel>(*copy)));
    if (model.SaveLogGroup(*m_GroupRecord, m_Levels, std::nullopt) < 0)
        host->ShowDatabaseError("LogGroupDoc::Revert", model.GetStore().TakeLastError());
}

} // namespace vq
