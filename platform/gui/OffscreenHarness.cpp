/*
 * Plays the user for windows that have no real screen. Input is given in screen coordinates,
 * resolved to the widget of the window found there, converted to that widget's own coordinates and
 * sent as a Qt event, so it takes the path through the widgets that real input would. Messages
 * posted as a result wait until RunUntilIdle dispatches them, so a test sends input, runs the loop
 * and then looks at pixels. Pictures are put together from the images kept in the window records,
 * with the overlay of Qt-painted controls laid on top.
 */
#include "platform/gui/OffscreenHarness.h"

#include "platform/gui/ControlOverlay.h"
#include "platform/gui/WindowRecord.h"
#include "platform/gui/WindowWidget.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSaveFile>
#include <QWheelEvent>

namespace vq {

namespace {

// Wraps the record's pixels without copying them, four bytes to a pixel, so the result is usable
// only while that image keeps its buffer.
QImage ImageOf(const WindowRecord& r) {
    return QImage(reinterpret_cast<const uchar*>(r.image.Data()), r.image.Width(), r.image.Height(),
                  r.image.Width() * 4, QImage::Format_RGB32);
}

// A control that Qt paints shows the Qt widget's picture in its client area, with what was drawn
// on it over that.
void DrawWindow(QPainter& painter, const WindowRecord& r, QPoint at) {
    painter.drawImage(at, ImageOf(r));
    if (r.overlay) painter.drawImage(at + QPoint(r.client.left, r.client.top), r.overlay->Seen());
}

void DrawChildren(QPainter& painter, const WindowRecord& r, QPoint origin);

void DrawChild(QPainter& painter, const WindowRecord& r, const WindowRecord& c, QPoint origin) {
    // A child's rectangle is relative to its parent's client area. With the parent drawn at (0,
    // 0), its client area at (4, 23) and the child at (10, 5), the child lands at (14, 28).
    const QPoint at = origin + QPoint(r.client.left + c.rect.left, r.client.top + c.rect.top);
    painter.save();
    // Intersecting with the clip already set cuts a nested child by the client area of every
    // ancestor below the root, not just its parent's. The save and restore around it keep the clip
    // from reaching siblings.
    painter.setClipRect(
        QRect(origin + QPoint(r.client.left, r.client.top), QSize(r.client.Width(), r.client.Height())),
        Qt::IntersectClip);
    DrawWindow(painter, c, at);
    DrawChildren(painter, c, at);
    painter.restore();
}

void DrawChildren(QPainter& painter, const WindowRecord& r, QPoint origin) {
    // Bottom up, as the widgets are stacked: the transparent children beneath the others.
    for (const bool transparent : {true, false})
        for (auto it = r.children.rbegin(); it != r.children.rend(); ++it) {
            const WindowRecord* c = FindWindowRecord(*it);
            // A hidden child is skipped together with its whole subtree, even if its own children
            // have the visible style.
            if (c && (c->style & WS_VISIBLE) && c->IsTransparent() == transparent) DrawChild(painter, r, *c, origin);
        }
}

// The widget of the window under the point, or of the active window when there is none.
WindowWidget* WidgetAt(POINT screen) {
    HWND window = WindowFromPoint(screen);
    if (!window) window = GetActiveWindow();
    WindowRecord* r = FindWindowRecord(window);
    return r ? r->widget.data() : nullptr;
}

// The event is delivered synchronously, so the widget's handler has finished on return. A point at
// (110, 60) over a window whose origin is (100, 40) arrives as (10, 20).
void SendMouse(QEvent::Type type, POINT screen, Qt::MouseButton button, Qt::MouseButtons buttons) {
    WindowWidget* widget = WidgetAt(screen);
    if (!widget) return;
    const POINT origin = WindowScreenOrigin(*FindWindowRecord(widget->Window()));
    const QPointF local(screen.x - origin.x, screen.y - origin.y);
    QMouseEvent event(type, local, local, QPointF(screen.x, screen.y), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

// The limit keeps windows that go on posting to each other from hanging a test. A WM_QUIT is taken
// off the queue and ends the loop without being counted.
int OffscreenHarness::RunUntilIdle(int limit) {
    int count = 0;
    // Qt's events go first because handling them may post messages for the loop below.
    ProcessQtEvents();
    MSG msg;
    while (count < limit && PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) break;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
        ++count;
    }
    ProcessQtEvents();
    return count;
}

void OffscreenHarness::MousePress(POINT screen, Qt::MouseButton button) {
    SendMouse(QEvent::MouseButtonPress, screen, button, button);
}

void OffscreenHarness::MouseRelease(POINT screen, Qt::MouseButton button) {
    // Qt reports the buttons still held after the event, so a release names its button but passes
    // none as held, while a press lists its own.
    SendMouse(QEvent::MouseButtonRelease, screen, button, Qt::NoButton);
}

void OffscreenHarness::MouseMove(POINT screen, Qt::MouseButtons held) {
    SendMouse(QEvent::MouseMove, screen, Qt::NoButton, held);
}

void OffscreenHarness::Wheel(POINT screen, int delta) {
    WindowWidget* widget = WidgetAt(screen);
    if (!widget) return;
    const POINT origin = WindowScreenOrigin(*FindWindowRecord(widget->Window()));
    const QPointF local(screen.x - origin.x, screen.y - origin.y);
    // The delta goes in as the vertical angle, where 120 is one notch of a common wheel and a
    // positive value turns away from the user.
    QWheelEvent event(local, QPointF(screen.x, screen.y), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(widget, &event);
}

void OffscreenHarness::Key(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text, bool press) {
    // Keys follow the focus, not the pointer, and fall back to the active window when nothing has
    // the focus.
    HWND target = GetFocus() ? GetFocus() : GetActiveWindow();
    WindowRecord* r = FindWindowRecord(target);
    if (!r || !r->widget) return;
    QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, qtKey, modifiers, text);
    QCoreApplication::sendEvent(r->widget.data(), &event);
}

COLORREF OffscreenHarness::Pixel(HWND window, std::int32_t x, std::int32_t y) {
    WindowRecord* r = FindWindowRecord(window);
    if (!r || !r->image.Contains(x, y)) return CLR_INVALID;
    // The overlay covers just the client area, so its origin is subtracted: with the client area
    // at (2, 2), window pixel (5, 6) is overlay pixel (3, 4). The mask drops the alpha byte.
    if (r->overlay && r->client.Contains(x, y))
        return PixelToColour(r->overlay->Seen().pixel(x - r->client.left, y - r->client.top) & 0xFFFFFF);
    return r->image.ColourOf(r->image.Pixel(x, y));
}

QImage OffscreenHarness::Composite(HWND window) {
    WindowRecord* r = FindWindowRecord(window);
    if (!r) return {};
    // The copy owns its pixels, so the picture stays valid after the window is repainted or
    // destroyed.
    QImage out = ImageOf(*r).copy();
    QPainter painter(&out);
    DrawWindow(painter, *r, QPoint(0, 0));
    DrawChildren(painter, *r, QPoint(0, 0));
    return out;
}

bool OffscreenHarness::SaveScreenshot(HWND window, const std::string& path) {
    const QImage image = Composite(window);
    if (image.isNull()) return false;
    // Written beside and renamed into place: whoever waits for the file never reads half a picture.
    QSaveFile file(QString::fromStdString(path));
    // Commit is reached only after the whole picture has been encoded; if an earlier step fails, a
    // file already at the path is left as it was.
    return file.open(QIODevice::WriteOnly) && image.save(&file, "PNG") && file.commit();
}

} // namespace vq
