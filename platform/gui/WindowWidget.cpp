/*
 * Joins a Qt widget to a window of the message system. Painting copies the window record's
 * retained image to the widget, while mouse, wheel and key events are translated into WM_*
 * messages and queued with PostInput together with a screen point. The widget holds just the
 * window's handle and looks the record up when it needs it, so an event that arrives after the
 * record is gone finds null. A close request is posted as a command, leaving the decision to the
 * window.
 */
#include "platform/gui/WindowWidget.h"

#include "platform/gui/QtControl.h"
#include "platform/gui/WindowRecord.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace vq {

namespace {

// Qt's button state for a release no longer includes the button let go, so a button-up message
// carries only the buttons still held.
WPARAM MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    WPARAM flags = 0;
    if (buttons & Qt::LeftButton) flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton) flags |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) flags |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier) flags |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier) flags |= MK_CONTROL;
    return flags;
}

UINT ButtonMessage(Qt::MouseButton button, bool down) {
    switch (button) {
    case Qt::RightButton:
        return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case Qt::MiddleButton:
        return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    default:
        return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    }
}

// Packs a repeat count of 1, the low eight bits of the scan code from bit 16, the "was down" bit
// 30 and the "going up" bit 31. Scan code 0x1E gives 0x001E0001 on the first press, 0x401E0001 on
// a repeat and 0xC01E0001 on release. The cast through a signed 32-bit value makes the release
// negative.
LPARAM KeyData(int scanCode, bool up, bool repeat) {
    std::uint32_t data = 1 | std::uint32_t(scanCode & 0xFF) << 16;
    if (repeat || up) data |= 1u << 30;
    if (up) data |= 1u << 31;
    return LPARAM(std::int32_t(data));
}

} // namespace

// Letters and main-row digits have the same codes in Qt as in the virtual key set, so they pass
// unchanged. Answers 0 for a key with no counterpart here, and the callers then post no key
// message.
int VirtualKeyOf(int key, bool keypad) {
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (!keypad && key >= Qt::Key_0 && key <= Qt::Key_9))
        return key;
    if (keypad) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9) return VK_NUMPAD0 + (key - Qt::Key_0);
        switch (key) {
        case Qt::Key_Plus:
            return VK_ADD;
        case Qt::Key_Minus:
            return VK_SUBTRACT;
        case Qt::Key_Asterisk:
            return VK_MULTIPLY;
        case Qt::Key_Slash:
            return VK_DIVIDE;
        case Qt::Key_Period:
        case Qt::Key_Comma:
            return VK_DECIMAL;
        default:
            // Keypad keys not matched above, such as Enter, or Home and the arrows with Num Lock
            // off, go on to the general table and get the same codes as their main-keyboard twins.
            break;
        }
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own; here it is plain Tab, with Shift known from its
    // own key messages.
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    case Qt::Key_Pause:
        return VK_PAUSE;
    case Qt::Key_CapsLock:
        return VK_CAPITAL;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_NumLock:
        return VK_NUMLOCK;
    case Qt::Key_ScrollLock:
        return VK_SCROLL;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        return VK_OEM_PLUS;
    case Qt::Key_Comma:
        return VK_OEM_COMMA;
    case Qt::Key_Minus:
        return VK_OEM_MINUS;
    case Qt::Key_Period:
        return VK_OEM_PERIOD;
    case Qt::Key_Slash:
        return VK_OEM_2;
    case Qt::Key_Semicolon:
        return VK_OEM_1;
    default:
        return 0;
    }
}

// Without a parent the widget is a top-level window with no system frame, since the window layer
// draws the frame itself. The two attributes stop Qt from filling the background before paintEvent
// covers it, and mouse tracking brings move events even when no button is held.
WindowWidget::WindowWidget(HWND window, QWidget* parent)
    : QWidget(parent, parent ? Qt::Widget : Qt::Window | Qt::FramelessWindowHint), window_(window) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

void WindowWidget::paintEvent(QPaintEvent*) {
    WindowRecord* r = FindWindowRecord(window_);
    if (!r || r->image.Width() == 0 || r->image.Height() == 0) return;
    // The QImage wraps the record's pixels without copying them, at four bytes a pixel and no
    // padding between rows, so the record's image must stay in place until drawImage is done.
    const QImage image(reinterpret_cast<const uchar*>(r->image.Data()), r->image.Width(), r->image.Height(),
                       r->image.Width() * 4, QImage::Format_RGB32);
    QPainter painter(this);
    painter.drawImage(0, 0, image);
}

