/*
 * Keeps a screen-sized bitmap, the desktop layer, that is combined with the windows by exclusive
 * or, and shows it on the real screen through an overlay widget. GetDCEx hands out contexts that
 * draw on the layer; DesktopLayerChanged then shows or updates the overlay, and
 * ReleaseDesktopContext lets it hide once no context is open and the layer is clear.
 * ScreenComposite builds the same picture as an image without the overlay. Layer, lock, context
 * count and overlay are kept per thread.
 */
#include "platform/gui/Desktop.h"

#include "platform/gui/OffscreenHarness.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <vector>
#include <xcb/xcb.h>

namespace vq {

namespace {

// No window gets this handle: theirs are multiples of four.
constexpr HWND kDesktop = 0x6;

class DesktopOverlay;

struct DesktopState {
    // Empty until Layer first gives it the size of the screen.
    Bitmap layer{0, 0, false};
    HWND locked = 0;
    // Contexts of the desktop handed out and not yet released.
    int openContexts = 0;
    // Becomes null by itself when the widget is deleted, so Overlay and the exit routine can test
    // or delete it at any time.
    QPointer<DesktopOverlay> overlay;
};

DesktopState& State() {
    thread_local DesktopState state;
    return state;
}

// A change of screen size replaces the contents and loses what was drawn. The Bitmap object stays
// at the same address, so the pointer held by an open context still leads to the current layer.
Bitmap& Layer() {
    Bitmap& layer = State().layer;
    const std::int32_t cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    if (layer.Width() != cx || layer.Height() != cy) {
        layer = Bitmap(cx, cy, false);
        // Nothing drawn: every pixel leaves the screen under it as it is.
        std::fill(layer.Data(), layer.Data() + std::size_t(cx) * std::size_t(cy), 0u);
    }
    return layer;
}

// The visible top-level windows, bottom first, on the desktop's background colour.
QImage WindowsComposite(std::int32_t cx, std::int32_t cy) {
    QImage screen(cx, cy, QImage::Format_RGB32);
    const COLORREF background = GetSysColor(COLOR_BACKGROUND);
    screen.fill(QColor(int(GetRValue(background)), int(GetGValue(background)), int(GetBValue(background))));
    std::vector<HWND> tops;
    // The walk goes from the top window down, so the list is painted in reverse to let upper
    // windows cover lower ones.
    for (HWND w = GetTopWindow(0); w; w = GetWindow(w, GW_HWNDNEXT))
        tops.push_back(w);
    QPainter painter(&screen);
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        if (!IsWindowVisible(*it)) continue;
        RECT r;
        GetWindowRect(*it, &r);
        painter.drawImage(QPoint(r.left, r.top), OffscreenHarness::Composite(*it));
    }
    return screen;
}

// Shows the layer over the real screen. Windows do not repaint while something is drawn on the
// layer (drags lock them), so the picture of the windows under it is taken once when drawing
// starts and combined with the layer's pixels as they change.
class DesktopOverlay : public QWidget {
public:
    DesktopOverlay()
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus |
                               Qt::X11BypassWindowManagerHint) {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFocusPolicy(Qt::NoFocus);
    }

    void Changed(const RECT& area) {
        // The picture is taken only on the way from hidden to shown; later changes just repaint
        // their area over that same picture.
        if (!isVisible()) {
            const Bitmap& layer = Layer();
            under_ = WindowsComposite(layer.Width(), layer.Height());
            setGeometry(0, 0, layer.Width(), layer.Height());
            show();
        }
        update(QRect(area.left, area.top, area.Width(), area.Height()));
    }

    void Released() {
        // Pixels left on the layer keep the overlay up even with no context open. Dropping the
        // picture on hiding frees its memory until the next drawing takes a new one.
        if (!isVisible() || !IsDesktopLayerClear()) return;
        hide();
        under_ = QImage();
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        // Source mode replaces the target pixels, alpha included. Blending would leave old overlay
        // pixels standing where the layer has since become clear.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        const Bitmap& layer = Layer();
        // The picture keeps the size it was taken at while the layer follows the screen, so both
        // limit the area that can be read.
        const QRect bounds = event->rect() & QRect(0, 0, layer.Width(), layer.Height()) & under_.rect();
        if (bounds.isEmpty()) return;
        QImage piece(bounds.size(), QImage::Format_ARGB32);
        for (int y = 0; y < bounds.height(); ++y) {
            const std::uint32_t* over = layer.Row(bounds.top() + y) + bounds.left();
            const auto* below = reinterpret_cast<const std::uint32_t*>(under_.constScanLine(bounds.top() + y)) +
                                bounds.left();
            auto* out = reinterpret_cast<std::uint32_t*>(piece.scanLine(y));
            for (int x = 0; x < bounds.width(); ++x) {
                // Zero colour bits give a wholly transparent pixel. Otherwise the result is
                // opaque: 0xFFFFFF on the layer over 0x336699 shows 0xCC9966.
                const std::uint32_t bits = over[x] & 0xFFFFFF;
                out[x] = bits ? 0xFF000000u | ((below[x] ^ bits) & 0xFFFFFF) : 0u;
            }
        }
        painter.drawImage(bounds.topLeft(), piece);
    }

private:
    QImage under_;
};

