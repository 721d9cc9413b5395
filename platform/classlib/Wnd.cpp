/*
 * Ties window handles to CWnd objects and routes messages to them. WindowProcedure looks the
 * handle up in a map and calls WindowProc; OnWndMsg tries the child's reflection, the command
 * route and the message map, and DefWindowProc takes what is left. A window enters the map at its
 * first message, through the `creating` pointer set around its creation, or afterwards through
 * SubclassWindow. WM_NCDESTROY takes it out and ends in PostNcDestroy, where an object may delete
 * itself. Dialogs from templates, the layout of bars, and tool tips are built on these paths.
 */
#include "platform/classlib/Wnd.h"

#include "platform/classlib/ControlBar.h"
#include "platform/classlib/DataExchange.h"
#include "platform/classlib/DialogResource.h"
#include "platform/classlib/FrameWnd.h"
#include "platform/classlib/ToolTipCtrl.h"
#include "platform/classlib/WinApp.h"
#include "platform/gui/ControlTypes.h"
#include "platform/gui/DialogManager.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/Icon.h"
#include "platform/gui/StandardControls.h"
#include "platform/gui/SystemColours.h"
#include "platform/res/Resources.h"

#include <algorithm>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace vq {

namespace {

// Window objects live on the GUI thread only, so the map needs no lock.
std::unordered_map<HWND, CWnd*>& HandleMap() {
    static std::unordered_map<HWND, CWnd*> map;
    return map;
}

// The messages being handled, innermost last, for Default().
std::vector<MSG>& CurrentMessages() {
    // A stack is needed because a handler that sends a message enters WindowProcedure again before
    // its own message is finished.
    static std::vector<MSG> stack;
    return stack;
}

// The object whose window is being created by its own class, attached at the first message.
CWnd* creating = nullptr;

// Each window gets the message before its own children do. The next sibling is looked up only
// after the whole branch has handled the message, so a handler that destroys or reorders windows
// changes the rest of the walk.
void SendToDescendants(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        ::vq::SendMessage(child, message, wParam, lParam);
        SendToDescendants(child, message, wParam, lParam);
    }
}

// These are the messages a parent receives about its controls, which OnWndMsg offers to the
// control's object first. One added here also needs its sender found by NotifyingChild, whose
// default case takes lParam for the window handle.
bool IsReflectable(UINT message) {
    switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        return true;
    default:
        return false;
    }
}

// Relies on the mouse messages being numbered without a gap from WM_MOUSEMOVE to WM_MBUTTONDBLCLK;
// the wheel's number lies beyond that range.
bool IsPointerMessage(UINT message) {
    return message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK;
}

// lpszText is compared as a pointer because it holds only a marker, a string id or null by then; a
// text of the tool's own is compared by content.
bool SameTool(const TOOLINFO& a, const std::string& aText, const TOOLINFO& b, const std::string& bText) {
    return a.uFlags == b.uFlags && a.hwnd == b.hwnd && a.uId == b.uId && a.rect == b.rect &&
           a.lpszText == b.lpszText && aText == bText;
}

} // namespace

// The window's own tip and the tool last found under the pointer, its own text kept apart.
struct CWnd::ToolTips {
    CToolTipCtrl tip;
    // Also false when the tip refused the tool, so the next pointer message tries to add it again.
    bool hasTool = false;
    TOOLINFO tool;
    // Holds the text when tool.lpszText is null.
    std::string text;
};

// What a window made from a dialog template keeps for its lifetime. It owns the font, so copying
// is barred: two copies would delete the same font.
struct CWnd::TemplateParts {
    TemplateParts() = default;
    TemplateParts(const TemplateParts&) = delete;
    TemplateParts& operator=(const TemplateParts&) = delete;
    ~TemplateParts() {
        if (font) DeleteObject(font);
    }
    // The template's font: the window's own while the window lives.
    HFONT font = nullptr;
    // Pixels per dialog unit base, read by MapDialogRect; zero in either direction makes it use
    // the system's units.
    SIZE baseUnits;
};

VQ_IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

VQ_BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
VQ_END_MESSAGE_MAP()

CWnd::CWnd() = default;

// The derived parts are already gone here, so a message still reaching the object would run only
// CWnd's own virtuals. As the object has left the map, WM_NCDESTROY does not find it either, and
// PostNcDestroy cannot delete it a second time.
CWnd::~CWnd() {
    // The window goes with its object, after the object stopped taking its messages.
    if (HWND window = UnsubclassWindow(); window && IsWindow(window)) ::vq::DestroyWindow(window);
}

