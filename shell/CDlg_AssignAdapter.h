#pragma once

#include "platform/classlib/ListCtrl.h"
#include "shell/HelpDialog.h"

#include <functional>
#include <string>
#include <vector>

namespace vq {

class AdapterInfo;
class AdapterInfoSet;
class CCfgNet;
class COstrelixApp;

// "Network Interface Assignment": binds configured network interfaces to the capture adapters
// found, clears bindings, or creates an interface for an adapter. Every change is stored at once,
// each as one transaction; Cancel undoes nothing. Tests of the callers may answer from a script
// instead of the window.
class CDlg_AssignAdapter : public HelpDialog {
public:
    using Script = std::function<int(CDlg_AssignAdapter& dialog)>;

    CDlg_AssignAdapter(COstrelixApp& app, CWnd* parent = nullptr);

    // Keeps the set. With exactly one adapter there is nothing to choose: its interface is created
    // without asking, and the answer is whether that worked. Otherwise false.
    bool SetAdapterList(const AdapterInfoSet& adapters);
    // Keeps the set only, for a look at the bindings after start-up.
    void KeepAdapterList(const AdapterInfoSet& adapters) { m_Adapters = &adapters; }
    const AdapterInfoSet* GetAdapters() const { return m_Adapters; }

    int DoModal() override;
    static void SetScript(Script script);

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    // A new binding of one interface; the old one comes back when the store refuses.
    struct Binding {
        CCfgNet* network;
        std::string address;
        int index;
    };

    void FillRows();
    void ShowNames();
    void ShowFields();
    bool CreateAll(bool quiet);
    bool CreateForAdapter(int position, bool ask, bool bySet);
    void OnCreate();
    void OnAssign();
    void OnClear();
    void OnContextMenu(POINT screen);
    bool StoreBindings(const std::vector<Binding>& bindings, const char* label);
    int RowOfPosition(int position) const;
    int SelectedPosition() const;
    void Say(UINT textId) const;

    COstrelixApp& m_App;
    const AdapterInfoSet* m_Adapters = nullptr;
    CListCtrl m_List;
    int m_Selected = -1;
};

} // namespace vq
