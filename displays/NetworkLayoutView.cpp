/*
 * Shows and edits a scrollable drawing whose elements live in the document's layout list. The
 * mouse handlers do not paint: they set m_State and invalidate the window, and the next OnDraw
 * passes that state to PaintState, which does the matching step and often moves on to another
 * state. OnInitialUpdate has to run first, since it loads the image lists, fetches the document
 * and starts the timer that polls device status. m_Selected and m_Previous point into elements the
 * list owns, so they must be cleared when those elements are freed. Edits are stored through Save,
 * while Reload replaces the whole list.
 */
#include "displays/NetworkLayoutView.h"

#include "displays/CDlg_LayoutDisable.h"
#include "displays/CDlg_NetLayoutText.h"
#include "events/PrintedPage.h"
#include "platform/classlib/FileDialog.h"
#include "platform/gui/DeviceContext.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/GdiObjectTable.h"
#include "platform/gui/Menu.h"
#include "platform/gui/ModalLoops.h"
#include "platform/gui/Palette.h"
#include "platform/time/OleDateTime.h"
#include "shell/CDisplayDoc.h"
#include "shell/COstrelixApp.h"
#include "shell/LayoutElement.h"
#include "shell/ShellFunctions.h"
#include "shell/ShellTexts.h"
#include "model/ExplorerInfo.h"
#include "shell/res/VorquelIds.h"
#include "toolkit/controls/TkRasterImage.h"
#include "toolkit/lists/TkTabWndBase.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace vq {

VQ_IMPLEMENT_DYNCREATE(NetworkLayoutView, CScrollView)

VQ_BEGIN_MESSAGE_MAP(NetworkLayoutView, CScrollView)
VQ_ON_COMMAND(ID_LAYOUT_EDITING, OnEnableEditing)
VQ_ON_COMMAND(ID_LAYOUT_DRAW_LINE, OnDrawLine)
VQ_ON_COMMAND(ID_LAYOUT_DRAW_BOX, OnDrawBox)
VQ_ON_COMMAND(ID_LAYOUT_ANNOTATE, OnAnnotate)
VQ_ON_COMMAND(ID_LAYOUT_BITMAP, OnBitmap)
VQ_ON_COMMAND(ID_LAYOUT_DELETE, OnDelete)
VQ_ON_COMMAND(ID_LAYOUT_DEVICES, OnDevices)
VQ_ON_COMMAND(ID_FILE_PRINT, OnFilePrint)
VQ_ON_COMMAND(ID_FILE_PRINT_DIRECT, OnFilePrintDirect)
VQ_ON_COMMAND(ID_FILE_PRINT_PREVIEW, OnFilePrintPreview)
VQ_END_MESSAGE_MAP()

namespace {

// Besides sizing the image list, this places a device's name: 32 below the start point and centred
// on x + 16.
constexpr int kIconSize = 32;
// The status image takes this width to the left of the name, and a square of this size is cleared
// before a changed image is drawn.
constexpr int kStateImageSize = 16;
constexpr int kObjectImagesInitial = 20;
constexpr int kObjectImagesGrow = 5;
constexpr int kStateImagesInitial = 5;
constexpr int kStateImagesGrow = 1;
// A pointer this close to a line's or box's end point resizes it.
constexpr int kResizeReach = 5;
// Focus rectangles reach past the end point.
constexpr int kFocusMargin = 2;
// A box's caption starts this far into its top edge.
constexpr int kCaptionIndent = 5;
// The printed drawing keeps this margin past its furthest element.
constexpr int kPrintMargin = 20;
// The leading spaces part the time from the object's name, since OnPrint joins the two directly.
constexpr const char* kPrintTimeFormat = "  %B %d %Y, %H:%M ";
// A status image is kept as a state image mask with its index from bit 12 up. Shifting right gives
// the index in the list: 0x2000 becomes 2.
constexpr int kStateImageShift = 12;
// Has to agree with the window's background, or a cleared status cell would show as a coloured
// square.
constexpr COLORREF kPaper = RGB(255, 255, 255);
// Where the hint of an empty drawing starts, from the visible corner.
constexpr int kHintMargin = 32;

// The element's own font selected for as long as the object lives; the current font when it
// names none.
class ElementFont {
public:
    // With no font name, or when the font can't be created, m_Font stays null and the destructor
    // has nothing to undo.
    ElementFont(HDC dc, const LayoutElement& element) : m_Dc(dc) {
        if (element.m_FontName.empty()) return;
        LOGFONT lf;
        std::strncpy(lf.lfFaceName, element.m_FontName.c_str(), sizeof lf.lfFaceName - 1);
        lf.lfHeight = element.m_FontSize;
        lf.lfWeight = element.m_FontWeight;
        lf.lfItalic = std::uint8_t(element.m_FontItalic ? 1 : 0);
        m_Font = CreateFontIndirect(lf);
        if (m_Font) m_Old = SelectObject(dc, m_Font);
    }
    // A font must not be deleted while it is selected, so the earlier one goes back first. The
    // device context therefore has to outlive this object.
    ~ElementFont() {
        if (!m_Font) return;
        SelectObject(m_Dc, m_Old);
        DeleteObject(m_Font);
    }
    // A copy would restore and delete the same font a second time.
    ElementFont(const ElementFont&) = delete;
    ElementFont& operator=(const ElementFont&) = delete;

private:
    HDC m_Dc;
    HFONT m_Font = nullptr;
    HGDIOBJ m_Old = nullptr;
};

// The element's rectangle from its smaller to its larger corner.
RECT Normalised(const LayoutElement& element) {
    // An element dragged from (90, 40) to (10, 60) gives left 10, top 40, right 90, bottom 60.
    return {std::min(element.m_StartX, element.m_EndX), std::min(element.m_StartY, element.m_EndY),
            std::max(element.m_StartX, element.m_EndX), std::max(element.m_StartY, element.m_EndY)};
}

// Has the same signature as Outline, so that DrawRubberBand can pick either one through a pointer.
void Line(HDC dc, POINT from, POINT to) {
    MoveToEx(dc, from.x, from.y, nullptr);
    LineTo(dc, to.x, to.y);
}

// The hollow brush leaves what lies inside the box visible. The corners are sorted because a band
// can be dragged up or to the left.
void Outline(HDC dc, POINT from, POINT to) {
    const HGDIOBJ old = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x), std::max(from.y, to.y));
    SelectObject(dc, old);
}