// Null for a window that has no object; none is made for it, so callers have to test the answer.
CWnd* CWnd::FromHandlePermanent(HWND window) {
    const auto it = HandleMap().find(window);
    return it == HandleMap().end() ? nullptr : it->second;
}

namespace {

// The class library's own classes show its standard icon in their captions, so that a window
// without an icon of its own has one there (a program that does not link the class library's
// resources has none, as before).
void TakeStandardIcons(WNDCLASS& wc) {
    wc.hIcon = LoadIcon(AFX_IDI_STD_FRAME);
    wc.hIconSm = LoadIcon(AFX_IDI_STD_FRAME, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON));
}

} // namespace

// The static initialiser registers the class once. A failure is remembered as well: each later
// call then answers null, and PreCreateWindow refuses windows that name no class.
const char* CWnd::WindowClassName() {
    static const bool registered = [] {
        WNDCLASS wc;
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = &CWnd::WindowProcedure;
        wc.hCursor = LoadCursor(IDC_ARROW);
        // A system colour in place of a brush is given as its index plus one, so that index 0 is
        // not mistaken for no brush.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(std::uintptr_t(COLOR_WINDOW + 1));
        TakeStandardIcons(wc);
        wc.lpszClassName = "VqWnd";
        return RegisterClass(wc) != FALSE;
    }();
    return registered ? "VqWnd" : nullptr;
}

// One class for each icon: resource 128 gives "VqFrame128". Without the icon, or when registering
// fails, the general class is used and nothing is remembered, so a later call tries again. The
// returned pointer stays valid because a std::map does not move its elements when it grows.
const char* CWnd::IconWindowClassName(UINT resourceId) {
    static std::map<UINT, std::string> registered;
    if (const auto it = registered.find(resourceId); it != registered.end()) return it->second.c_str();
    HICON icon = LoadIcon(resourceId);
    if (!icon) return WindowClassName();
    WNDCLASS wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &CWnd::WindowProcedure;
    wc.hCursor = LoadCursor(IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(std::uintptr_t(COLOR_WINDOW + 1));
    wc.hIcon = icon;
    wc.hIconSm = LoadIcon(resourceId, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON));
    const std::string name = "VqFrame" + std::to_string(resourceId);
    wc.lpszClassName = name.c_str();
    if (!RegisterClass(wc)) return WindowClassName();
    return registered.emplace(resourceId, name).first->second.c_str();
}

// Differs from the general class in its background, the button face colour instead of the window
// colour.
const char* CWnd::DialogClassName() {
    static const bool registered = [] {
        WNDCLASS wc;
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = &CWnd::WindowProcedure;
        wc.hCursor = LoadCursor(IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(std::uintptr_t(COLOR_BTNFACE + 1));
        TakeStandardIcons(wc);
        wc.lpszClassName = "VqDialog";
        return RegisterClass(wc) != FALSE;
    }();
    return registered ? "VqDialog" : nullptr;
}

// Keeps the map one to one: the object must have no window yet and the window no object. The
// window procedure is not changed, so messages arrive only if it is WindowProcedure already;
// SubclassWindow sees to the other windows.
BOOL CWnd::Attach(HWND window) {
    if (m_hWnd || !IsWindow(window) || FromHandlePermanent(window)) return FALSE;
    m_hWnd = window;
    HandleMap()[window] = this;
    return TRUE;
}

// The window lives on and is the caller's to look after; from here its messages no longer reach
// this object.
HWND CWnd::Detach() {
    HWND window = m_hWnd;
    if (window) HandleMap().erase(window);
    m_hWnd = 0;
    return window;
}

BOOL CWnd::SubclassWindow(HWND window) {
    if (!Attach(window)) return FALSE;
    // Attached before the swap, so that the first message through the new procedure already finds
    // its object.
    m_pfnSuper = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<std::intptr_t>(&CWnd::WindowProcedure)));
    // A window of the library's own class has no previous procedure worth calling.
    if (m_pfnSuper == &CWnd::WindowProcedure) m_pfnSuper = nullptr;
    return TRUE;
}

// An id without a control gives no window handle, which Attach turns down.
BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    return parent ? SubclassWindow(::vq::GetDlgItem(parent->m_hWnd, int(id))) : FALSE;
}

