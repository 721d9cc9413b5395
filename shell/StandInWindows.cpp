/*
 * Lets the plain document, worksheet and views be created through their runtime classes, and
 * paints a title view as one centred line of text.
 */
#include "shell/StandInWindows.h"

#include "platform/gui/Gdi.h"
#include "shell/ReportDoc.h"

namespace vq {

VQ_IMPLEMENT_DYNCREATE(PlainDocument, CDocument)
VQ_IMPLEMENT_DYNCREATE(PlainWorksheet, TkWorksheet)
VQ_IMPLEMENT_DYNCREATE(TitleView, CView)
VQ_IMPLEMENT_DYNCREATE(NetworkLoggingView, TitleView)

void TitleView::OnDraw(HDC dc) {
    RECT client;
    GetClientRect(m_hWnd, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    const CDocument* document = GetDocument();
    // A view without a document shows its frame's window text instead.
    const std::string title = document ? document->GetTitle() : GetParentFrame()->GetWindowText();
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    DrawText(dc, title.c_str(), -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

} // namespace vq