// Null when the application object is of another class, so callers test the result.
COstrelixApp* TheApp() {
    return dynamic_cast<COstrelixApp*>(AfxGetApp());
}

} // namespace

NetworkLayoutView::NetworkLayoutView() = default;

NetworkLayoutView::~NetworkLayoutView() = default;

CDisplayDoc* NetworkLayoutView::Document() const {
    return dynamic_cast<CDisplayDoc*>(GetDocument());
}

void NetworkLayoutView::OnInitialUpdate() {
    // A second call must not create the image lists and the timer again, nor end an editing
    // session.
    if (m_Initialised) return;
    m_ObjectImages.Create(kIconSize, kIconSize, ILC_COLOR24 | ILC_MASK, kObjectImagesInitial, kObjectImagesGrow);
    LoadObjectImages(m_ObjectImages, kObjectImages, kLargeImages);
    m_StateImages.Create(kStateImageSize, kStateImageSize, ILC_COLOR24 | ILC_MASK, kStateImagesInitial,
                         kStateImagesGrow);
    LoadObjectImages(m_StateImages, kStateImages, kSmallImages);
    m_Doc = Document();
    SetScrollSizes(MM_TEXT, {kDrawingSize, kDrawingSize});
    SetTimer(m_hWnd, kStatusTimer, kStatusPeriod, nullptr);
    m_Editing = false;
    m_State = kRedraw;
    m_Initialised = true;
}

// Starts from the network window's index and keeps it when no tab window is found around the view.
// The casts are there because this method is const while the lookups take a modifiable window.
int NetworkLayoutView::OwnTab() const {
    int tab = kNetworkLayoutTab;
    if (TkTabWndBase* tabs = TkTabWndBase::FindTabWnd(const_cast<NetworkLayoutView*>(this)))
        tabs->FindTab(const_cast<NetworkLayoutView*>(this), tab);
    return tab;
}

// The class window shows the drawing in its second tab, the network window in its fifth: each
// records where it is.
void NetworkLayoutView::OnActivateView(BOOL activate, CView* activateView, CView* deactiveView) {
    // m_Doc is null until OnInitialUpdate, so an activation before that records nothing.
    if (activate && activateView == this && m_Doc) m_Doc->SetActiveTab(OwnTab());
    CScrollView::OnActivateView(activate, activateView, deactiveView);
}

// Only a renamed or rebound subject changes the drawing; the traffic hints leave it alone.
void NetworkLayoutView::OnUpdate(CView*, LPARAM hint, Object*) {
    if (hint == CDisplayDoc::kHintTitle) Reload();
}

// What was placed is in the settings already (every edit saves), so reading it again loses nothing.
void NetworkLayoutView::Reload() {
    if (!m_Doc) return;
    // These go before FreeLayout, since the elements they point to do not survive it.
    m_Selected = m_Previous = nullptr;
    m_Doc->FreeLayout();
    m_Doc->LoadLayout();
    // Whatever the mouse was in the middle of is dropped here, because its element is gone.
    m_State = kRedraw;
    Redraw(true);
}

void NetworkLayoutView::Redraw(bool erase) {
    // InvalidateRect with a null window handle would invalidate every window on the desktop, hence
    // the test. Erasing is for changes where something must disappear; without it the paint builds
    // on what the window already shows.
    if (m_hWnd) InvalidateRect(m_hWnd, nullptr, erase ? TRUE : FALSE);
}

void NetworkLayoutView::Save() {
    if (m_Doc) m_Doc->SaveLayout();
}

// Only forgets the pointers. Callers follow it with an erasing Redraw, which takes the focus
// rectangle off the window.
void NetworkLayoutView::ClearSelection() {
    m_Selected = nullptr;
    m_Previous = nullptr;
}