// The earlier procedure is put back before the object leaves the map. A window of the library's
// own class keeps WindowProcedure, which gives its messages the default handling once no object is
// found.
HWND CWnd::UnsubclassWindow() {
    if (m_pfnSuper && IsWindow(m_hWnd))
        SetWindowLongPtr(m_hWnd, GWLP_WNDPROC, reinterpret_cast<std::intptr_t>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

BOOL CWnd::CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                    const RECT& rect, CWnd* parent, UINT id) {
    if (m_hWnd) return FALSE;
    CREATESTRUCT cs;
    cs.dwExStyle = exStyle;
    cs.lpszClass = className;
    cs.lpszName = windowName ? windowName : "";
    cs.style = style;
    // A rectangle that starts at CW_USEDEFAULT leaves place and size to the window layer.
    const bool placeByDefault = rect.left == CW_USEDEFAULT;
    cs.x = rect.left;
    cs.y = placeByDefault ? CW_USEDEFAULT : rect.top;
    cs.cx = placeByDefault ? CW_USEDEFAULT : rect.Width();
    cs.cy = placeByDefault ? CW_USEDEFAULT : rect.Height();
    cs.hwndParent = parent ? parent->m_hWnd : 0;
    // The field carries the id handed to CreateWindowEx.
    cs.hMenu = id;
    // PreCreateWindow may change each field, so the creation below reads everything from `cs` and
    // not from the parameters.
    if (!PreCreateWindow(cs) || !cs.lpszClass) return FALSE;
    // A creation handler may make further windows, each setting `creating` for itself; the outer
    // value is put back so that nested creations leave it as they found it.
    CWnd* const outer = creating;
    creating = this;
    HWND window = CreateWindowEx(cs.dwExStyle, cs.lpszClass, cs.lpszName ? cs.lpszName : "", cs.style, cs.x,
                                 cs.y, cs.cx, cs.cy, cs.hwndParent, UINT(cs.hMenu), cs.lpCreateParams);
    creating = outer;
    if (!window) return FALSE;
    // A window of another class saw its creation messages already; from now on they come here.
    if (!m_hWnd) return SubclassWindow(window);
    return TRUE;
}

// For windows made by a function that has no place for the object. The first window of a library
// class that `make` creates is the one attached, so that has to be the wanted one; a window of
// another class is subclassed after the call.
BOOL CWnd::CreateThrough(const std::function<HWND()>& make) {
    if (m_hWnd) return FALSE;
    CWnd* const outer = creating;
    creating = this;
    const HWND window = make();
    creating = outer;
    if (!window) return FALSE;
    if (!m_hWnd) return SubclassWindow(window);
    return TRUE;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs) {
    if (!cs.lpszClass) cs.lpszClass = WindowClassName();
    return cs.lpszClass != nullptr;
}

BOOL CWnd::CreateDlg(UINT templateId, CWnd* parent) {
    const auto loaded = LoadDialogTemplate(templateId);
    return loaded ? CreateDlgIndirect(*loaded, parent) : FALSE;
}

BOOL CWnd::CreateDlgIndirect(const DialogTemplate& dialogTemplate, CWnd* parent) {
    // Set when WM_INITDIALOG answers nonzero, meaning the handler left the focus to be placed
    // here; zero means it placed the focus itself.
    BOOL focusFirst = FALSE;
    if (!CreateFromTemplate(dialogTemplate, parent ? parent->m_hWnd : 0, true, &focusFirst)) return FALSE;
    // A popup shown at once starts at its first tab stop; a child dialog leaves the focus where
    // its parent has it.
    if (focusFirst && !IsChildStyle(dialogTemplate.style) && IsWindowVisible(m_hWnd))
        if (HWND first = GetNextDlgTabItem(m_hWnd, 0, FALSE)) SetFocus(first);
    return TRUE;
}

BOOL CWnd::CreateFromTemplate(const DialogTemplate& t, HWND parent, bool showAsTemplate, BOOL* focusFirst) {
    if (m_hWnd || !DialogClassName()) return FALSE;
    // The controls named in the template can be created only once their classes exist.
    RegisterStandardControls();
    const bool child = IsChildStyle(t.style);
    if (child && !parent) return FALSE;
    RECT r = t.rect;
    // A client rectangle of a popup is relative to the parent's client area, while the window is
    // placed on the screen: with that area starting at (100, 50), a template at (10, 20) opens at
    // (110, 70).
    if (t.rectIsClient && parent && !child) {
        POINT origin{};
        ClientToScreen(parent, &origin);
        r = OffsetRectBy(r, origin.x, origin.y);
    }
    // Lets the Tab key pass from the parent dialog into the controls of a child dialog.
    const DWORD exStyle = t.exStyle | (child ? WS_EX_CONTROLPARENT : 0);
    CWnd* const outer = creating;
    creating = this;
    // WS_VISIBLE is held back so that the dialog appears only after its controls are in and it has
    // been sized, initialised and placed.
    const HWND window = CreateWindowEx(exStyle, DialogClassName(), t.caption.c_str(), t.style & ~WS_VISIBLE,
                                       r.left, r.top, r.Width(), r.Height(), parent, 0, nullptr);
    creating = outer;
    if (!window) return FALSE;
    if (!m_hWnd && !SubclassWindow(window)) {
        ::vq::DestroyWindow(window);
        return FALSE;
    }
    // In place before the first control is made, because the controls take the font and a
    // WM_INITDIALOG handler may need the base units for MapDialogRect.
    m_templateParts = std::make_unique<TemplateParts>();
    m_templateParts->baseUnits = t.baseUnits;
    if (t.font) m_templateParts->font = t.font->Create();
    const HFONT font = m_templateParts->font;
    // For a wanted client area of 200 by 100, a window of that outer size may have a client area
    // of 194 by 75; it then grows to 200 + 200 - 194 = 206 by 100 + 100 - 75 = 125.
    if (t.rectIsClient) {
        // Grow the window by its frame so the client area has the template's size.
        RECT outerRect, client;
        ::vq::GetWindowRect(window, &outerRect);
        ::vq::GetClientRect(window, &client);
        ::vq::SetWindowPos(window, 0, 0, 0, r.Width() + outerRect.Width() - client.Width(),
                           r.Height() + outerRect.Height() - client.Height(),
                           SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    for (const DialogItemTemplate& item : t.items) {
        const RECT& ir = item.rect;
        DWORD style = item.style | WS_CHILD;
        DWORD itemExStyle = item.exStyle;
        // A 3-D dialog gives its bordered controls the sunken client edge in place of the flat line.
        if ((t.style & DS_3DLOOK) && (style & WS_BORDER)) {
            style &= ~WS_BORDER;
            itemExStyle |= WS_EX_CLIENTEDGE;
        }
        const HWND control = CreateWindowEx(itemExStyle, item.className.c_str(), item.text.c_str(), style,
                                            ir.left, ir.top, ir.Width(), ir.Height(), m_hWnd, item.id, nullptr);
        // One control that cannot be made fails the whole dialog. Destroying it passes through
        // WM_NCDESTROY, which frees the template parts and calls PostNcDestroy.
        if (!control) {
            DestroyWindow();
            return FALSE;
        }
        // Drawn for the first time when the dialog shows, so nothing needs redrawing now.
        if (font) ::vq::SendMessage(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    // Remembered before the initialisation, to tell afterwards whether the handler moved the
    // dialog.
    RECT placed;
    ::vq::GetWindowRect(window, &placed);
    // Sent once all controls exist and have their font, so the handler can fill and measure them.
    const LRESULT focus = SendMessage(WM_INITDIALOG, 0, 0);
    if (focusFirst) *focusFirst = focus != 0;
    // The initialisation may have ended the dialog already.
    if (!m_hWnd) return FALSE;
    // A dialog window that its initialisation left where the template put it opens centred over its
    // owner (the screen without one); one the initialisation moved stays where it was put.
    if (!child) {
        RECT now;
        ::vq::GetWindowRect(m_hWnd, &now);
        // Only the top left corner counts; a handler that merely resizes the dialog still gets it
        // centred, at its new size.
        if (now.left == placed.left && now.top == placed.top) CenterWindow();
    }
    // SW_SHOWNA shows a child dialog without activating it. With showAsTemplate false, showing is
    // left to the caller.
    if (showAsTemplate && (t.style & WS_VISIBLE)) ShowWindow(m_hWnd, child ? SW_SHOWNA : SW_SHOW);
    return TRUE;
}

BOOL CWnd::Create(const char* className, const char* windowName, DWORD style, const RECT& rect, CWnd* parent,
                  UINT id) {
    return CreateEx(0, className, windowName, style, rect, parent, id);
}

BOOL CWnd::DestroyWindow() {
    return m_hWnd ? ::vq::DestroyWindow(m_hWnd) : FALSE;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::vq::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::vq::PostMessage(m_hWnd, message, wParam, lParam);
}

void CWnd::SetWindowText(const char* text) const {
    ::vq::SetWindowText(m_hWnd, text);
}

std::string CWnd::GetWindowText() const {
    // One character more than the length leaves room for the terminator.
    std::string text(std::size_t(GetWindowTextLength(m_hWnd)) + 1, '\0');
    ::vq::GetWindowText(m_hWnd, text.data(), int(text.size()));
    // The text ends at its terminator, whatever count a window's WM_GETTEXT answers.
    text.resize(std::char_traits<char>::length(text.c_str()));
    return text;
}

CWnd* CWnd::GetParent() const {
    return FromHandlePermanent(::vq::GetParent(m_hWnd));
}

// Starts at the parent, so a frame does not find itself, and passes over windows that have no
// object or are no frame.
CFrameWnd* CWnd::GetParentFrame() const {
    for (HWND window = ::vq::GetParent(m_hWnd); window; window = ::vq::GetParent(window))
        if (auto* frame = dynamic_cast<CFrameWnd*>(FromHandlePermanent(window))) return frame;
    return nullptr;
}

void CWnd::CenterWindow() const {
    RECT own;
    GetWindowRect(m_hWnd, &own);
    HWND around = ::vq::GetParent(m_hWnd);
    const bool child = (GetStyle() & WS_CHILD) != 0;
    // A window of its own, which nothing owns, stands over the application's main window.
    if (!around && !child)
        if (const CWinApp* app = AfxGetApp(); app && app->m_pMainWnd && app->m_pMainWnd->m_hWnd != m_hWnd)
            around = app->m_pMainWnd->m_hWnd;
    RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    // The whole screen serves when there is nothing to centre over, and also when the owner is
    // hidden.
    RECT centre = screen;
    // A child is placed in its parent's client coordinates, so the client rectangle fits; other
    // windows are placed on the screen and use the window rectangle.
    if (around && child)
        GetClientRect(around, &centre);
    else if (around && IsWindowVisible(around))
        GetWindowRect(around, &centre);
    // Over an area from 100 to 900, a window 300 wide starts at (100 + 900 - 300) / 2 = 350, which
    // leaves 250 on both sides.
    std::int32_t x = (centre.left + centre.right - own.Width()) / 2;
    std::int32_t y = (centre.top + centre.bottom - own.Height()) / 2;
    if (!child) {
        // The inner max keeps the upper limit from falling below the lower one, which std::clamp
        // requires. A window 2000 wide on a screen of 1920 has the limit max(0, -80) = 0 and so
        // keeps its left edge in view.
        x = std::clamp<std::int32_t>(x, screen.left, std::max(screen.left, screen.right - own.Width()));
        y = std::clamp<std::int32_t>(y, screen.top, std::max(screen.top, screen.bottom - own.Height()));
    }
    SetWindowPos(m_hWnd, 0, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::MapDialogRect(RECT* rect) const {
    SIZE base = m_templateParts ? m_templateParts->baseUnits : SIZE{};
    // A window not made from a template, or whose template gave no units, is measured with the
    // system's dialog units.
    if (base.cx == 0 || base.cy == 0) {
        const DWORD units = GetDialogBaseUnits();
        base = {std::int32_t(LOWORD(units)), std::int32_t(HIWORD(units))};
    }
    *rect = DialogUnitsToPixels(base, *rect);
}

// Null also when the control exists but has no object attached.
CWnd* CWnd::GetDlgItem(UINT id) const {
    return FromHandlePermanent(::vq::GetDlgItem(m_hWnd, int(id)));
}

UINT CWnd::GetDlgCtrlID() const {
    return UINT(::vq::GetDlgCtrlID(m_hWnd));
}

DWORD CWnd::GetStyle() const {
    return DWORD(GetWindowLongPtr(m_hWnd, GWL_STYLE));
}

void CWnd::Invalidate(BOOL erase) const {
    InvalidateRect(m_hWnd, nullptr, erase);
}

// The window itself does not get the message, only those inside it.
void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam) const {
    SendToDescendants(m_hWnd, message, wParam, lParam);
}

// An owner that was set decides alone: if its window has no object the answer is null, and the
// parent is not tried.
CWnd* CWnd::GetOwner() const {
    return m_hWndOwner ? FromHandlePermanent(m_hWndOwner) : GetParent();
}

// Offers the client area to the children with ids from `first` to `last`, each of which may take
// its strip off layout.rect, and gives the rest to the `leftOver` child. A bar taking 30 pixels at
// the top of an 800 by 600 area leaves (0, 30) to (800, 600). The children are asked in window
// order, so an earlier bar gets its edge before a later one.
void CWnd::RepositionBars(UINT first, UINT last, UINT leftOver, UINT flags, RECT* param, const RECT* client,
                          BOOL stretch) {
    SizeParentParams layout;
    // A query opens no batch of moves, and the function returns before placing the remaining pane.
    layout.hDWP = (flags & reposQuery) ? nullptr : BeginDeferWindowPos(8);
    layout.bStretch = stretch;
    if (client)
        layout.rect = *client;
    else
        GetClientRect(m_hWnd, &layout.rect);
    HWND leftOverWindow = 0;
    for (HWND child = GetWindow(m_hWnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const UINT id = UINT(::vq::GetDlgCtrlID(child));
        // Only noted here: the pane can be placed once all the bars have taken their share,
        // wherever it stands among the children.
        if (id == leftOver) leftOverWindow = child;
        if (id >= first && id <= last && FromHandlePermanent(child))
            ::vq::SendMessage(child, WM_SIZEPARENT, 0, reinterpret_cast<LPARAM>(&layout));
    }
    // The caller learns what the bars would leave over; `param` is an output here, while with
    // reposExtra it is an input.
    if (flags & reposQuery) {
        if (param) *param = layout.rect;
        return;
    }
    // `param` holds the width to keep free on each side, not a rectangle: its right and bottom are
    // subtracted.
    if (flags & reposExtra && param) {
        layout.rect.left += param->left;
        layout.rect.top += param->top;
        layout.rect.right -= param->right;
        layout.rect.bottom -= param->bottom;
    }
    if (leftOverWindow) {
        RECT paneRect = layout.rect;
        // layout.rect is the space available; the pane's object may adjust it to the window
        // rectangle it needs. A pane without an object takes it as it is.
        if (const CWnd* pane = FromHandlePermanent(leftOverWindow)) pane->CalcWindowRect(&paneRect);
        RepositionWindow(&layout, leftOverWindow, paneRect);
    }
    // The moves gathered in the batch are carried out together here.
    if (layout.hDWP) EndDeferWindowPos(layout.hDWP);
}

void CWnd::CalcWindowRect(RECT*) const {}

// A failure thrown by an exchange step ends DoDataExchange at that field, so members transferred
// before it keep their new values although the answer is FALSE. Other exceptions pass through.
BOOL CWnd::UpdateData(BOOL saveAndValidate) {
    CDataExchange exchange(this, saveAndValidate);
    try {
        DoDataExchange(&exchange);
    } catch (const DataExchangeFailure&) {
        return FALSE;
    }
    return TRUE;
}

void CWnd::DoDataExchange(CDataExchange*) {}

// May be called only while a message is being handled, since it reads the top of the stack. It
// uses the message as it arrived, whatever the handler did to its own parameters. The values are
// passed by copy, because nested messages may move the vector's storage.
LRESULT CWnd::Default() {
    const MSG& current = CurrentMessages().back();
    return DefWindowProc(current.message, current.wParam, current.lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // A subclassed control keeps its own behaviour through its earlier procedure.
    if (m_pfnSuper) return CallWindowProc(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::vq::DefWindowProc(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
    return result;
}

// Finds the object of the control a message is about. Menu items have no control and give null, as
// does a command with lParam 0.
CWnd* CWnd::NotifyingChild(HWND parent, UINT message, LPARAM lParam) {
    HWND child = 0;
    switch (message) {
    case WM_NOTIFY:
        child = lParam ? reinterpret_cast<const NMHDR*>(lParam)->hwndFrom : 0;
        break;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        child = item && item->CtlType != ODT_MENU ? item->hwndItem : 0;
        break;
    }
    case WM_MEASUREITEM: {
        const auto* item = reinterpret_cast<const MEASUREITEMSTRUCT*>(lParam);
        // This message carries the control's id but no window handle, so the control is looked up
        // in the parent.
        child = item && item->CtlType != ODT_MENU ? ::vq::GetDlgItem(parent, int(item->CtlID)) : 0;
        break;
    }
    default:
        child = HWND(lParam);
        break;
    }
    CWnd* object = child ? FromHandlePermanent(child) : nullptr;
    // A window naming itself as the sender is left out, or its message would be reflected to
    // itself.
    return object && object->m_hWnd != parent ? object : nullptr;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // The control's object comes first; what it handles is not seen by the parent's handlers.
    if (IsReflectable(message))
        if (CWnd* child = NotifyingChild(m_hWnd, message, lParam))
            if (child->OnChildNotify(message, wParam, lParam, result)) return TRUE;
    // Commands leave here in either case, so a message map entry for WM_COMMAND itself is not
    // consulted; their handlers are found by id through OnCmdMsg.
    if (message == WM_COMMAND) {
        if (OnCommand(wParam, lParam)) {
            *result = 0;
            return TRUE;
        }
        return FALSE;
    }
    if (message == WM_GETFONT && m_templateParts) {
        *result = reinterpret_cast<LRESULT>(m_templateParts->font);
        return TRUE;
    }
    // Changes of the system's colours and settings reach top-level windows only; each passes
    // them on to every window inside it.
    if ((message == WM_SYSCOLORCHANGE || message == WM_SETTINGCHANGE) && !IsChildStyle(GetStyle()))
        SendMessageToDescendants(message, wParam, lParam);
    return OnMessageMap(message, wParam, lParam, result);
}

BOOL CWnd::OnMessageMap(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const MessageMapEntry* entry = FindEntry(message, 0, 0);
    // Entries of another signature are left alone, because this path passes the arguments of a
    // plain window message.
    if (!entry || entry->sig != MsgSig::message) return FALSE;
    *result = entry->handler(*this, wParam, lParam, nullptr);
    return TRUE;
}

// The low word of wParam is the id, the high word the notification code: 0x03000065 from a control
// means id 101 with code 0x0300, while without a control the high word is ignored.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Without a control the command came from a menu (0) or an accelerator (1): both are commands.
    const int code = lParam ? int(HIWORD(wParam)) : CN_COMMAND;
    return OnCmdMsg(LOWORD(wParam), code, nullptr, nullptr);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    return ReflectChildNotify(message, wParam, lParam, result);
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_COMMAND) {
        // All notifications of a control share WM_COMMAND, so the entry is chosen by the
        // notification code.
        const MessageMapEntry* entry = FindEntry(WM_REFLECT_BASE + WM_COMMAND, int(HIWORD(wParam)), 0);
        if (!entry) return FALSE;
        entry->handler(*this, 0, 0, nullptr);
        if (result) *result = 0;
        return TRUE;
    }
    LRESULT ignored = 0;
    // The added base tells a reflected message from one the control's own children send it, and
    // keeps IsReflectable from sending it on once more. Going through OnWndMsg lets an override
    // see it.
    return OnWndMsg(WM_REFLECT_BASE + message, wParam, lParam, result ? result : &ignored);
}

BOOL CWnd::PreTranslateMessage(MSG* msg) {
    if (m_toolTips) FilterToolTipMessage(msg);
    return FALSE;
}

// Only the record is made here; FilterToolTipMessage creates the tip's window when the first tool
// is found. Disabling drops both.
BOOL CWnd::EnableToolTips(BOOL enable) {
    if (!enable)
        m_toolTips.reset();
    else if (!m_toolTips)
        m_toolTips = std::make_unique<ToolTips>();
    return TRUE;
}

// Answers the child's control id, or -1 where there is no tool; `hit` may be null when only the id
// is wanted. The child's handle serves as the tool's identity, and its text is asked for when the
// tip needs it.
std::intptr_t CWnd::OnToolHitTest(POINT point, ToolHit* hit) const {
    const HWND child = ChildWindowFromPoint(m_hWnd, point);
    if (!child || child == m_hWnd) return -1;
    if (hit) {
        hit->info.uFlags = TTF_IDISHWND;
        hit->info.hwnd = m_hWnd;
        hit->info.uId = std::uintptr_t(child);
        hit->info.lpszText = LPSTR_TEXTCALLBACK;
    }
    return ::vq::GetDlgCtrlID(child);
}

void CWnd::FilterToolTipMessage(MSG* msg) {
    if (!m_toolTips || !IsPointerMessage(msg->message)) return;
    if (msg->hwnd != m_hWnd && !IsChild(m_hWnd, msg->hwnd)) return;
    // The nearest window with tips of its own looks after the pointer over it.
    for (HWND w = msg->hwnd; w != m_hWnd; w = ::vq::GetParent(w))
        if (CWnd* object = FromHandlePermanent(w); object && object->m_toolTips) return;
    // The point is relative to the window the message was for, so it goes through screen
    // coordinates: (5, 5) in a child standing at (40, 30) becomes (45, 35) here.
    POINT point{GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)};
    ClientToScreen(msg->hwnd, &point);
    ScreenToClient(m_hWnd, &point);
    ToolTips& tips = *m_toolTips;
    ToolHit hit;
    if (OnToolHitTest(point, &hit) == -1) {
        // Without its tool the tip has nothing to show.
        if (tips.hasTool) tips.tip.SendMessage(TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&tips.tool));
        tips.hasTool = false;
        return;
    }
    TOOLINFO wanted = hit.info;
    if (!wanted.hwnd) wanted.hwnd = m_hWnd;
    // A text of the hit test's own is kept here as a copy; markers and string ids as they are.
    std::string text = std::move(hit.text);
    // The hit test's pointer may not outlive this call, so the text is copied and a null lpszText
    // marks that it lies in tips.text.
    if (wanted.lpszText && wanted.lpszText != LPSTR_TEXTCALLBACK && !IsTextId(wanted.lpszText)) {
        text = wanted.lpszText;
        wanted.lpszText = nullptr;
    }
    if (!tips.tip.m_hWnd && !tips.tip.Create(this, TTS_ALWAYSTIP)) return;
    // Many pointer messages fall on the same tool, so it is replaced only when something about it
    // has changed.
    if (!tips.hasTool || !SameTool(tips.tool, tips.text, wanted, text)) {
        if (tips.hasTool) tips.tip.SendMessage(TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&tips.tool));
        tips.tool = wanted;
        tips.text = std::move(text);
        // The stored record keeps its null marker for the next comparison; only this copy points
        // at the text, taken after the string has moved to its final place.
        TOOLINFO added = tips.tool;
        if (!added.lpszText) added.lpszText = tips.text.c_str();
        tips.hasTool = tips.tip.SendMessage(TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&added)) != 0;
    }
    // The tip knows the tool by its window: the message goes to it as that window's.
    const HWND toolWindow = (tips.tool.uFlags & TTF_IDISHWND) ? HWND(tips.tool.uId) : tips.tool.hwnd;
    POINT at = point;
    ClientToScreen(m_hWnd, &at);
    ScreenToClient(toolWindow, &at);
    // A copy is changed, so the message itself goes on to its own window with its own coordinates.
    MSG relayed = *msg;
    relayed.hwnd = toolWindow;
    relayed.lParam = MAKELPARAM(at.x, at.y);
    tips.tip.RelayEvent(&relayed);
}

// Goes from the message's window outwards, so an inner window may claim a key before its parents
// see it; the first TRUE ends the walk. `stop` is still asked. With `stop` 0, or a window outside
// it, the walk runs to the outermost parent.
BOOL CWnd::WalkPreTranslateTree(HWND stop, MSG* msg) {
    for (HWND window = msg->hwnd; window; window = ::vq::GetParent(window)) {
        if (CWnd* object = FromHandlePermanent(window); object && object->PreTranslateMessage(msg))
            return TRUE;
        if (window == stop) break;
    }
    return FALSE;
}

LRESULT CWnd::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* object = FromHandlePermanent(window);
    // The first message of a window under creation finds no object yet and attaches the waiting
    // one. The m_hWnd test keeps that object from taking a second window.
    if (!object && creating && !creating->m_hWnd) {
        object = creating;
        object->Attach(window);
    }
    if (!object) return ::vq::DefWindowProc(window, message, wParam, lParam);
    CurrentMessages().push_back({window, message, wParam, lParam, 0, {}});
    const LRESULT result = object->WindowProc(message, wParam, lParam);
    CurrentMessages().pop_back();
    // A handler may have deleted the object, whose destructor took it out of the map; comparing
    // the looked-up pointer first means a deleted object is not touched.
    if (message == WM_NCDESTROY && FromHandlePermanent(window) == object) {
        // The tip's window, owned by this one, went before it; its object goes now.
        object->m_toolTips.reset();
        // The controls that drew with the template's font have gone before the window.
        object->m_templateParts.reset();
        object->m_pfnSuper = nullptr;
        object->Detach();
        // Comes last because an override may delete the object, as CView does; nothing after it
        // uses `object`, and the result was saved before.
        object->PostNcDestroy();
    }
    return result;
}

} // namespace vq