// Qt widgets may be created only on the application's own thread, and not before the application
// exists.
bool OnWindowsThread() {
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

DesktopOverlay* Overlay() {
    DesktopState& s = State();
    if (!s.overlay && OnWindowsThread()) {
        s.overlay = new DesktopOverlay;
        // Gone with the application, before the windows' machinery it draws with.
        qAddPostRoutine([] { delete State().overlay.data(); });
    }
    return s.overlay.data();
}

} // namespace

void DesktopLayerChanged(const RECT& area) {
    if (DesktopOverlay* overlay = Overlay()) overlay->Changed(area);
}

QWidget* GetDesktopOverlay() {
    return State().overlay.data();
}

QImage RenderDesktopOverlay() {
    QWidget* overlay = GetDesktopOverlay();
    if (!overlay) return {};
    QImage image(overlay->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    overlay->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

void ReleaseDesktopContext() {
    DesktopState& s = State();
    // An unmatched release leaves the count at zero, so it cannot hide a context opened later.
    if (s.openContexts > 0) --s.openContexts;
    if (s.openContexts == 0 && s.overlay) s.overlay->Released();
}

HWND GetDesktopWindow() {
    return kDesktop;
}

HDC GetDCEx(HWND window, HRGN, DWORD flags) {
    // A window of 0 means the desktop as well. The context borrows the layer's bitmap and is
    // counted as open until ReleaseDesktopContext.
    if (window == kDesktop || window == 0) {
        Bitmap& layer = Layer();
        ++State().openContexts;
        return new DeviceContext(DeviceContext::Kind::Window, &layer, POINT{},
                                 Region(RECT{0, 0, layer.Width(), layer.Height()}), kDesktop);
    }
    return (flags & DCX_WINDOW) ? GetWindowDC(window) : GetDC(window);
}

BOOL LockWindowUpdate(HWND window) {
    DesktopState& s = State();
    // The same window may lock again, and 0 unlocks whichever window holds the lock.
    if (window && s.locked && s.locked != window) return FALSE;
    s.locked = window;
    return TRUE;
}

HWND GetLockedWindow() {
    return State().locked;
}

bool IsDesktopLayerClear() {
    const Bitmap& layer = Layer();
    const std::uint32_t* data = layer.Data();
    // Only the 24 colour bits count; the top byte may hold anything.
    return std::all_of(data, data + std::size_t(layer.Width()) * std::size_t(layer.Height()),
                       [](std::uint32_t v) { return (v & 0xFFFFFF) == 0; });
}

QImage ScreenComposite() {
    Bitmap& layer = Layer();
    QImage screen = WindowsComposite(layer.Width(), layer.Height());
    for (std::int32_t y = 0; y < layer.Height(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(screen.scanLine(y));
        const std::uint32_t* over = layer.Row(y);
        // A zero layer pixel leaves the window's pixel as it is, so unlike the overlay this needs
        // no test for clear pixels.
        for (std::int32_t x = 0; x < layer.Width(); ++x)
            row[x] = 0xFF000000u | ((row[x] ^ over[x]) & 0xFFFFFF);
    }
    return screen;
}

bool DesktopIconifies() {
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    // Without an X11 connection, as on the offscreen platform, there is no window manager to ask.
    if (!connection) return false;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen) return false;
    // A window manager that follows the desktop's conventions names its check window on the root.
    static constexpr char kCheck[] = "_NET_SUPPORTING_WM_CHECK";
    // The argument 1 asks only for an existing atom, so the query does not create the name on a
    // server that has never seen it. The length leaves out the closing zero.
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof kCheck - 1, kCheck), nullptr);
    if (!atom) return false;
    const xcb_atom_t check = atom->atom;
    // XCB replies are allocated with malloc and belong to the caller, so each is freed as soon as
    // its value has been read.
    std::free(atom);
    if (check == XCB_ATOM_NONE) return false;
    xcb_get_property_reply_t* property = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, screen->root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
    if (!property) return false;
    // One window id is enough for a yes; whether that window still exists is not asked.
    const bool named = xcb_get_property_value_length(property) >= int(sizeof(xcb_window_t));
    std::free(property);
    return named;
}

} // namespace vq
