#pragma once

#include "platform/classlib/DocTemplate.h"
#include "platform/db/Database.h"
#include "shell/ExplorerWindow.h"
#include "model/COstrelixSystemDoc.h"
#include "model/ExplorerInfo.h"
#include "shell/res/VorquelIds.h"
#include "tests/app/DesktopFixture.h"
#include "toolkit/lists/TkTreeCtrl.h"

#include <string>
#include <vector>

namespace vq::test {

// The explorer's parts in the running program and the ways a user reaches them.
class ExplorerDesktopTest : public DesktopAppTest {
protected:
    COstrelixApp& App() { return desktop->App(); }
    COstrelixSystemDoc& Model() { return App().GetSystemDoc(); }
    ExplorerWindow& Explorer() { return *desktop->Frame().GetExplorerWindow(); }
    TkTreeCtrl& Tree() { return Explorer().GetTree(); }
    HTREEITEM Node(const ExplorerInfo* object) { return reinterpret_cast<HTREEITEM>(object->m_TreeItem); }
    HTREEITEM DeviceRoot() { return Node(Model().GetDeviceRoot()); }
    // The texts of the node's children, in order.
    std::vector<std::string> Children(HTREEITEM parent) {
        std::vector<std::string> texts;
        for (HTREEITEM item = Tree().GetChildItem(parent); item; item = Tree().GetNextSiblingItem(item))
            texts.push_back(Tree().GetItemText(item));
        return texts;
    }
    POINT RowPoint(HTREEITEM item) {
        Tree().EnsureVisible(item);
        desktop->Idle();
        RECT label;
        Tree().GetItemRect(item, &label, LVIR_LABEL);
        return POINT{label.left + 4, (label.top + label.bottom) / 2};
    }
    void DoubleClick(HTREEITEM item) {
        const POINT at = RowPoint(item);
        SendMessage(Tree().m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        desktop->Idle();
    }
    // Right-clicks the node; once its popup shows, notes the states of its entries by position and
    // chooses the command (0: leaves with Escape). `after` runs while the program is idle after.
    std::vector<UINT> Popup(HTREEITEM item, int position, UINT command, std::vector<InProcessDesktop::Step> after = {});
    // The steps that answer the "Paste" dialog with the name and the button.
    static std::vector<InProcessDesktop::Step> AnswerPaste(const std::string& name, UINT button) {
        return {[name] {
                    const HWND dialog = InProcessDesktop::FindWindowByTitle("Paste");
                    if (!dialog) return false;
                    SetWindowText(GetDlgItem(dialog, IDC_NEW_NAME), name.c_str());
                    return true;
                },
                InProcessDesktop::Press(button, "Paste")};
    }
    std::vector<std::string> Rows(const std::string& sql) {
        auto statement = db::Database::Open(database->Path())->Prepare(sql);
        std::vector<std::string> rows;
        while (statement.Step())
            rows.push_back(statement.GetText(0));
        return rows;
    }
    std::size_t Documents(CMultiDocTemplate* docTemplate) { return docTemplate->GetDocuments().size(); }
    void ConfigurationMode(bool on) { App().SetConfigurationMode(on ? 1 : 0); }

};

} // namespace vq::test