// With the view scrolled down by 500, a click at (30, 40) becomes (30, 540). The signed macros
// matter during a captured drag, when the pointer can be left of or above the window and the
// coordinates turn negative.
POINT NetworkLayoutView::ContentPoint(LPARAM lParam) const {
    const POINT scrolled = GetScrollPosition();
    return {GET_X_LPARAM(lParam) + scrolled.x, GET_Y_LPARAM(lParam) + scrolled.y};
}

// Searches in the order of painting, so where elements overlap, the one drawn first and thus lying
// underneath is found.
LayoutElement* NetworkLayoutView::HitElement(POINT point) const {
    if (!m_Doc) return nullptr;
    for (const auto& element : m_Doc->GetLayoutList()) {
        if (element->IsDevice() && !element->ShowsDevice()) continue;
        if (element->Contains(point)) return element.get();
    }
    return nullptr;
}

// --- Paint ---------------------------------------------------------------------------------------

void NetworkLayoutView::OnDraw(HDC dc) {
    // A paint that comes before OnInitialUpdate has neither images nor a document to work with.
    if (!m_Initialised || !m_Doc) return;
    // The focus rectangle of the selection a click replaced goes once.
    if (m_Editing && m_Previous) {
        // DrawFocusRect inverts pixels, so a second drawing at the same place removes the first.
        // When the same element is clicked again, this takes its rectangle away and kJustSelected
        // puts it back.
        DrawFocus(dc, *m_Previous);
        m_Previous = nullptr;
    }
    PaintState(dc);
}

void NetworkLayoutView::PaintState(HDC dc) {
    // The first group and kTextPlacement draw every element; the other steps only change what is
    // already on the window. The two waiting states end in the default branch and draw nothing
    // until the button goes down.
    switch (m_State) {
    case kIdle:
    case kRedraw:
    case kPicturePlaced:
        DrawAll(dc);
        DrawEmptyHint(dc);
        // Comes after the elements, since the rectangle is inverted onto whatever is there and
        // would be spoiled by anything painted over it.
        if (m_Selected) DrawFocus(dc, *m_Selected);
        m_State = kIdle;
        break;
    case kClickedEmpty: m_State = kIdle; break;
    case kJustSelected:
        if (m_Selected) DrawFocus(dc, *m_Selected);
        // Dragging starts only once the rectangle is on the window. MoveFocus begins by inverting
        // the old rectangle away, and without this step it would leave one behind instead.
        m_State = m_PendingState;
        break;
    // The dragging and band states are not reset by a paint; they last until OnLButtonUp.
    case kMoving: MoveFocus(dc, true); break;
    case kResizing: MoveFocus(dc, false); break;
    case kLineDrawing:
    case kBoxDrawing: DrawRubberBand(dc); break;
    case kTextPlacement: PlaceText(dc); break;
    case kStatusRefresh:
        RefreshStatus(dc);
        m_State = kIdle;
        break;
    default: break;
    }
}

// Paints in list order, so later elements cover earlier ones. m_Doc must be set, which OnDraw and
// OnPrint check.
void NetworkLayoutView::DrawAll(HDC dc) {
    for (const auto& element : m_Doc->GetLayoutList())
        DrawElement(dc, *element);
}

void NetworkLayoutView::DrawElement(HDC dc, LayoutElement& element) {
    switch (element.m_Type) {
    case LayoutElement::kDevice: DrawDevice(dc, element); break;
    case LayoutElement::kLine: Line(dc, {element.m_StartX, element.m_StartY}, {element.m_EndX, element.m_EndY}); break;
    case LayoutElement::kBox: {
        Outline(dc, {element.m_StartX, element.m_StartY}, {element.m_EndX, element.m_EndY});
        if (element.m_Text.empty()) break;
        // Selected before the measuring, because TextExtent uses the font that is current in the
        // device context.
        const ElementFont font(dc, element);
        const SIZE extent = TextExtent(dc, element);
        // Centres the caption on the top edge: with the edge at y 100 and text 16 high, it starts
        // at y 92.
        DrawElementText(dc, element, {element.m_StartX + kCaptionIndent, element.m_StartY - extent.cy / 2});
        break;
    }
    case LayoutElement::kText: {
        const ElementFont font(dc, element);
        DrawElementText(dc, element, {element.m_StartX, element.m_StartY});
        break;
    }
    case LayoutElement::kPicture: DrawPicture(dc, element); break;
    default: break;
    }
}

void NetworkLayoutView::DrawEmptyHint(HDC dc) {
    bool anyDevice = false;
    for (const auto& element : m_Doc->GetLayoutList()) {
        // One line, box, text, picture or shown device is enough to leave the hint out. Only
        // hidden devices let the loop go on, and a valid one among them selects the text for a
        // drawing where all are hidden.
        if (!element->IsDevice() || element->ShowsDevice()) return;
        anyDevice = anyDevice || (element->m_Device && element->m_Device->IsValid());
    }
    const std::string hint = ResourceString(anyDevice ? IDS_LAYOUT_ALL_HIDDEN : IDS_LAYOUT_NO_DEVICES);
    RECT client{};
    GetClientRect(m_hWnd, &client);
    const POINT scrolled = GetScrollPosition();
    // Keeps the area at least one pixel wide in a very small window: a client width of 50 would
    // give 50 - 64 = -14, which becomes 1.
    const int width = std::max<int>(client.right - 2 * kHintMargin, 1);
    const int height = std::max<int>(client.bottom - 2 * kHintMargin, 1);
    RECT area{scrolled.x + kHintMargin, scrolled.y + kHintMargin, scrolled.x + kHintMargin + width,
              scrolled.y + kHintMargin + height};
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    // DT_NOPREFIX shows an ampersand in the text as it is, where DrawText would otherwise
    // underline the next letter.
    DrawText(dc, hint.c_str(), int(hint.size()), &area, DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX);
    SetBkMode(dc, oldMode);
}

