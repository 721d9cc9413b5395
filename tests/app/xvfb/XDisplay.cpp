/*
 * Talks to an X server over xcb to find windows, read the screen, fake mouse and key input through
 * XTest, and exchange window manager messages with a program. Calls that send input or messages
 * end in Sync, so the server has handled them when they return. The waiting calls poll: they look
 * at least once, even with a limit of zero, and then again at short intervals until the limit
 * passes. A window can vanish between any two requests, so queries about a single window report
 * that as an empty result, while a failed query of the root throws.
 */
#include "tests/app/xvfb/XDisplay.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>
#include <stdexcept>
#include <thread>

namespace vq::test {
namespace {

constexpr std::chrono::milliseconds kSearchStep{50};
// In bytes; the property request counts in units of four bytes, hence the division by 4 there. A
// longer title is cut.
constexpr std::uint32_t kLongestTitle = 1024;

// Every xcb reply is a malloc'd block the caller frees.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, FreeReply>;

// Takes ownership of the reply. A failed request gives a null reply, which becomes an empty
// pointer for the caller to test.
template <typename Reply>
ReplyPtr<Reply> Take(Reply* reply) {
    return ReplyPtr<Reply>(reply);
}

// Empty when the window is gone, the property is missing or its items are not bytes; a missing
// property has format 0.
std::string PropertyText(xcb_connection_t* connection, XWindow window, xcb_atom_t property) {
    xcb_generic_error_t* error = nullptr;
    auto reply = Take(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, kLongestTitle / 4),
        &error));
    std::free(error);
    if (!reply || reply->format != 8) return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

// Viewable means that the window and all its ancestors are mapped. A window that no longer exists
// counts as not viewable.
bool Viewable(xcb_connection_t* connection, XWindow window) {
    xcb_generic_error_t* error = nullptr;
    auto reply =
        Take(xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), &error));
    std::free(error);
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

// Wanted "Probe" matches "Probe" and "Probe - file", but not "Probe 2".
bool TitleMatches(const std::string& title, const std::string& wanted) {
    return title == wanted || title.rfind(wanted + " - ", 0) == 0;
}

} // namespace

XDisplay::XDisplay(const std::string& display) {
    int screenNumber = 0;
    m_Connection = xcb_connect(display.c_str(), &screenNumber);
    // xcb_connect returns a connection object even on failure, and that must be released too. The
    // destructor does not run when the constructor throws, so each throw here is preceded by a
    // disconnect.
    if (xcb_connection_has_error(m_Connection)) {
        xcb_disconnect(m_Connection);
        throw std::runtime_error("cannot connect to display " + display);
    }
    const xcb_setup_t* setup = xcb_get_setup(m_Connection);
    // The display string can name a screen, as ":0.1" does; the iterator is moved on to that one.
    auto screens = xcb_setup_roots_iterator(setup);
    for (int skip = 0; skip < screenNumber && screens.rem > 0; ++skip) xcb_screen_next(&screens);
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(m_Connection, &xcb_test_id);
    // Grabs are read as 32-bit pixels in the machine's own order.
    const bool plainPixels = screens.data->root_depth == 24 && setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    if (screens.rem == 0 || xtest == nullptr || !xtest->present || !plainPixels) {
        xcb_disconnect(m_Connection);
        throw std::runtime_error("display " + display + " lacks XTest or 24-bit pixels");
    }
    m_Root = screens.data->root;
    m_Width = screens.data->width_in_pixels;
    m_Height = screens.data->height_in_pixels;
    // A program answers a ping by sending it back to the root window for the window manager, to
    // those that take the root's structure events (Qt's toolkit) or redirect its children (the
    // window manager's own mask, which no other client may take).
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_Connection, m_Root, XCB_CW_EVENT_MASK, &mask);
    Sync();
}

XDisplay::~XDisplay() { xcb_disconnect(m_Connection); }

ScreenArea XDisplay::Screen() const { return {0, 0, m_Width, m_Height}; }

