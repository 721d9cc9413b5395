/*
 * Ties a display document to a configured object through that object's record and swaps in an
 * edited copy on commit. Bind sets object and record together, while RebindRecord finds the object
 * afresh by the record's name. During an edit the record is the copy's but the object is still the
 * live one, until CommitEdit stores the copy and binds to it. The member bodies are here, so a
 * further record type needs its own instantiation at the end.
 */
#include "displays/EditableDisplayDoc.h"

#include "config/CCfgDevice.h"
#include "config/CCfgNet.h"
#include "shell/COstrelixApp.h"
#include "shell/ShortcutWindow.h"

namespace vq {

template <class Record, Record* (ExplorerInfo::*RecordOf)() const>
EditableDisplayDoc<Record, RecordOf>::~EditableDisplayDoc() {
    if (m_EditCopy) m_EditCopy->DeleteRecords();
}

template <class Record, Record* (ExplorerInfo::*RecordOf)() const>
void EditableDisplayDoc<Record, RecordOf>::Bind(ExplorerInfo* object) {
    m_Object = object;
    m_Record = object ? (object->*RecordOf)() : nullptr;
}

template <class Record, Record* (ExplorerInfo::*RecordOf)() const>
void EditableDisplayDoc<Record, RecordOf>::Rebind(ExplorerInfo* replacement) {
    RebindRecord(replacement ? (replacement->*RecordOf)() : nullptr);
}

template <class Record, Record* (ExplorerInfo::*RecordOf)() const>
void EditableDisplayDoc<Record, RecordOf>::RebindRecord(Record* record) {
    if (record) m_Record = record;
    // A document never bound to a record has nothing to look up.
    if (!m_Record) return;
    m_Object = FindObject(m_Record->GetName());
    if (!m_Object) {
        // Cleared before the views close: the record may have gone with its object, and a
        // closing view asks the document whether it has one.
        m_Record = nullptr;
        CloseViews();
        return;
    }
    RefreshTitle();
}

template <class Record, Record* (ExplorerInfo::*RecordOf)() const>
bool EditableDisplayDoc<Record, RecordOf>::BeginEdit() {
    if (!m_Record) return false;
    if (!m_EditCopy) m_EditCopy = NewEditCopy();
    if (!m_EditCopy) return false;
    m_Record = (m_EditCopy->*RecordOf)();
    return true;
}

template <class Record, Record* (ExplorerInfo::*RecordOf)() const>
bool EditableDisplayDoc<Record, RecordOf>::CommitEdit() {
    COstrelixApp* app = TheApp();
    ExplorerInfo* live = m_Object;
    ExplorerInfo* copy = m_EditCopy;
    // Both sides must carry a record of this type before anything is written.
    if (!app || !live || !copy || !(live->*RecordOf)() || !(copy->*RecordOf)()) return false;
    if (!StoreEdit(*app, *live, *copy)) return false;
    if (ShortcutWindow* shortcuts = app->GetShortcutWindow()) shortcuts->ReplaceObject(live, copy);
    // Cleared once the copy is stored, or the destructor would delete the records of the object
    // now bound.
    m_EditCopy = nullptr;
    Bind(copy);
    UpdateDocuments(*app, live, copy);
    return true;
}

template class EditableDisplayDoc<CCfgDevice, &ExplorerInfo::GetDevice>;
template class EditableDisplayDoc<CCfgNet, &ExplorerInfo::GetNetwork>;

} // namespace vq