SIZE NetworkLayoutView::TextExtent(HDC dc, const LayoutElement& element) const {
    // Reads through m_Device, so a device element may come here only after ShowsDevice has said
    // yes.
    const std::string& text = element.IsDevice() ? element.m_Device->m_Name : element.m_Text;
    SIZE size{};
    GetTextExtentPoint32(dc, text.c_str(), int(text.size()), &size);
    return size;
}

void NetworkLayoutView::DrawElementText(HDC dc, const LayoutElement& element, POINT at) {
    TextOut(dc, at.x, at.y, element.m_Text.c_str(), int(element.m_Text.size()));
}

// The icon, the name centred under it, and the status image just left of the name.
void NetworkLayoutView::DrawDevice(HDC dc, LayoutElement& element) {
    if (!element.ShowsDevice()) return;
    m_ObjectImages.Draw(dc, element.m_Device->m_Image, {element.m_StartX, element.m_StartY}, ILD_NORMAL);
    const std::string& name = element.m_Device->m_Name;
    const SIZE extent = TextExtent(dc, element);
    // For a start point of (100, 50) and a name 60 wide, x is 100 - 30 + 16 = 86 and y is 82, so
    // the name spans 86 to 146 around the icon's centre at 116. The status image then starts at x
    // 70. RefreshStatus repeats this sum and must stay in step with it.
    const POINT text{element.m_StartX - extent.cx / 2 + kIconSize / 2, element.m_StartY + kIconSize};
    TextOut(dc, text.x, text.y, name.c_str(), int(name.size()));
    DrawStatusImage(dc, element, {text.x - kStateImageSize, text.y}, false);
}

// Over an image drawn before the cell is cleared first: the state images are transparent, and a
// status back to none would leave the old one showing.
void NetworkLayoutView::DrawStatusImage(HDC dc, const LayoutElement& element, POINT at, bool replace) {
    if (replace) {
        const RECT cell{at.x, at.y, at.x + kStateImageSize, at.y + kStateImageSize};
        HBRUSH paper = CreateSolidBrush(kPaper);
        FillRect(dc, &cell, paper);
        DeleteObject(paper);
    }
    m_StateImages.Draw(dc, int(element.m_StatusImage >> kStateImageShift), at, ILD_NORMAL);
}

void NetworkLayoutView::DrawPicture(HDC dc, const LayoutElement& element) {
    if (!element.m_Picture) return;
    TkDib& picture = *element.m_Picture;
    // A resize can pull the end point past the start point; sorting the corners keeps the width
    // and height from going negative.
    const RECT r = Normalised(element);
    HPALETTE palette = picture.GetPalette();
    // The palette is only lent to the device context: it is realized before the picture is drawn,
    // and the earlier one is selected again afterwards. A picture without a palette skips all of
    // this.
    HPALETTE old = palette ? SelectPalette(dc, palette, FALSE) : nullptr;
    if (palette) RealizePalette(dc);
    picture.Draw(dc, r.left, r.top, r.right - r.left, r.bottom - r.top);
    if (palette) SelectPalette(dc, old, FALSE);
}

// Toggles the rectangle, so removing it needs the very coordinates it was drawn with. Change an
// element's position only after its old rectangle is gone.
void NetworkLayoutView::DrawFocus(HDC dc, const LayoutElement& element) {
    RECT r = Normalised(element);
    r.right += kFocusMargin;
    r.bottom += kFocusMargin;
    DrawFocusRect(dc, &r);
}

// While dragging only the focus rectangle follows the pointer; the element is drawn again in its
// new place when the button is let go.
void NetworkLayoutView::MoveFocus(HDC dc, bool wholeElement) {
    if (!m_Selected) return;
    LayoutElement& element = *m_Selected;
    // Takes the old rectangle away, which has to happen before the coordinates change.
    DrawFocus(dc, element);
    // With a delta of (5, -3), an element from (10, 10) to (50, 30) moves to (15, 7) and (55, 27).
    // A resize keeps the start at (10, 10) and shifts only the end to (55, 27).
    if (wholeElement) {
        element.m_StartX += element.m_MoveDeltaX;
        element.m_StartY += element.m_MoveDeltaY;
    }
    element.m_EndX += element.m_MoveDeltaX;
    element.m_EndY += element.m_MoveDeltaY;
    // Used up here, so a further paint without mouse movement removes the rectangle and draws it
    // again at the same place.
    element.m_MoveDeltaX = element.m_MoveDeltaY = 0;
    DrawFocus(dc, element);
}