// Creates the atom if the server does not know it yet. An atom keeps its number for as long as the
// server runs, so one round trip per name is enough.
std::uint32_t XDisplay::Atom(const char* name) {
    const auto known = m_Atoms.find(name);
    if (known != m_Atoms.end()) return known->second;
    auto reply = Take(xcb_intern_atom_reply(
        m_Connection, xcb_intern_atom(m_Connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    if (!reply) throw std::runtime_error(std::string("cannot intern ") + name);
    m_Atoms.emplace(name, reply->atom);
    return reply->atom;
}

// The UTF-8 title that newer toolkits set comes first; the older WM_NAME is read only when that
// one is empty.
std::string XDisplay::Title(XWindow window) {
    std::string title = PropertyText(m_Connection, window, Atom("_NET_WM_NAME"));
    return title.empty() ? PropertyText(m_Connection, window, XCB_ATOM_WM_NAME) : title;
}

// Looks at the direct children of the root only, and returns the first viewable one whose title
// matches. Windows that are not mapped yet are passed over until they show.
std::optional<XWindow> XDisplay::WaitForWindow(const std::string& title, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        auto tree = Take(xcb_query_tree_reply(m_Connection, xcb_query_tree(m_Connection, m_Root), nullptr));
        if (!tree) throw std::runtime_error("the display went away");
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
            if (Viewable(m_Connection, children[i]) && TitleMatches(Title(children[i]), title)) return children[i];
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(kSearchStep);
    }
}

std::vector<XWindow> XDisplay::ShownWindows() {
    auto tree = Take(xcb_query_tree_reply(m_Connection, xcb_query_tree(m_Connection, m_Root), nullptr));
    if (!tree) throw std::runtime_error("the display went away");
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    std::vector<XWindow> shown;
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
        if (Viewable(m_Connection, children[i])) shown.push_back(children[i]);
    return shown;
}

// The geometry's own position is relative to the parent window, so the window's corner is
// translated to root coordinates instead. Both replies are needed, and the window may go between
// the two.
std::optional<ScreenArea> XDisplay::Area(XWindow window) {
    xcb_generic_error_t* error = nullptr;
    auto geometry = Take(xcb_get_geometry_reply(m_Connection, xcb_get_geometry(m_Connection, window), &error));
    std::free(error);
    error = nullptr;
    auto origin = Take(xcb_translate_coordinates_reply(
        m_Connection, xcb_translate_coordinates(m_Connection, window, m_Root, 0, 0), &error));
    std::free(error);
    if (!geometry || !origin) return std::nullopt;
    return ScreenArea{origin->dst_x, origin->dst_y, geometry->width, geometry->height};
}

std::optional<ScreenArea> XDisplay::WaitForAreaUnderPointer(const std::function<bool(const ScreenArea&)>& wanted,
                                                           std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        auto pointer = Take(xcb_query_pointer_reply(m_Connection, xcb_query_pointer(m_Connection, m_Root), nullptr));
        if (!pointer) throw std::runtime_error("the display went away");
        // The child is the top-level window under the pointer, or none over the bare root. This
        // finds windows without a usable title, such as menus.
        if (pointer->child != XCB_NONE)
            if (const auto area = Area(pointer->child); area && wanted(*area)) return area;
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(kSearchStep);
    }
}

bool XDisplay::Shown(XWindow window) {
    return Viewable(m_Connection, window);
}

QImage XDisplay::Grab(const ScreenArea& wanted) {
    // The server refuses an area that reaches beyond the screen, so it is clipped first: x -10
    // with width 100 becomes left 0 with width 90. The image is then smaller than asked for, and
    // its origin is the clipped corner. An area wholly outside gives a null image.
    const int left = std::max(wanted.x, 0);
    const int top = std::max(wanted.y, 0);
    const int width = std::min(wanted.x + wanted.width, m_Width) - left;
    const int height = std::min(wanted.y + wanted.height, m_Height) - top;
    if (width <= 0 || height <= 0) return {};
    auto reply = Take(xcb_get_image_reply(
        m_Connection,
        xcb_get_image(m_Connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_Root, static_cast<std::int16_t>(left),
                      static_cast<std::int16_t>(top), static_cast<std::uint16_t>(width),
                      static_cast<std::uint16_t>(height), ~0U),
        nullptr));
    // Each pixel takes four bytes, as the constructor's check of depth and byte order implies; a
    // reply of any other length is refused before it is copied.
    const auto rowBytes = static_cast<std::size_t>(width) * 4;
    if (!reply || static_cast<std::size_t>(xcb_get_image_data_length(reply.get())) != rowBytes * height)
        throw std::runtime_error("the screen could not be read");
    QImage image(width, height, QImage::Format_RGB32);
    const std::uint8_t* pixels = xcb_get_image_data(reply.get());
    for (int row = 0; row < height; ++row) std::memcpy(image.scanLine(row), pixels + rowBytes * row, rowBytes);
    return image;
}

// Returns the last image also when the limit passes without a match, so the caller must test the
// image itself.
QImage XDisplay::GrabUntil(const ScreenArea& area, const std::function<bool(const QImage&)>& shown,
                          std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        QImage image = Grab(area);
        if (shown(image) || std::chrono::steady_clock::now() >= deadline) return image;
        std::this_thread::sleep_for(kSearchStep);
    }
}

void XDisplay::MovePointer(int x, int y) {
    // A detail of 0 makes the coordinates absolute on the root window rather than relative to the
    // pointer.
    xcb_test_fake_input(m_Connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_Root, static_cast<std::int16_t>(x),
                        static_cast<std::int16_t>(y), 0);
    Sync();
}