// Fractions are cut off before the origin is added: an origin of 100, 50 and a local point of
// 10.7, 4.2 give 110, 54.
POINT WindowWidget::ScreenPoint(QPointF local) const {
    WindowRecord* r = FindWindowRecord(window_);
    const POINT origin = r ? WindowScreenOrigin(*r) : POINT{};
    return {origin.x + int(local.x()), origin.y + int(local.y())};
}

void WindowWidget::PostMouse(QMouseEvent* event, UINT message) {
    const POINT p = ScreenPoint(event->position());
    // The cursor position is updated before the message is queued. Key events carry no position of
    // their own and read it with GetCursorPos.
    SetCursorPosition(p);
    PostInput(message, MouseFlags(event->buttons(), event->modifiers()), 0, p);
}

void WindowWidget::mousePressEvent(QMouseEvent* event) {
    PostMouse(event, ButtonMessage(event->button(), true));
}

void WindowWidget::mouseReleaseEvent(QMouseEvent* event) {
    PostMouse(event, ButtonMessage(event->button(), false));
}

// Double clicks are the window system's to recognise, for classes that ask for them.
void WindowWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt delivers this event in place of the second press, so passing it on gives the second click
    // a button-down message to match its release.
    mousePressEvent(event);
}

void WindowWidget::mouseMoveEvent(QMouseEvent* event) {
    PostMouse(event, WM_MOUSEMOVE);
}

void WindowWidget::wheelEvent(QWheelEvent* event) {
    const POINT p = ScreenPoint(event->position());
    const int delta = event->angleDelta().y();
    // The delta goes in the high word and the key flags in the low one. The 16-bit cast keeps a
    // negative delta from spreading above its word: -120 becomes 0xFF88, and with Control held the
    // result is 0xFF880008.
    const WPARAM flags = MouseFlags(event->buttons(), event->modifiers()) | WPARAM(std::uint16_t(delta))
                                                                                << 16;
    PostInput(WM_MOUSEWHEEL, flags, MAKELPARAM(p.x, p.y), p);
}

void WindowWidget::keyPressEvent(QKeyEvent* event) {
    // Qt hands a key that a control ignores up to its parent widgets, so without this check a
    // forwarded key could be queued a second time.
    if (IsForwardingKeyToQtControl()) return;
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    const int vk = VirtualKeyOf(event->key(), keypad);
    // Alt itself is a system key whether or not the event counts it among the held modifiers.
    const bool alt = (event->modifiers() & Qt::AltModifier) || vk == VK_MENU;
    POINT cursor;
    GetCursorPos(&cursor);
    if (vk)
        PostInput(alt ? WM_SYSKEYDOWN : WM_KEYDOWN, WPARAM(vk),
                  KeyData(int(event->nativeScanCode()), false, event->isAutoRepeat()), cursor);
    // The character follows its key at once, so nothing can come between them.
    const QString text = event->text();
    if (!text.isEmpty()) {
        // Converting to UCS-4 first makes a character outside the basic plane, two units in a
        // QString, one code point. The character is posted even when the key had no virtual key
        // code.
        const char32_t c = text.toUcs4().value(0);
        PostInput(alt ? WM_SYSCHAR : WM_CHAR, WPARAM(c), KeyData(int(event->nativeScanCode()), false, false),
                  cursor);
    }
}

void WindowWidget::keyReleaseEvent(QKeyEvent* event) {
    const int vk = VirtualKeyOf(event->key(), event->modifiers() & Qt::KeypadModifier);
    if (!vk) return;
    POINT cursor;
    GetCursorPos(&cursor);
    // Alt's own release may come with Alt already missing from the modifiers, so the key code is
    // tested too.
    const bool alt = (event->modifiers() & Qt::AltModifier) || vk == VK_MENU;
    PostInput(alt ? WM_SYSKEYUP : WM_KEYUP, WPARAM(vk), KeyData(int(event->nativeScanCode()), true, false),
              cursor);
}

void WindowWidget::closeEvent(QCloseEvent* event) {
    // Accepting the event would let Qt hide the widget at once. Instead a top-level window gets
    // SC_CLOSE through its message queue, and its handler runs from the message loop rather than
    // inside this event; a child widget just refuses.
    event->ignore();
    if (!parentWidget()) PostMessage(window_, WM_SYSCOMMAND, SC_CLOSE, 0);
}

} // namespace vq