// The band is inverted onto the window: drawn twice it is gone, so the old one is taken away
// before the new one is drawn.
void NetworkLayoutView::DrawRubberBand(HDC dc) {
    if (!m_Selected) return;
    LayoutElement& element = *m_Selected;
    const POINT start{element.m_StartX, element.m_StartY};
    const auto band = m_State == kLineDrawing ? Line : Outline;
    const int oldMode = SetROP2(dc, R2_NOT);
    band(dc, start, {element.m_EndX, element.m_EndY});
    band(dc, start, m_BandEnd);
    SetROP2(dc, oldMode);
    // The element's end point records the band now on the window, which is the one the next call
    // has to invert away.
    element.m_EndX = m_BandEnd.x;
    element.m_EndY = m_BandEnd.y;
}

// The size of a text depends on its font and can only be measured with a device context, so the
// end point is set during the paint. The text is then left unselected and gets no focus rectangle.
void NetworkLayoutView::PlaceText(HDC dc) {
    if (m_Selected) {
        const ElementFont font(dc, *m_Selected);
        const SIZE extent = TextExtent(dc, *m_Selected);
        m_Selected->m_EndX = m_Selected->m_StartX + extent.cx;
        m_Selected->m_EndY = m_Selected->m_StartY + extent.cy;
    }
    DrawAll(dc);
    m_Selected = nullptr;
    m_State = kIdle;
}

// Only compares and leaves m_StatusImage alone; RefreshStatus is what records the new image. The
// caller must have checked m_Doc.
bool NetworkLayoutView::IsStatusChanged() const {
    const auto& elements = m_Doc->GetLayoutList();
    return std::any_of(elements.begin(), elements.end(), [](const auto& element) {
        return element->ShowsDevice() &&
               StatusToStateImage(element->m_Device->GetDisplayStatus()) != element->m_StatusImage;
    });
}

void NetworkLayoutView::RefreshStatus(HDC dc) {
    for (const auto& element : m_Doc->GetLayoutList()) {
        if (!element->ShowsDevice()) continue;
        const UINT image = StatusToStateImage(element->m_Device->GetDisplayStatus());
        if (image == element->m_StatusImage) continue;
        // Recorded as the image now drawn, so IsStatusChanged stays false until the status changes
        // again.
        element->m_StatusImage = image;
        const SIZE extent = TextExtent(dc, *element);
        DrawStatusImage(dc, *element,
                        {element->m_StartX - extent.cx / 2 + kIconSize / 2 - kStateImageSize,
                         element->m_StartY + kIconSize},
                        true);
    }
}

// --- Printing ------------------------------------------------------------------------------------

BOOL NetworkLayoutView::OnPreparePrinting(CPrintInfo* info) {
    // One page is enough, since OnPrint scales the whole drawing onto a single sheet.
    info->SetMaxPage(1);
    return DoPreparePrinting(info);
}

// Under a heading that names the display's object, the whole drawing at its size on the screen,
// or smaller where the page needs it: one scale for both directions, so that a drawing of one
// annotation is not blown up over the sheet.
void NetworkLayoutView::OnPrint(HDC dc, CPrintInfo*) {
    if (!m_Doc) return;
    int top = 0;
    {
        // The heading object lives only in this block, so it is gone before the mapping mode
        // changes. Its lower limit is kept in top for placing the drawing.
        const PrintedPage page(dc);
        page.Header(m_Doc->GetObjectName() + OleDateTime::GetCurrentTime().Format(kPrintTimeFormat));
        top = page.Top();
    }
    int width = 0;
    int height = 0;
    for (const auto& element : m_Doc->GetLayoutList()) {
        width = std::max(width, element->m_EndX);
        height = std::max(height, element->m_EndY);
    }
    const int extentX = width + kPrintMargin;
    const int extentY = height + kPrintMargin;
    // The names keep their size against the icons: the window's font, in the drawing's units.
    LOGFONT lf;
    HDC screen = GetDC(m_hWnd);
    GetObject(GetCurrentObject(screen, OBJ_FONT), sizeof lf, &lf);
    // Printer dots for one screen pixel: 600 dpi against 96 dpi gives 6.25. The lower bound of 1
    // avoids a division by zero.
    const double natural = double(GetDeviceCaps(dc, LOGPIXELSX)) / std::max(GetDeviceCaps(screen, LOGPIXELSX), 1);
    ReleaseDC(m_hWnd, screen);
    // The smallest factor wins. With an extent of 800 by 400, a page of 4800 by 6400 dots and top
    // at 400, the candidates are 6.25, 4800 / 800 = 6 and 6000 / 400 = 15. The scale is 6, and the
    // drawing takes 4800 by 2400 dots.
    const double scale = std::min({natural, double(GetDeviceCaps(dc, HORZRES)) / extentX,
                                   double(std::max(GetDeviceCaps(dc, VERTRES) - top, 1)) / extentY});
    // This mode lets the program set the window and viewport extents itself; the equal proportions
    // come from using one scale for both. The origin is in device units and puts the drawing below
    // the heading.
    SetMapMode(dc, MM_ANISOTROPIC);
    SetViewportOrgEx(dc, 0, top, nullptr);
    SetWindowExtEx(dc, extentX, extentY, nullptr);
    SetViewportExtEx(dc, std::max(int(extentX * scale), 1), std::max(int(extentY * scale), 1), nullptr);
    HFONT font = CreateFontIndirect(lf);
    const HGDIOBJ old = SelectObject(dc, font);
    // Called directly instead of through PaintState, so printing leaves m_State as it is and puts
    // neither the hint nor a focus rectangle on paper.
    DrawAll(dc);
    SelectObject(dc, old);
    DeleteObject(font);
}

