#pragma once

#include <QImage>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace vq::test {

using XWindow = std::uint32_t;

struct ScreenArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The test's side of an X display, over libxcb: finds top-level windows by title, reads the
// screen, types and clicks through the XTest extension as a user's devices would, and speaks the
// desktop's two window protocols (the liveness ping and the close request) as a window manager does.
class XDisplay {
public:
    // Throws std::runtime_error when the display cannot be reached or lacks XTest.
    explicit XDisplay(const std::string& display);
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;
    ~XDisplay();

    ScreenArea Screen() const;

    // The viewable top-level window titled `title`, or titled `title` + " - " and a document's
    // name, waiting up to `limit`; none when no such window came.
    std::optional<XWindow> WaitForWindow(const std::string& title, std::chrono::milliseconds limit);
    // The viewable top-level windows, bottom to top: what a user sees of the programs.
    std::vector<XWindow> ShownWindows();
    // Where the window lies on the screen; none once it is gone.
    std::optional<ScreenArea> Area(XWindow window);
    // Where the top-level window under the pointer lies, waiting up to `limit` for one that `wanted`
    // takes: a popup that the program maps some time after the click that opens it.
    std::optional<ScreenArea> WaitForAreaUnderPointer(const std::function<bool(const ScreenArea&)>& wanted,
                                                      std::chrono::milliseconds limit);
    // Whether the window is shown: a window unmapped or gone is not.
    bool Shown(XWindow window);
    // The window's title, from _NET_WM_NAME, else WM_NAME.
    std::string Title(XWindow window);

    QImage Grab(const ScreenArea& area);
    QImage GrabScreen() { return Grab(Screen()); }
    // Grabs `area` until `shown` holds for the picture or `limit` has passed, and answers the last
    // picture: a program paints a window some time after it maps it and after it answers a ping.
    QImage GrabUntil(const ScreenArea& area, const std::function<bool(const QImage&)>& shown,
                     std::chrono::milliseconds limit);

    // Input. Each call waits until the server has taken the input in.
    void MovePointer(int x, int y);
    void Button(int button, bool press);
    // `keysym` as X names keys (lower-case letters, XK_Escape...). Throws when no key gives it.
    void Key(std::uint32_t keysym, bool press);
    void Focus(XWindow window);

    // Whether the window's program answers _NET_WM_PING within `limit`: its main loop runs.
    bool Ping(XWindow window, std::chrono::milliseconds limit);
    // WM_DELETE_WINDOW, what the desktop sends when the user closes the window.
    void RequestClose(XWindow window);

private:
    std::uint32_t Atom(const char* name);
    std::uint8_t KeyCode(std::uint32_t keysym);
    void SendProtocolMessage(XWindow window, std::uint32_t protocol, std::uint32_t stamp);
    void Sync();

    xcb_connection_t* m_Connection = nullptr;
    XWindow m_Root = 0;
    int m_Width = 0;
    int m_Height = 0;
    std::uint32_t m_NextPing = 1;
    std::map<std::string, std::uint32_t> m_Atoms;
    std::map<std::uint32_t, std::uint8_t> m_KeyCodes;
};

} // namespace vq::test
