/*
 * Keeps one pointer, m_Record, on the class record the display and editor work with, and moves it
 * between three sources. A new document points it at a record it owns, an opened one at the model
 * object's record through Bind, and BeginEdit at the edit copy's record. CommitEdit and
 * DiscardEdit both end the copy, by handing it to the model or by freeing its records. m_Object
 * stays on the live class during an edit, which is what lets a discard find its way back.
 */
#include "displays/ClassDoc.h"

#include "config/CCfgClass.h"
#include "shell/COstrelixApp.h"
#include "shell/ShortcutWindow.h"
#include "model/COstrelixSystemDoc.h"
#include "model/ExplorerInfo.h"
#include "shell/res/VorquelIds.h"

namespace vq {

VQ_IMPLEMENT_DYNCREATE(ClassDoc, CDisplayDoc)

VQ_BEGIN_MESSAGE_MAP(ClassDoc, CDisplayDoc)
VQ_ON_COMMAND(ID_FILE_SAVE, OnFileSave)
VQ_END_MESSAGE_MAP()

ClassDoc::ClassDoc() = default;

// An edit copy nobody committed takes its records along.
ClassDoc::~ClassDoc() {
    if (m_EditCopy) m_EditCopy->DeleteRecords();
}

BOOL ClassDoc::OnNewDocument() {
    m_NewRecord = std::make_unique<CCfgClass>();
    m_Record = m_NewRecord.get();
    m_Attached = true;
    return TRUE;
}

// The title is read through m_Object, so the base open must have set it by the time it succeeds.
// The result of reading the settings decides the result of the open.
BOOL ClassDoc::OnOpenDocument(const char* name) {
    if (!CDisplayDoc::OnOpenDocument(name)) return FALSE;
    SetTitle(m_Object->m_Name.c_str());
    Bind(m_Object);
    return ReadSettings();
}

// A document without an object name, or one that is logging, writes nothing, yet still counts as
// saved and loses its modified flag.
BOOL ClassDoc::OnSaveDocument(const char*) {
    if (!GetObjectName().empty() && !IsLogging()) SaveViewSettings();
    SetModifiedFlag(FALSE);
    return TRUE;
}

void ClassDoc::OnFileSave() {
    // The save only writes; the document goes once the class library is done with it.
    CDocument::OnFileSave();
    // This stays the last statement: closing can delete the document, so no member may be touched
    // after it.
    OnCloseDocument();
}

void ClassDoc::Bind(ExplorerInfo* object) {
    m_Object = object;
    m_Record = object ? object->GetClass() : nullptr;
    m_Attached = m_Record != nullptr;
}

bool ClassDoc::BeginEdit() {
    if (!m_Record) return false;
    // A second call during an edit keeps the existing copy and the changes already made in it.
    if (!m_EditCopy) m_EditCopy = NewEditCopy();
    if (!m_EditCopy) return false;
    m_Record = m_EditCopy->GetClass();
    return true;
}

bool ClassDoc::CommitEdit() {
    COstrelixApp* app = TheApp();
    ExplorerInfo* live = m_Object;
    ExplorerInfo* copy = m_EditCopy;
    // Everything is tested before the model is touched, so a false return leaves the live class,
    // the copy and the document as they were. A new document has no live object and ends here.
    if (!app || !live || !copy || !live->GetClass() || !copy->GetClass()) return false;
    app->GetSystemDoc().ModifyClass(*copy, *live);
    if (ShortcutWindow* shortcuts = app->GetShortcutWindow()) shortcuts->ReplaceObject(live, copy);
    // The copy's records are the model's now: the document shows the copy and no longer frees it.
    m_EditCopy = nullptr;
    Bind(copy);
    return true;
}

bool ClassDoc::DiscardEdit() {
    if (m_EditCopy) m_EditCopy->DeleteRecords();
    m_EditCopy = nullptr;
    // The copy's record went with it.
    m_Record = m_Object ? m_Object->GetClass() : m_NewRecord.get();
    return true;
}

ExplorerInfo* ClassDoc::FindObject(const std::string& name) const {
    COstrelixApp* app = TheApp();
    return app ? app->GetSystemDoc().FindClass(name) : nullptr;
}

void ClassDoc::LoadViewSettings(const std::string& section) {
    COstrelixApp* app = TheApp();
    if (!app) return;
    // The last argument is the value used when the section has no such entry. Without an
    // application the trend keeps the values it had.
    m_Trend.m_ByteScale = app->ReadSettingInt(section, "Trend Byte Scale", 1000);
    m_Trend.m_PacketScale = app->ReadSettingInt(section, "Trend Packet Scale", 30);
    m_Trend.m_UpdateRate = app->ReadSettingInt(section, "Trend Update Rate", 0);
}

// During an edit this is the name in the edit copy, since m_Record points there.
std::string ClassDoc::GetClassFilter() const {
    return m_Record ? m_Record->GetName() : std::string();
}

} // namespace vq