// --- Mouse ---------------------------------------------------------------------------------------

BOOL NetworkLayoutView::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case WM_LBUTTONDOWN: OnLButtonDown(ContentPoint(lParam)); break;
    case WM_MOUSEMOVE: OnMouseMove(ContentPoint(lParam)); break;
    case WM_LBUTTONUP: OnLButtonUp(); break;
    case WM_LBUTTONDBLCLK: OnLButtonDblClk(ContentPoint(lParam)); break;
    case WM_CONTEXTMENU: OnContextMenu(lParam); break;
    case WM_KILLFOCUS:
        // Losing the focus ends a drag or a waiting line or box, and the next paint is a full one.
        m_State = kRedraw;
        return CScrollView::OnWndMsg(message, wParam, lParam, result);
    case WM_TIMER:
        if (wParam != kStatusTimer) return CScrollView::OnWndMsg(message, wParam, lParam, result);
        OnStatusTimer();
        break;
    case WM_SETCURSOR:
        // Until SetCursorKind has chosen a shape, and outside the client area, the base class
        // decides. Otherwise the TRUE result stops the class cursor from replacing the chosen one.
        if (!m_Cursor || LOWORD(lParam) != HTCLIENT) return CScrollView::OnWndMsg(message, wParam, lParam, result);
        SetCursor(m_Cursor);
        *result = TRUE;
        return TRUE;
    case WM_DESTROY:
        KillTimer(m_hWnd, kStatusTimer);
        return CScrollView::OnWndMsg(message, wParam, lParam, result);
    default: return CScrollView::OnWndMsg(message, wParam, lParam, result);
    }
    *result = 0;
    return TRUE;
}

void NetworkLayoutView::OnLButtonDown(POINT point) {
    if (!m_Editing) return;
    // The pointer stays with the view until the button is let go, wherever it is then.
    SetCapture(m_hWnd);
    // The element was already added by OnDrawLine or OnDrawBox; this press fixes its start point,
    // and the band grows from there.
    if (m_State == kLineWaiting || m_State == kBoxWaiting) {
        if (m_Selected) {
            m_Selected->m_StartX = m_Selected->m_EndX = point.x;
            m_Selected->m_StartY = m_Selected->m_EndY = point.y;
        }
        m_BandEnd = point;
        m_State = m_State == kLineWaiting ? kLineDrawing : kBoxDrawing;
    } else if (IsAtRest()) {
        // When two clicks come before a paint, the earlier selection is kept, because its
        // rectangle is the one still on the window.
        if (!m_Previous) m_Previous = m_Selected;
        m_Selected = HitElement(point);
        if (m_Selected) {
            m_State = kJustSelected;
            // The cursor kind comes from the last mouse move and looks only at the element
            // selected by then. A first press on an unselected element therefore moves it;
            // resizing needs it to be selected already.
            m_PendingState = m_CursorKind == kResizeCursor ? kResizing : kMoving;
            m_Selected->m_MoveDeltaX = m_Selected->m_MoveDeltaY = 0;
            m_LastPoint = point;
        } else {
            m_State = kClickedEmpty;
        }
    }
    Redraw(false);
}

void NetworkLayoutView::OnMouseMove(POINT point) {
    switch (m_State) {
    case kMoving:
    case kResizing:
        // Moves that come faster than the paints add up, so the element lands under the pointer.
        if (m_Selected) {
            // Two moves of 3 and 4 pixels before one paint leave a delta of 7, which MoveFocus
            // applies at once.
            m_Selected->m_MoveDeltaX += point.x - m_LastPoint.x;
            m_Selected->m_MoveDeltaY += point.y - m_LastPoint.y;
        }
        m_LastPoint = point;
        Redraw(false);
        break;
    case kLineDrawing:
    case kBoxDrawing:
        m_BandEnd = point;
        Redraw(false);
        break;
    case kLineWaiting:
    // Keeps the cross cursor until the button goes down.
    case kBoxWaiting: break;
    default:
        if (m_Editing) SetCursorKind(CursorKindAt(point));
        break;
    }
}

int NetworkLayoutView::CursorKindAt(POINT point) const {
    const LayoutElement* element = m_Selected;
    if (!element || (element->IsDevice() && !element->ShowsDevice()) || !element->Contains(point))
        return kArrowCursor;
    // A device has a fixed icon and a text takes its size from its font, so neither can be
    // resized.
    const bool resizable = !element->IsDevice() && element->m_Type != LayoutElement::kText;
    // For an end point of (200, 150) the reach is x 195 to 205 and y 145 to 155, limited to points
    // the element itself contains.
    if (resizable && std::abs(point.x - element->m_EndX) <= kResizeReach &&
        std::abs(point.y - element->m_EndY) <= kResizeReach)
        return kResizeCursor;
    return kMoveCursor;
}

