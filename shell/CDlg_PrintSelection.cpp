/*
 * Shows two vectors of objects in two list controls and moves entries between them. A button
 * changes the vectors first and Refill then rebuilds both controls, so the controls mirror the
 * vectors and supply nothing but the selection. SetLists has to come before the dialog opens, or
 * the controls stay empty and the buttons fall through to the base class. Moves take effect at
 * once, and nothing here takes them back on Cancel.
 */
#include "shell/CDlg_PrintSelection.h"

#include "platform/gui/Gdi.h"
#include "model/ExplorerInfo.h"
#include "shell/res/VorquelIds.h"

#include <algorithm>

namespace vq {
namespace {

// Positions of the pictures in the image strip, so their order must match the bitmap's.
enum Image { kDeviceImage = 0, kNetworkImage = 1 };
constexpr int kImageSize = 16;
constexpr COLORREF kWhite = RGB(255, 255, 255);

} // namespace

CDlg_PrintSelection::CDlg_PrintSelection(CWnd* parent) : HelpDialog(UINT(IDD_PRINT_SELECTION), parent) {}

void CDlg_PrintSelection::SetLists(std::vector<ExplorerInfo*>& subjects, std::vector<ExplorerInfo*>& excluded) {
    m_SubjectList = &subjects;
    m_ExcludedList = &excluded;
}

BOOL CDlg_PrintSelection::OnInitDialog() {
    HelpDialog::OnInitDialog();
    m_Images.Create(kImageSize, kImageSize, ILC_COLOR24 | ILC_MASK, 2, 0);
    if (HBITMAP strip = LoadBitmap(IDB_PRINT_SELECTION)) {
        // White is the mask colour and is drawn transparent. The image list keeps its own copy,
        // which lets the strip be deleted next.
        m_Images.Add(strip, kWhite);
        DeleteObject(strip);
    }
    // The image list has to exist by now, because PrepareList passes its handle to the control.
    PrepareList(m_Subjects, IDC_PRINT_SUBJECTS);
    PrepareList(m_Excluded, IDC_PRINT_EXCLUDED);
    Refill();
    return TRUE;
}

void CDlg_PrintSelection::PrepareList(CListCtrl& list, UINT id) {
    if (!list.SubclassDlgItem(id, this)) return;
    RECT client{};
    GetClientRect(list.m_hWnd, &client);
    list.InsertColumn(0, "", LVCFMT_LEFT, client.right - client.left);
    list.SetImageList(m_Images.GetSafeHandle(), LVSIL_SMALL);
}

void CDlg_PrintSelection::Refill() {
    if (!m_SubjectList || !m_ExcludedList) return;
    Fill(m_Subjects, *m_SubjectList);
    Fill(m_Excluded, *m_ExcludedList);
}

void CDlg_PrintSelection::Fill(CListCtrl& list, const std::vector<ExplorerInfo*>& objects) {
    if (!list.m_hWnd) return;
    list.DeleteAllItems();
    for (ExplorerInfo* object : objects) {
        const int image = object->GetDevice() ? kDeviceImage : kNetworkImage;
        // Appending keeps the rows in the vector's order. The item data carries the object's
        // pointer, by which MoveSelected finds it again.
        list.InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, list.GetItemCount(), object->m_Name.c_str(), 0, 0, image,
                        reinterpret_cast<LPARAM>(object));
    }
}

void CDlg_PrintSelection::MoveSelected(const CListCtrl& list, std::vector<ExplorerInfo*>& from,
                                       std::vector<ExplorerInfo*>& to) {
    if (!list.m_hWnd) return;
    // Starting from -1 lets row 0 be found. The control is untouched during the loop, so row
    // numbers hold while `from` shrinks. That is why the object is searched by pointer: with rows
    // 0 and 1 of A, B, C selected, B is at index 0 once A is erased.
    for (int row = list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = list.GetNextItem(row, LVNI_SELECTED)) {
        auto* object = reinterpret_cast<ExplorerInfo*>(list.GetItemData(row));
        const auto at = std::find(from.begin(), from.end(), object);
        if (at == from.end()) continue;
        from.erase(at);
        to.push_back(object);
    }
}

void CDlg_PrintSelection::MoveAll(std::vector<ExplorerInfo*>& from, std::vector<ExplorerInfo*>& to) {
    to.insert(to.end(), from.begin(), from.end());
    from.clear();
}

BOOL CDlg_PrintSelection::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) != BN_CLICKED || !m_SubjectList || !m_ExcludedList)
        return HelpDialog::OnCommand(wParam, lParam);
    switch (LOWORD(wParam)) {
    case IDC_PRINT_EXCLUDE:
        MoveSelected(m_Subjects, *m_SubjectList, *m_ExcludedList);
        break;
    case IDC_PRINT_INCLUDE:
        MoveSelected(m_Excluded, *m_ExcludedList, *m_SubjectList);
        break;
    case IDC_PRINT_EXCLUDE_ALL:
        MoveAll(*m_SubjectList, *m_ExcludedList);
        break;
    case IDC_PRINT_INCLUDE_ALL:
        MoveAll(*m_ExcludedList, *m_SubjectList);
        break;
    default:
        return HelpDialog::OnCommand(wParam, lParam);
    }
    // Rebuilding the rows also drops the selection, so a second press of a button moves nothing
    // until rows are selected again.
    Refill();
    return TRUE;
}

} // namespace vq
