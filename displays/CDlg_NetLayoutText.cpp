/*
 * Edits copies of an element's text and font, so the element itself stays untouched while the
 * dialog is open. The text travels through the data exchange, the font through the common font
 * dialog. After the dialog closes, the caller passes an element to ApplyTo, which writes the
 * copies only if OK was accepted.
 */
#include "displays/CDlg_NetLayoutText.h"

#include "platform/classlib/DataExchange.h"
#include "platform/classlib/FontDialog.h"
#include "shell/LayoutElement.h"
#include "shell/res/VorquelIds.h"

#include <cstring>

namespace vq {

CDlg_NetLayoutText::CDlg_NetLayoutText(const LayoutElement& element, CWnd* parent)
    : HelpDialog(UINT(IDD_LAYOUT_TEXT), parent), m_Text(element.m_Text) {
    // Without a font name the size, weight and italic flag stay 0, and ChooseFont then opens with
    // no preset font.
    if (element.m_FontName.empty()) return;
    m_FontName = element.m_FontName;
    m_FontSize = element.m_FontSize;
    m_FontWeight = element.m_FontWeight;
    m_FontItalic = element.m_FontItalic;
}

void CDlg_NetLayoutText::DoDataExchange(CDataExchange* exchange) {
    HelpDialog::DoDataExchange(exchange);
    DDX_Text(exchange, IDC_LAYOUT_TEXT, m_Text);
}

void CDlg_NetLayoutText::OnOK() {
    // A failed exchange keeps the dialog open and leaves m_Accepted false.
    if (!UpdateData(TRUE)) return;
    m_Accepted = true;
    EndDialog(IDOK);
}

BOOL CDlg_NetLayoutText::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) != IDC_LAYOUT_FONT || HIWORD(wParam) != BN_CLICKED)
        return HelpDialog::OnCommand(wParam, lParam);
    ChooseFont();
    return TRUE;
}

void CDlg_NetLayoutText::ChooseFont() {
    LOGFONT start;
    std::strncpy(start.lfFaceName, m_FontName.c_str(), sizeof start.lfFaceName - 1);
    start.lfHeight = m_FontSize;
    start.lfWeight = m_FontWeight;
    start.lfItalic = std::uint8_t(m_FontItalic ? 1 : 0);
    CFontDialog dialog(m_FontName.empty() ? nullptr : &start, CF_EFFECTS | CF_SCREENFONTS, this);
    if (dialog.DoModal() != IDOK) return;
    m_FontName = dialog.GetFaceName();
    // The height is kept in LOGFONT's own unit, so it can go back into lfHeight unconverted next
    // time.
    m_FontSize = dialog.m_lf.lfHeight;
    m_FontWeight = dialog.GetWeight();
    m_FontItalic = dialog.IsItalic() ? 1 : 0;
}

bool CDlg_NetLayoutText::ApplyTo(LayoutElement& element) const {
    // An empty text counts as no change, even after OK.
    if (!m_Accepted || m_Text.empty()) return false;
    element.m_Text = m_Text;
    element.m_FontName = m_FontName;
    element.m_FontSize = m_FontSize;
    element.m_FontWeight = m_FontWeight;
    element.m_FontItalic = m_FontItalic;
    return true;
}

} // namespace vq