void NetworkLayoutView::SetCursorKind(int kind) {
    // Indexed by CursorKind without a range check, so the order must follow that enum.
    static constexpr std::uintptr_t kShapes[] = {IDC_ARROW, IDC_SIZEALL, IDC_SIZENWSE, IDC_CROSS};
    m_CursorKind = kind;
    m_Cursor = LoadCursor(kShapes[kind]);
    SetCursor(m_Cursor);
}

void NetworkLayoutView::OnLButtonUp() {
    if (GetCapture() == m_hWnd) ReleaseCapture();
    switch (m_State) {
    case kMoving:
    case kResizing: Redraw(true); break;
    // A finished line keeps its direction; only its band is replaced by the line itself.
    case kLineDrawing:
        if (m_Selected) {
            m_Selected->m_EndX = m_BandEnd.x;
            m_Selected->m_EndY = m_BandEnd.y;
        }
        ClearSelection();
        Redraw(true);
        break;
    case kBoxDrawing:
        if (m_Selected) {
            m_Selected->m_EndX = m_BandEnd.x;
            m_Selected->m_EndY = m_BandEnd.y;
            // Puts the corners in order after a drag up or to the left, as the caption is placed
            // from the start point. The result of the dialog is not used: the box stays even when
            // no caption is entered.
            m_Selected->Normalise();
            EditText(*m_Selected);
        }
        ClearSelection();
        Redraw(true);
        break;
    default: break;
    }
    if (m_Editing) Save();
    // The paint asked for above comes later as a message and then finds kIdle, which draws every
    // element just as kRedraw does.
    m_State = kIdle;
}

void NetworkLayoutView::OnLButtonDblClk(POINT point) {
    LayoutElement* element = HitElement(point);
    if (!element) return;
    if (element->IsDevice()) {
        if (m_Editing) return;
        if (COstrelixApp* app = TheApp()) app->GetViewAdmin().OpenDeviceView(element->m_Device);
        return;
    }
    const bool textual = element->m_Type == LayoutElement::kText || element->m_Type == LayoutElement::kBox;
    // The tests run from left to right, so the dialog opens only in editing mode and only for a
    // text or a box.
    if (!m_Editing || !textual || !EditText(*element)) return;
    Save();
    // A changed text has a new size, so it is selected for PlaceText to measure. A box keeps its
    // size whatever its caption.
    if (element->m_Type == LayoutElement::kText) {
        m_Selected = element;
        m_State = kTextPlacement;
    } else {
        m_Selected = nullptr;
        m_State = kRedraw;
    }
    Redraw(true);
}

// Messages, the status timer's among them, are still handled while the dialog is open. The element
// must stay alive until ApplyTo, which is why OnStatusTimer does not reload during a modal loop.
bool NetworkLayoutView::EditText(LayoutElement& element) {
    CDlg_NetLayoutText dialog(element, this);
    dialog.DoModal();
    return dialog.ApplyTo(element);
}

// --- Status --------------------------------------------------------------------------------------

// Only a view at rest looks at the status, and not while a full paint is still to come.
void NetworkLayoutView::OnStatusTimer() {
    // A refresh put in place of a waiting full paint would draw only the changed status images and
    // leave the rest of the erased area blank. The FALSE asks about the update area without
    // erasing it.
    if (!m_Initialised || m_State != kIdle || GetUpdateRect(m_hWnd, nullptr, FALSE)) return;
    // A device made, deleted or committed since the drawing was read shows at the next tick; not
    // while a dialog runs its loop, which may hold one of the elements a new reading frees.
    if (m_Doc && ModalLoopCount() == 0 && !m_Doc->IsLayoutCurrent()) {
        Reload();
        return;
    }
    // The refresh draws only the status images that changed: when none did, the view is not
    // painted at all, four times a second, for nothing.
    if (!m_Doc || !IsStatusChanged()) return;
    m_State = kStatusRefresh;
    Redraw(false);
}

// --- Commands ------------------------------------------------------------------------------------

void NetworkLayoutView::OnContextMenu(LPARAM screen) {
    COstrelixApp* app = TheApp();
    HMENU popup = app ? GetSubMenu(app->GetContextMenu(), kContextPopup) : nullptr;
    if (!popup) return;
    POINT at{GET_X_LPARAM(screen), GET_Y_LPARAM(screen)};
    // From the keyboard: at the view's top left corner.
    if (at.x == -1 && at.y == -1) {
        at = {0, 0};
        ClientToScreen(m_hWnd, &at);
    }
    // The menu belongs to the application and not to the view, so its checks and greying are set
    // anew each time before it is shown.
    UpdatePopup(popup);
    TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, m_hWnd, nullptr);
}

