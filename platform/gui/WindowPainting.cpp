#include "platform/gui/WindowManagerState.h"

#include "platform/gui/ControlOverlay.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/DeviceContext.h"
#include "platform/gui/DragImage.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/WindowWidget.h"

namespace vq {

using namespace wm;

void ShowRetainedImage(WindowRecord& record) {
    if (record.widget) record.widget->update();
}

BOOL InvalidateRect(HWND window, const RECT* r, BOOL erase) {
    WindowRecord* record = Live(window);
    if (!record) return FALSE;
    const RECT all{0, 0, record->client.Width(), record->client.Height()};
    const RECT area = r ? IntersectRects(*r, all) : all;
    record->update = Region::Combine(record->update, Region(area), RGN_OR);
    record->erasePending = record->erasePending || erase;
    SchedulePump();
    return TRUE;
}

BOOL ValidateRect(HWND window, const RECT* r) {
    WindowRecord* record = Live(window);
    if (!record) return FALSE;
    record->update = r ? Region::Combine(record->update, Region(*r), RGN_DIFF) : Region();
    return TRUE;
}

namespace {

// A client-area context on the window's retained image, where painting draws.
HDC ImageClientDC(WindowRecord& r) {
    return new DeviceContext(DeviceContext::Kind::Window, &r.image, POINT{r.client.left, r.client.top},
                             Region(r.client), r.handle);
}

} // namespace

BOOL GetUpdateRect(HWND window, RECT* r, BOOL erase) {
    WindowRecord* record = Live(window);
    if (!record) return FALSE;
    if (r) *r = record->update.Bounds();
    if (erase && record->erasePending && !record->update.IsEmpty()) {
        // Erasing draws where painting will.
        HDC dc = ImageClientDC(*record);
        SelectClipRgn(dc, nullptr);
        record->erasePending = false;
        SendMessage(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        ReleaseDC(window, dc);
    }
    return !record->update.IsEmpty();
}

BOOL UpdateWindow(HWND window) {
    WindowRecord* r = Live(window);
    if (!r) return FALSE;
    if (r->NeedsPaint() && IsWindowVisible(window)) SendMessage(window, WM_PAINT, 0, 0);
    return TRUE;
}

namespace {

// Whatever the layer draws over a window by itself (a drag image) makes way for the window's own
// drawing while any of its contexts is open.
HDC OpenWindowContext(WindowRecord& record, HDC dc) {
    if (record.openContexts++ == 0) DragImage::OfThread().WindowDrawingBegins(record.handle);
    return dc;
}

} // namespace

HDC BeginPaint(HWND window, PAINTSTRUCT* ps) {
    WindowRecord* r = Live(window);
    if (!r || !ps) return nullptr;
    if (r->frameDirty) {
        r->frameDirty = false;
        SendMessage(window, WM_NCPAINT, 1, 0);
    }
    Region area =
        Region::Combine(r->update, Region(RECT{0, 0, r->client.Width(), r->client.Height()}), RGN_AND);
    r->update = Region();
    r->internalPaint = false;
    ps->rcPaint = area.Bounds();
    area.Offset(r->client.left, r->client.top);
    HDC dc = OpenWindowContext(*r, new DeviceContext(DeviceContext::Kind::Window, &r->image,
                                                     POINT{r->client.left, r->client.top}, std::move(area),
                                                     window));
    ps->hdc = dc;
    ps->fErase = TRUE;
    if (r->erasePending) {
        r->erasePending = false;
        ps->fErase = SendMessage(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    }
    return dc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* ps) {
    if (!ps) return FALSE;
    return ReleaseDC(window, ps->hdc);
}

namespace {

HDC ScreenDC() {
    // The screen has no image of its own here; its context serves as a colour reference.
    static Bitmap screen(1, 1, false);
    return new DeviceContext(DeviceContext::Kind::Window, &screen, POINT{}, Region(RECT{0, 0, 1, 1}), 0);
}

} // namespace

HDC GetDC(HWND window) {
    if (!window) return ScreenDC();
    WindowRecord* r = Live(window);
    if (!r) return nullptr;
    // The client area of a control that Qt paints is the Qt widget's picture, not the image.
    if (r->overlay) return r->overlay->OpenDC(window);
    return OpenWindowContext(*r, ImageClientDC(*r));
}

HDC GetWindowDC(HWND window) {
    if (!window) return ScreenDC();
    WindowRecord* r = Live(window);
    if (!r) return nullptr;
    return OpenWindowContext(*r, new DeviceContext(DeviceContext::Kind::Window, &r->image, POINT{},
                                                   Region(RECT{0, 0, r->rect.Width(), r->rect.Height()}),
                                                   window));
}

int ReleaseDC(HWND window, HDC dc) {
    if (!dc || dc->ContextKind() != DeviceContext::Kind::Window || dc->Window() != window) return 0;
    if (window == GetDesktopWindow()) {
        delete dc;
        ReleaseDesktopContext();
        return 1;
    }
    if (WindowRecord* r = Live(window); r && r->overlay && r->overlay->Owns(dc)) {
        delete dc;
        r->overlay->Closed();
        return 1;
    }
    delete dc;
    // What was drawn is already in the image; the widget shows it at its next repaint.
    if (WindowRecord* r = Live(window)) {
        if (r->openContexts > 0 && --r->openContexts == 0) DragImage::OfThread().WindowDrawingEnds(window);
        ShowRetainedImage(*r);
    }
    return 1;
}

} // namespace vq