// Acts wherever the pointer is, so move it first. A press holds the button until the matching
// release is sent.
void XDisplay::Button(int button, bool press) {
    xcb_test_fake_input(m_Connection, press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, static_cast<std::uint8_t>(button),
                        XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    Sync();
}

// Sends only the key that carries the keysym and adds no modifier. A capital letter finds the same
// key as its small one, and comes out as a capital only while the caller holds Shift.
void XDisplay::Key(std::uint32_t keysym, bool press) {
    xcb_test_fake_input(m_Connection, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, KeyCode(keysym), XCB_CURRENT_TIME,
                        XCB_NONE, 0, 0, 0);
    Sync();
}

void XDisplay::Focus(XWindow window) {
    xcb_set_input_focus(m_Connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    Sync();
}

// Reads the keyboard map once, on the first call; a layout changed later is not noticed. A keysym
// that no key carries throws before any event is sent.
std::uint8_t XDisplay::KeyCode(std::uint32_t keysym) {
    if (m_KeyCodes.empty()) {
        const xcb_setup_t* setup = xcb_get_setup(m_Connection);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        auto map = Take(xcb_get_keyboard_mapping_reply(
            m_Connection,
            xcb_get_keyboard_mapping(m_Connection, setup->min_keycode, static_cast<std::uint8_t>(count)), nullptr));
        if (!map) throw std::runtime_error("the keyboard map could not be read");
        // The table holds one row of keysyms per keycode. With a lowest code of 8 and 7 columns,
        // code 38 starts at index (38 - 8) * 7 = 210. Both loops below run downwards and later
        // writes replace earlier ones, so the lowest column wins, and within it the lowest code.
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
        const int perCode = map->keysyms_per_keycode;
        // The unshifted column first: a test types Shift itself when it means it.
        for (int column = perCode - 1; column >= 0; --column)
            for (int code = count - 1; code >= 0; --code)
                if (syms[code * perCode + column] != XCB_NO_SYMBOL)
                    m_KeyCodes[syms[code * perCode + column]] = static_cast<std::uint8_t>(setup->min_keycode + code);
    }
    const auto found = m_KeyCodes.find(keysym);
    if (found == m_KeyCodes.end()) throw std::runtime_error("no key gives keysym " + std::to_string(keysym));
    return found->second;
}

// Sends the message a window manager would send. The window in the third item is what a ping needs
// to name its target, since the answer comes back addressed to the root.
void XDisplay::SendProtocolMessage(XWindow window, std::uint32_t protocol, std::uint32_t stamp) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = Atom("WM_PROTOCOLS");
    message.data.data32[0] = protocol;
    message.data.data32[1] = stamp;
    message.data.data32[2] = window;
    // No event mask: a client message goes to the client that made the window.
    xcb_send_event(m_Connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    Sync();
}

// Each ping has its own stamp, so a late answer to an earlier one that timed out is not taken for
// this one. Other events read on the way are dropped.
bool XDisplay::Ping(XWindow window, std::chrono::milliseconds limit) {
    const std::uint32_t protocols = Atom("WM_PROTOCOLS");
    const std::uint32_t ping = Atom("_NET_WM_PING");
    const std::uint32_t stamp = m_NextPing++;
    SendProtocolMessage(window, ping, stamp);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // The queue must be emptied before poll: the answer may already have been read from the
        // socket during Sync, and poll would then wait for data that has long arrived.
        while (auto event = Take(xcb_poll_for_event(m_Connection))) {
            // The top bit marks an event sent by another client, as the answer is, so it is masked
            // off before comparing.
            if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) continue;
            const auto* answer = reinterpret_cast<const xcb_client_message_event_t*>(event.get());
            if (answer->type == protocols && answer->data.data32[0] == ping && answer->data.data32[1] == stamp)
                return true;
        }
        if (xcb_connection_has_error(m_Connection)) return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd readable{xcb_get_file_descriptor(m_Connection), POLLIN, 0};
        // A signal only interrupts the wait; the loop then works out the time left anew, so the
        // limit still holds.
        if (::poll(&readable, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) return false;
    }
}

// Asks as a window manager's close button does and does not wait; the program decides whether and
// when to close.
void XDisplay::RequestClose(XWindow window) {
    SendProtocolMessage(window, Atom("WM_DELETE_WINDOW"), XCB_CURRENT_TIME);
}

// The server handles a connection's requests in order, so the reply to this harmless query proves
// that those before it are done. Waiting for it also flushes them out of xcb's buffer.
void XDisplay::Sync() {
    std::free(xcb_get_input_focus_reply(m_Connection, xcb_get_input_focus(m_Connection), nullptr));
}

} // namespace vq::test
