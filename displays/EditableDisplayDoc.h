#pragma once

#include "model/ExplorerInfo.h"
#include "shell/CDisplayDoc.h"

namespace vq {

class CCfgDevice;
class CCfgNet;
class COstrelixApp;

// A display document bound to one configured object whose record `RecordOf` answers (a device's,
// an interface's): it looks the object up again by the record's name when the model changes, and
// keeps the copy a configuration window edits until it is committed in the live object's place.
template <class Record, Record* (ExplorerInfo::*RecordOf)() const>
class EditableDisplayDoc : public CDisplayDoc {
public:
    // An edit copy nobody committed takes its records along.
    ~EditableDisplayDoc() override;

    void Bind(ExplorerInfo* object) override;
    void Rebind(ExplorerInfo* replacement) override;
    // Bound to a record, which it has only for a stored object.
    bool IsAttached() const override { return m_Record != nullptr; }
    // Makes the copy a configuration window edits; false without a record.
    bool BeginEdit() override;
    ExplorerInfo* GetEditCopy() const { return m_EditCopy; }
    // Stores the copy in the live object's place, then lets everything that used the object
    // follow it; false, with nothing changed, when the database refused the write.
    bool CommitEdit();

protected:
    // Takes the record (with none it keeps its own) and looks the object up again by the record's
    // name; the windows close when it is gone.
    void RebindRecord(Record* record);
    // Writes the copy in the live object's place, with what has to follow the write at once;
    // false when the database refused it.
    virtual bool StoreEdit(COstrelixApp& app, ExplorerInfo& live, ExplorerInfo& copy) = 0;
    // The other documents of the live object follow the copy.
    virtual void UpdateDocuments(COstrelixApp& app, ExplorerInfo* live, ExplorerInfo* copy) = 0;

    Record* m_Record = nullptr;
    ExplorerInfo* m_EditCopy = nullptr;
};

extern template class EditableDisplayDoc<CCfgDevice, &ExplorerInfo::GetDevice>;
extern template class EditableDisplayDoc<CCfgNet, &ExplorerInfo::GetNetwork>;

} // namespace vq
