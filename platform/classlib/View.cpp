/*
 * Joins a window to a document: the view paints through OnPrepareDC and OnDraw, passes on commands
 * it does not handle and reports activation to its frame. Printing and preview share one path,
 * where OnPreparePrinting chooses the printer, OnBeginPrinting and OnEndPrinting enclose the pages
 * and PrintPage makes each one. The CPrintInfo carries the page number and the decision to go on
 * between these steps.
 */
#include "platform/classlib/View.h"

#include "platform/classlib/Document.h"
#include "platform/classlib/FrameWnd.h"
#include "platform/classlib/PrintPreview.h"
#include "platform/classlib/WinApp.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/PrinterContext.h"

namespace vq {

VQ_IMPLEMENT_DYNCREATE(CView, CWnd)

CView::~CView() {
    // The derived parts are already destroyed here, so a virtual call coming back from the
    // document would reach CView's own versions.
    if (m_pDocument) m_pDocument->RemoveView(this);
}

BOOL CView::OnCmdMsg(UINT id, int code, void* extra, CmdHandlerInfo* info) {
    // The view's own handlers win; the document sees only the commands left over.
    if (CWnd::OnCmdMsg(id, code, extra, info)) return TRUE;
    return m_pDocument ? m_pDocument->OnCmdMsg(id, code, extra, info) : FALSE;
}

void CView::OnDraw(HDC) {}

void CView::OnPrepareDC(HDC, CPrintInfo* info) {
    // With an unknown last page only page 1 is printed, unless an override sets the flag for the
    // pages after it.
    if (info) info->m_bContinuePrinting = info->GetMaxPage() != CPrintInfo::kUnknownPage || info->m_nCurPage == 1;
}

BOOL CView::OnPreparePrinting(CPrintInfo* info) {
    return DoPreparePrinting(info);
}

BOOL CView::DoPreparePrinting(CPrintInfo* info) {
    // Preview and direct printing ask nothing and use the application's printer; otherwise the
    // print dialog decides, and its FALSE ends the printing without a message.
    if (info->m_bPreview || info->m_bDirect) {
        const CWinApp* app = AfxGetApp();
        if (app && app->GetPrinterChoice(info->m_pd.choice)) return TRUE;
        // The preview only needs a page; without any printer it shows one a PDF file would have.
        if (info->m_bPreview) {
            info->m_pd.choice = PrinterChoice{kPrintToPdf, {}};
            return TRUE;
        }
        MessageBox(m_hWnd, "There is no printer to print on. Choose one with Print Setup.", "Print",
                   MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    info->m_pd.hwndOwner = m_hWnd;
    return PrintDlg(&info->m_pd);
}

void CView::OnBeginPrinting(HDC, CPrintInfo*) {}

void CView::OnPrint(HDC dc, CPrintInfo*) {
    OnDraw(dc);
}

void CView::OnEndPrinting(HDC, CPrintInfo*) {}

BOOL CView::PrintPage(HDC dc, CPrintInfo* info) {
    OnPrepareDC(dc, info);
    // OnPrepareDC may end the run at this page, so its answer is read before anything is drawn.
    if (!info->m_bContinuePrinting) return FALSE;
    // The whole printable area in device pixels, set after OnPrepareDC, so an override of OnPrint
    // can narrow it but OnPrepareDC cannot.
    info->m_rectDraw = RECT{0, 0, GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES)};
    OnPrint(dc, info);
    return TRUE;
}

void CView::OnFilePrint() {
    PrintDocument(false);
}

void CView::OnFilePrintDirect() {
    PrintDocument(true);
}

void CView::PrintDocument(bool direct) {
    CPrintInfo info;
    info.m_bDirect = direct;
    if (!OnPreparePrinting(&info)) return;
    const std::unique_ptr<PrinterContext> printer = PrinterContext::Create(info.m_pd.choice);
    if (!printer) {
        const std::string text = "Cannot print on " + info.m_pd.choice.deviceName + ".";
        MessageBox(m_hWnd, text.c_str(), "Print", MB_OK | MB_ICONSTOP);
        return;
    }
    HDC dc = printer->Dc();
    // A named string, because DOCINFO keeps only a pointer to its characters.
    const std::string title = m_pDocument ? m_pDocument->GetTitle() : std::string("Vorquel");
    DOCINFO doc{title.c_str(), nullptr};
    OnBeginPrinting(dc, &info);
    // A failed StartDoc skips the pages, yet OnEndPrinting still runs to match OnBeginPrinting.
    bool printed = StartDoc(dc, &doc) > 0;
    for (info.m_nCurPage = info.GetMinPage(); printed && info.m_nCurPage <= info.GetMaxPage(); ++info.m_nCurPage) {
        printed = StartPage(dc) > 0;
        if (!printed) break;
        const bool page = PrintPage(dc, &info);
        // Each page started is ended, even when PrintPage stops the run.
        printed = EndPage(dc) > 0;
        if (!page) break;
    }
    OnEndPrinting(dc, &info);
    // A failed run is aborted, and the comma expression then yields false so that the message
    // below appears; a completed run returns once EndDoc succeeds.
    if (printed ? EndDoc(dc) > 0 : (AbortDoc(dc), false)) return;
    MessageBox(m_hWnd, "The document could not be printed.", "Print", MB_OK | MB_ICONSTOP);
}

void CView::OnFilePrintPreview() {
    CPrintInfo info;
    info.m_bPreview = TRUE;
    if (!OnPreparePrinting(&info)) return;
    const std::unique_ptr<PrinterContext> printer = PrinterContext::Create(info.m_pd.choice);
    if (!printer) return;
    HDC dc = printer->Dc();
    std::vector<std::unique_ptr<ImagePrintContext>> pages;
    OnBeginPrinting(dc, &info);
    for (info.m_nCurPage = info.GetMinPage(); info.m_nCurPage <= info.GetMaxPage(); ++info.m_nCurPage) {
        // All pages are drawn on the same context, so it is cleared before each one and Shrink
        // takes the page's picture before the next. No StartDoc is called, so no print job begins.
        printer->ClearPage();
        if (!PrintPage(dc, &info)) break;
        pages.push_back(CPrintPreviewWnd::Shrink(dc));
    }
    OnEndPrinting(dc, &info);
    // Owned by the frame when there is one, else by the view; the pages move to the preview
    // window.
    CPrintPreviewWnd::Open(GetParentFrame() ? GetParentFrame()->m_hWnd : m_hWnd, std::move(pages));
}

void CView::OnInitialUpdate() {
    OnUpdate(nullptr, 0, nullptr);
}

void CView::OnUpdate(CView*, LPARAM, Object*) {
    Invalidate(TRUE);
}

void CView::OnActivateView(BOOL activate, CView* activateView, CView*) {
    // The call may also report another view's activation or this one's loss of it; neither takes
    // the focus.
    if (activate && activateView == this && m_hWnd) SetFocus(m_hWnd);
}

int CView::OnMouseActivate(HWND, UINT, UINT) {
    // The default handling answers first, and a refusal to activate leaves the frame's active view
    // as it was.
    const auto answer = int(Default());
    if (answer == MA_NOACTIVATE || answer == MA_NOACTIVATEANDEAT) return answer;
    if (CFrameWnd* frame = GetParentFrame(); frame && frame->GetActiveView() != this)
        frame->SetActiveView(this);
    return answer;
}

BOOL CView::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(m_hWnd, &ps);
        // No print record is passed, which tells overrides that this is the screen; a scrolling
        // view shifts its origin here. WM_PAINT does not go on to CWnd, so derived classes draw in
        // OnDraw rather than through a message map entry.
        OnPrepareDC(dc);
        OnDraw(dc);
        EndPaint(m_hWnd, &ps);
        *result = 0;
        return TRUE;
    }
    case WM_INITIALUPDATE:
        OnInitialUpdate();
        *result = 0;
        return TRUE;
    case WM_MOUSEACTIVATE:
        // A message map entry takes precedence over the virtual OnMouseActivate.
        if (CWnd::OnWndMsg(message, wParam, lParam, result)) return TRUE;
        *result =
            OnMouseActivate(HWND(wParam), LOWORD(std::uintptr_t(lParam)), HIWORD(std::uintptr_t(lParam)));
        return TRUE;
    case WM_DESTROY:
        // A frame never keeps a view that has gone as its active one.
        if (CFrameWnd* frame = GetParentFrame(); frame && frame->GetActiveView() == this)
            frame->SetActiveView(nullptr, FALSE);
        return CWnd::OnWndMsg(message, wParam, lParam, result);
    default:
        return CWnd::OnWndMsg(message, wParam, lParam, result);
    }
}

} // namespace vq
