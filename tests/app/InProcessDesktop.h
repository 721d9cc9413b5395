#pragma once

#include "platform/gui/Menu.h"
#include "platform/classlib/Wnd.h"
#include "platform/gui/WindowSystem.h"
#include "platform/thread/MonotonicClock.h"
#include "platform/time/Clock.h"
#include "runtime/EngineGlobals.h"
#include "shell/DesktopOptions.h"
#include "tests/app/DesktopDriverSupport.h"

#include <QTimer>
#include <cstdint>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vq {
class CListCtrl;
class CMainFrame;
class COstrelixApp;
} // namespace vq

namespace vq::test {

// The desktop program run in the test process on the offscreen platform: the desktop library's
// start-up with both clocks in the test's hand, input through the offscreen harness into the
// real message path, menu commands chosen as a user chooses them.
class InProcessDesktop {
public:
    // A step of what happens while a modal loop (the start-up dialog) waits; it runs each time the
    // program is idle until it answers that it is done, then the next one runs.
    using Step = std::function<bool()>;

    explicit InProcessDesktop(DesktopFolders& folders);
    ~InProcessDesktop();
    InProcessDesktop(const InProcessDesktop&) = delete;
    InProcessDesktop& operator=(const InProcessDesktop&) = delete;

    ManualClock& WallClock() { return m_WallClock; }
    ManualMonotonicClock& TimerClock() { return m_TimerClock; }

    // Runs the steps whenever the program is idle, from now on.
    void WhileIdle(std::vector<Step> steps);
    bool StepsDone() const { return m_Next >= m_Steps.size(); }
    // The monitor thread is waited for, in real time and bounded, before the steps go on.
    static Step UntilMonitorRuns(InProcessDesktop& desktop);
    static Step Press(UINT controlId, const std::string& dialogTitle);
    // Clicks the popup's item of that command once the popup, tracked for `owner`, shows.
    static Step ChoosePopupItem(HWND owner, HMENU popup, UINT command);
    // The step, which fails the test and ends every modal loop once it has run this often without
    // finishing: a window that never shows, or ends before the step sees it, cannot hang the test.
    static Step Bounded(Step step, int tries = 5000);

    // Start-up as the program's, with these options; answers what start-up answered. An
    // application of the test's own (a spy) may be given.
    bool Start(const DesktopOptions& options, std::unique_ptr<COstrelixApp> app = {});
    COstrelixApp& App() { return *m_App; }
    CMainFrame& Frame();
    bool IsRunning() const;
    // The view of that class among the active worksheet's windows, null when there is none.
    template <class View> View* ActiveView() {
        for (HWND child : ActiveSheetWindows())
            if (auto* view = dynamic_cast<View*>(CWnd::FromHandlePermanent(child))) return view;
        return nullptr;
    }

    // Seconds on both clocks, each running the timers and messages that fall due.
    void AdvanceSeconds(int seconds);
    // Seconds on both clocks, the monitor thread given a little real time after each for its answers.
    void RunSeconds(int seconds);
    // Seconds on both clocks until `done`, at most `seconds` of them; after each the monitor thread
    // is given real time for its answers, up to `answerTime`, and the program runs what they bring.
    // Answers whether `done` came.
    bool RunSecondsUntil(int seconds, const Step& done,
                         std::chrono::milliseconds answerTime = std::chrono::milliseconds(100));
    // Runs what is queued until nothing is left.
    void Idle();
    // Runs the queued input as the program's loop does: the windows see it before it is dispatched.
    void PumpInput();
    // The main window's close, then the loop to its end; answers the exit code.
    int Close();

    // Chooses a command of the main menu as a user does: the popup whose text is `popup` (as in
    // the menu, "&" included), then its item of that command, by mouse clicks or by Alt and the
    // mnemonics. The steps `then` run once the item is chosen, while its command runs.
    bool ChooseMenu(const std::string& popup, UINT command, bool byKeys, std::vector<Step> then = {});
    // The screen rectangle of the menu bar's button for the main menu's popup at that place.
    bool MenuButtonRect(int popup, RECT* screen);
    // The state of a main menu item after the menu's popup was opened (MF_ flags).
    UINT MenuItemState(const std::string& popup, UINT command);
    // A top-level window with that title, 0 when none.
    static HWND FindWindowByTitle(const std::string& title);
    // A left click at a point of the window's client area.
    static void Click(HWND window, POINT client);
    // The whole window as a PNG in the test-output folder.
    static bool Screenshot(HWND window, const std::string& name);
    // The text of a dialog's control.
    static std::string ControlText(HWND dialog, UINT id);
    // Printable ASCII text into the focus window, as typed.
    static void Type(const std::string& text);
    // Dark pixels inside a rectangle of the window's client area, as drawn text gives.
    static int DarkPixels(HWND window, const RECT& area);
    static int DarkPixelsOfRow(CListCtrl& list, int row);

private:
    void RunStep();
    std::vector<HWND> ActiveSheetWindows();

    DesktopFolders& m_Folders;
    ManualClock m_WallClock;
    ScopedClock m_InstalledWallClock{m_WallClock};
    ManualMonotonicClock m_TimerClock{1'000'000'000};
    // A fresh engine state for each run, gone after the application that used it.
    ScopedEngineGlobals m_Engine;
    std::unique_ptr<COstrelixApp> m_App;
    std::vector<Step> m_Steps;
    std::size_t m_Next = 0;
    QTimer m_StepTimer;
    bool m_Closed = false;
};

} // namespace vq::test
