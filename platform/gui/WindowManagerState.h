#pragma once

// The window system of one thread, shared by the files of the window manager (creation, tree,
// frame, geometry, activation, input, messages, painting, default handling): its state and what
// one of those concerns asks of another. Nothing but those files includes this.

#include "platform/gui/WindowRecord.h"
#include "platform/thread/MessageQueue.h"

#include <QSocketNotifier>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vq::wm {

// Which thread owns each window, for posts from any thread.
struct Owners {
    std::shared_mutex mutex;
    std::unordered_map<HWND, ThreadId> threads;
};
inline Owners& WindowOwners() {
    static Owners owners;
    return owners;
}

// Reported on position changes that left the client area's size or place as it was; default
// handling tells the window of the others with WM_SIZE and WM_MOVE.
constexpr UINT kClientUnsized = 0x0800;
constexpr UINT kClientUnmoved = 0x1000;

// The window system of one thread: its windows, their order, capture, focus and input state.
struct Manager {
    std::unordered_map<std::string, std::unique_ptr<WindowClass>> classes;
    std::unordered_map<HWND, std::unique_ptr<WindowRecord>> windows;
    // Destroyed windows still inside a dispatch.
    std::vector<std::unique_ptr<WindowRecord>> dying;
    std::vector<HWND> topLevels;
    HWND capture = 0;
    HWND focus = 0;
    HWND active = 0;
    std::array<std::uint8_t, 256> keys{};
    struct Click {
        UINT message = 0;
        HWND window = 0;
        DWORD time = 0;
        POINT point;
    } lastClick;
    std::map<std::pair<HWND, std::uintptr_t>, TIMERPROC> timerProcs;
    DWORD messageTime = 0;
    // Where the pointer was for the message last taken from the queue.
    POINT messagePos;
    POINT cursor;
    HCURSOR shownCursor = nullptr;
    std::unique_ptr<QSocketNotifier> notifier;
    int loopDepth = 0;
    bool pumpScheduled = false;
    // When Qt last had a turn to read the window system's input, and whether input queued since
    // goes before the posted messages (see GetMessage).
    std::int64_t inputTurnNs = 0;
    bool inputFirst = false;
    bool resolverSet = false;
    bool keyThrownAway = false;
    // Alt went down with nothing pressed since: its release opens the menu bar.
    bool altAlone = false;

    ~Manager() {
        for (auto& [handle, record] : windows) {
            std::unique_lock lock(WindowOwners().mutex);
            WindowOwners().threads.erase(handle);
        }
    }
};

inline Manager& M() {
    thread_local Manager manager;
    return manager;
}

inline WindowRecord* Live(HWND window) {
    auto& m = M();
    auto it = m.windows.find(window);
    return it == m.windows.end() ? nullptr : it->second.get();
}

bool OnGuiThread();

// ---- Tree (WindowTree.cpp)
std::vector<HWND>& SiblingsOf(WindowRecord& record);
// Qt stacks later children on top; raise each from the bottom of our order upwards.
void RestackWidgets(const std::vector<HWND>& siblings);
bool IsWithin(HWND window, HWND ancestor);

// ---- Frame (WindowFrame.cpp)
// Client area of a window with the given styles, in window coordinates.
RECT ClientArea(DWORD style, DWORD exStyle, RECT window);
// A WM_NCPAINT's wParam: 1 for the whole frame, else a region in screen coordinates, which
// comes back in window coordinates.
std::optional<Region> NcPaintRegion(const WindowRecord& record, WPARAM wParam);
void DrawFrame(WindowRecord& record, const std::optional<Region>& clip);
// What lies at a point in window coordinates, as default handling answers WM_NCHITTEST.
int HitTestFrame(const WindowRecord& r, POINT w);
std::uintptr_t FrameCursor(int hit);
// A press on the frame becomes the system command that carries it out.
void StartFrameCommand(HWND window, int hit, LPARAM point);
void RunSystemCommand(HWND window, UINT command, LPARAM point);

// ---- Geometry (WindowGeometry.cpp)
WPARAM SizeKind(DWORD style);
void Recompute(WindowRecord& record);
void PlaceWidget(WindowRecord& record);
void SetVisible(WindowRecord& record, bool visible);

// ---- Activation (WindowActivation.cpp)
// The desktop's keyboard follows the layer's activation: a shown top-level window that becomes
// active asks the window system for the keyboard. Keys the desktop gives any of the program's
// windows reach the layer's focus; but when the window that held them goes, the desktop would
// hand them to whatever lies under the pointer, often not the program at all.
void GiveDesktopKeyboard(const WindowRecord& record);

// ---- Input (WindowInput.cpp)
void EnsureResolver();
// Fills the message from the queue entry; false when its pointer press was eaten on removal.
bool Complete(const QueueEntry& e, MSG* msg, bool removed);

// ---- Messages (WindowMessages.cpp)
void EnsureNotifier();
// Painting is not queued input, so a GUI thread asleep in Qt's loop is woken for it.
void SchedulePump();

} // namespace vq::wm