void NetworkLayoutView::UpdatePopup(HMENU popup) const {
    CheckMenuItem(popup, ID_LAYOUT_EDITING, MF_BYCOMMAND | (m_Editing ? MF_CHECKED : MF_UNCHECKED));
    const UINT editing = MF_BYCOMMAND | (m_Editing ? MF_ENABLED : MF_GRAYED);
    for (UINT command : {ID_LAYOUT_DRAW_LINE, ID_LAYOUT_DRAW_BOX, ID_LAYOUT_ANNOTATE, ID_LAYOUT_BITMAP,
                         ID_LAYOUT_DEVICES})
        EnableMenuItem(popup, command, editing);
    // Devices can't be deleted from the drawing, only hidden through the dialog of OnDevices.
    const bool deletable = m_Editing && m_Selected && !m_Selected->IsDevice();
    EnableMenuItem(popup, ID_LAYOUT_DELETE, MF_BYCOMMAND | (deletable ? MF_ENABLED : MF_GRAYED));
}

void NetworkLayoutView::OnEnableEditing() {
    m_Editing = !m_Editing;
    if (m_Editing) return;
    // Outside editing mode mouse moves no longer choose a cursor, so a move or cross shape would
    // otherwise stay.
    SetCursorKind(kArrowCursor);
    if (!m_Selected) return;
    ClearSelection();
    m_State = kRedraw;
    Redraw(true);
}

// The list holds its elements through unique_ptr, so adding one does not move the others and
// pointers to them stay valid. m_Doc must be set, and storing the list is left to the caller.
LayoutElement& NetworkLayoutView::AppendElement(int type) {
    auto& layout = m_Doc->GetLayoutList();
    layout.push_back(std::make_unique<LayoutElement>(type));
    m_Selected = layout.back().get();
    return *m_Selected;
}

// The line is in the list before it has a position: the next press sets its start and the release
// sets its end and saves it.
void NetworkLayoutView::OnDrawLine() {
    if (!m_Editing || !m_Doc) return;
    AppendElement(LayoutElement::kLine);
    m_State = kLineWaiting;
    SetCursorKind(kCrossCursor);
}

void NetworkLayoutView::OnDrawBox() {
    if (!m_Editing || !m_Doc) return;
    AppendElement(LayoutElement::kBox);
    m_State = kBoxWaiting;
    SetCursorKind(kCrossCursor);
}

void NetworkLayoutView::OnAnnotate() {
    if (!m_Editing || !m_Doc) return;
    auto& layout = m_Doc->GetLayoutList();
    LayoutElement& text = AppendElement(LayoutElement::kText);
    if (!EditText(text)) {
        // The new element is still the last one, so pop_back removes exactly that one; the pointer
        // is cleared before it is destroyed.
        m_Selected = nullptr;
        layout.pop_back();
        return;
    }
    // A new text appears in the top left corner of the drawing, from where it can be dragged into
    // place.
    text.m_StartX = text.m_StartY = 0;
    Save();
    m_State = kTextPlacement;
    Redraw(true);
}

// A picture is only added once it loaded; it is stored at once, as every other change is.
void NetworkLayoutView::OnBitmap() {
    if (!m_Editing || !m_Doc) return;
    const std::string filter = ResourceString(IDS_LAYOUT_BITMAP_FILTER);
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filter.c_str(), this);
    if (dialog.DoModal() != IDOK) return;
    auto picture = std::make_unique<LayoutElement>(LayoutElement::kPicture);
    picture->m_Text = dialog.GetPathName();
    // On failure the unique_ptr frees the element and the list has not been touched.
    if (!picture->LoadPicture()) return;
    // The end point comes from the picture's own size, so 320 by 200 pixels gives (320, 200). It
    // has to be set before the move below empties the pointer.
    picture->m_EndX = picture->m_Picture->GetWidth();
    picture->m_EndY = picture->m_Picture->GetHeight();
    m_Doc->GetLayoutList().push_back(std::move(picture));
    Save();
    m_State = kPicturePlaced;
    Redraw(true);
}

// A deletion is stored at once: nothing else would store it before the window closes.
void NetworkLayoutView::OnDelete() {
    // Set even when nothing gets deleted, so the command also ends a waiting line or box, whose
    // selected element is then removed below.
    m_State = kIdle;
    if (!m_Doc || !m_Selected || m_Selected->IsDevice()) return;
    auto& layout = m_Doc->GetLayoutList();
    std::erase_if(layout, [this](const auto& element) { return element.get() == m_Selected; });
    ClearSelection();
    Save();
    Redraw(true);
}

void NetworkLayoutView::OnDevices() {
    if (!m_Editing || !m_Doc) return;
    // Has to come before the dialog, which works on the list itself: the reading frees the old
    // elements and brings in the devices as they now are.
    if (!m_Doc->IsLayoutCurrent()) Reload();
    CDlg_LayoutDisable dialog(m_Doc->GetLayoutList(), this);
    dialog.DoModal();
    // A device hidden in the dialog is no longer drawn, and a focus rectangle would otherwise
    // surround an empty spot.
    if (m_Selected && m_Selected->IsDevice() && !m_Selected->ShowsDevice()) ClearSelection();
    Save();
    m_State = kRedraw;
    Redraw(true);
}

} // namespace vq
