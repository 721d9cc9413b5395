/*
 * Runs the application object inside the test process and works it as a user would, with mouse and
 * key input passed through the offscreen harness. A menu or dialog may hold its caller in a modal
 * loop, so the steps that answer it are queued first with WhileIdle and run one by one from a Qt
 * timer inside that loop. Time comes from two clocks that the Advance and Run methods move a
 * second at a time, with short real sleeps where another thread must answer. The usual order is
 * construction, WhileIdle for dialogs met at startup, Start, the driving calls, then Close.
 */
#include "tests/app/InProcessDesktop.h"

#include "platform/classlib/ListCtrl.h"
#include "platform/classlib/Wnd.h"
#include "platform/gui/Menu.h"
#include "platform/gui/ModalLoops.h"
#include "platform/gui/OffscreenHarness.h"
#include "platform/gui/WindowRecord.h"
#include "shell/CMainFrame.h"
#include "shell/COstrelixApp.h"
#include "tests/support/LocalTicks.h"

#include <QImage>
#include <cctype>
#include <chrono>
#include <gtest/gtest.h>
#include <ctime>
#include <filesystem>
#include <memory>
#include <thread>

namespace vq::test {

namespace {

// How long a step waits for the monitor thread, in real time, before it gives up: a sanitized
// build on a busy machine can take tens of seconds to start it.
constexpr auto kMonitorPatience = std::chrono::seconds(60);

// Looks the item up by position and keeps the ampersand of its mnemonic, so callers compare with
// texts such as "&Tool". A failed lookup gives an empty string.
std::string MenuText(HMENU menu, int position) {
    char text[256] = {};
    MENUITEMINFO info;
    info.fMask = MIIM_TYPE;
    info.dwTypeData = text;
    info.cch = sizeof text;
    return GetMenuItemInfo(menu, UINT(position), TRUE, &info) ? std::string(text) : std::string();
}

int FindItem(HMENU menu, const std::string& text) {
    for (int position = 0; position < GetMenuItemCount(menu); ++position)
        if (MenuText(menu, position) == text) return position;
    return -1;
}

POINT Centre(const RECT& r) {
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Meant for letters: 'T' is lowered to 't', which lies 19 after 'a', and Qt::Key_A + 19 is
// Qt::Key_T.
int QtKeyOf(char mnemonic) {
    return Qt::Key_A + (std::tolower(static_cast<unsigned char>(mnemonic)) - 'a');
}

// The letter after the first ampersand, 'T' for "&Tool"; 0 when there is no ampersand or nothing
// follows it.
char MnemonicOf(const std::string& text) {
    const std::size_t amp = text.find('&');
    return amp == std::string::npos || amp + 1 >= text.size() ? 0 : text[amp + 1];
}

// Alt goes down before the letter and comes up after it, so that the letter's press and release
// both carry the modifier.
void Stroke(char letter, bool alt) {
    const std::string text(1, char(std::tolower(static_cast<unsigned char>(letter))));
    const Qt::KeyboardModifiers held = alt ? Qt::AltModifier : Qt::NoModifier;
    if (alt) OffscreenHarness::Key(Qt::Key_Alt, Qt::AltModifier, "", true);
    OffscreenHarness::Key(QtKeyOf(letter), held, QString::fromStdString(text), true);
    OffscreenHarness::Key(QtKeyOf(letter), held, "", false);
    if (alt) OffscreenHarness::Key(Qt::Key_Alt, Qt::NoModifier, "", false);
}

} // namespace

InProcessDesktop::InProcessDesktop(DesktopFolders& folders) : m_Folders(folders) {
    // A fixed start keeps results that depend on the date or hour the same from run to run.
    m_WallClock.Set(LocalTicks(2026, 3, 2, 9, 0, 0));
    SetMonotonicClock(&m_TimerClock);
    m_Folders.Enter();
    // Steps run from Qt's loop, which the program's loops enter only when nothing is queued.
    m_StepTimer.setInterval(0);
    QObject::connect(&m_StepTimer, &QTimer::timeout, [this] { RunStep(); });
}

InProcessDesktop::~InProcessDesktop() {
    // A test that stopped half way leaves no dialog of the close waiting for a user.
    if (IsRunning()) {
        EndModalLoops({});
        Close();
        ResetModalLoopEnding();
    }
    // The application is destroyed and its left-over events run while the test clock is still
    // installed. The clock is a member of this object, so the global pointer to it must be
    // withdrawn before the members go.
    m_App.reset();
    OffscreenHarness::RunUntilIdle();
    SetMonotonicClock(nullptr);
}

// Replaces the earlier list, including steps not yet run. An empty list does not start the timer;
// if it is already running, the next RunStep finds nothing left and stops it.
void InProcessDesktop::WhileIdle(std::vector<Step> steps) {
    m_Steps = std::move(steps);
    m_Next = 0;
    if (!m_Steps.empty()) m_StepTimer.start();
}

// Each timeout tries one step. A step that returns false stays current and is tried again at the
// next timeout, which is how steps wait for a window to appear.
void InProcessDesktop::RunStep() {
    if (m_Next < m_Steps.size() && m_Steps[m_Next]()) ++m_Next;
    // After a failed assertion no later step closes the dialogs the steps drive: they are ended
    // here, so that the test stops with its failure instead of waiting for ever.
    if (::testing::Test::HasFatalFailure()) {
        // Moving past the end drops the remaining steps, and the check below then stops the timer.
        m_Next = m_Steps.size();
        EndModalLoops(ResetModalLoopEnding);
    }
    if (m_Next >= m_Steps.size()) m_StepTimer.stop();
}

// The patience is counted from the step's first call, not from its creation, as earlier steps may
// take long. The start time sits behind a shared pointer so that copies of the step share it.
InProcessDesktop::Step InProcessDesktop::UntilMonitorRuns(InProcessDesktop& desktop) {
    auto since = std::make_shared<std::chrono::steady_clock::time_point>();
    return [&desktop, since] {
        if (*since == std::chrono::steady_clock::time_point{}) *since = std::chrono::steady_clock::now();
        if (desktop.App().GetMonitorState() == 1) return true;
        if (std::chrono::steady_clock::now() - *since > kMonitorPatience) {
            ADD_FAILURE() << "the monitor did not start";
            // Returning true after the failure lets the list go on, where false would repeat the
            // step and its failure at each timeout.
            return true;
        }
        // The monitor thread's reply is on its way: a little real time lets it come.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return false;
    };
}

// With tries at 3, two failed calls return false and the third records the failure and returns
// true. ADD_FAILURE is not fatal, so RunStep would not end the open dialogs by itself; that is
// done here.
InProcessDesktop::Step InProcessDesktop::Bounded(Step step, int tries) {
    auto left = std::make_shared<int>(tries);
    return [step = std::move(step), left] {
        if (step()) return true;
        if (--*left > 0) return false;
        ADD_FAILURE() << "a step waited for a window that did not come";
        EndModalLoops({});
        return true;
    };
}

// The dialog is looked up anew on each try, so the step can be queued before the dialog exists. It
// waits without limit unless wrapped in Bounded.
InProcessDesktop::Step InProcessDesktop::Press(UINT controlId, const std::string& dialogTitle) {
    return [controlId, dialogTitle] {
        const HWND dialog = FindWindowByTitle(dialogTitle);
        const HWND button = dialog ? GetDlgItem(dialog, int(controlId)) : 0;
        if (!button) return false;
        RECT r;
        GetClientRect(button, &r);
        Click(button, Centre(r));
        return true;
    };
}

InProcessDesktop::Step InProcessDesktop::ChoosePopupItem(HWND owner, HMENU popup, UINT command) {
    return [owner, popup, command] {
        int chosen = -1;
        for (int index = 0; index < GetMenuItemCount(popup); ++index)
            if (GetMenuItemID(popup, index) == command) chosen = index;
        RECT item;
        // No rectangle means the popup is not on screen yet, so the step is tried again.
        if (chosen < 0 || !GetMenuItemRect(owner, popup, UINT(chosen), &item)) return false;
        POINT at{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
        const HWND shown = WindowFromPoint(at);
        ScreenToClient(shown, &at);
        // Posted, not sent, so that the step returns first and the popup's own loop then picks up
        // the click. The position must be in client coordinates of the window found under the
        // point.
        PostMessage(shown, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        PostMessage(shown, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
        return true;
    };
}

// Startup may open dialogs inside InitInstance, so their steps must be queued before this call. A
// test may hand in its own application object; with none, a plain one is made. The result is that
// of InitInstance.
bool InProcessDesktop::Start(const DesktopOptions& options, std::unique_ptr<COstrelixApp> app) {
    m_App = app ? std::move(app) : std::make_unique<COstrelixApp>();
    // The template the program would find beside itself.
    m_App->SetProgramFolder(std::filesystem::path(ConfigTemplate()).parent_path().string());
    m_App->SetDesktopOptions(options);
    m_Closed = false;
    const bool started = m_App->InitInstance() != FALSE;
    Idle();
    return started;
}

// Needs an application that has been started and still has its main frame; neither is checked
// here.
CMainFrame& InProcessDesktop::Frame() {
    return *m_App->GetMainFrame();
}

bool InProcessDesktop::IsRunning() const {
    return m_App && !m_Closed && m_App->m_pMainWnd;
}

void InProcessDesktop::Idle() {
    OffscreenHarness::RunUntilIdle();
    // As the program's loop does with nothing queued: the delayed layout and the command states.
    for (int count = 0; m_App && m_App->m_pMainWnd && m_App->OnIdle(count); ++count) {
    }
    // Idle work can itself cause paints and other events, which are run before the caller looks at
    // the windows.
    OffscreenHarness::RunUntilIdle();
}

// Handles what is queued and returns without waiting. The limit of 10000 rounds keeps messages
// that post new ones from holding the test for ever.
void InProcessDesktop::PumpInput() {
    for (int count = 0; count < 10000 && m_App; ++count) {
        OffscreenHarness::RunUntilIdle(0);
        MSG msg;
        if (!PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) break;
        if (msg.message == WM_QUIT) {
            // Taking WM_QUIT off the queue would hide it from the loop meant to end on it, so it
            // is put back with its exit code.
            PostQuitMessage(int(msg.wParam));
            break;
        }
        if (m_App->PreTranslateMessage(&msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

// Goes second by second with idle work between, so that 5 seconds give the program five chances to
// act on its timers instead of one jump. No real time is spent, so other threads may not have
// answered yet.
void InProcessDesktop::AdvanceSeconds(int seconds) {
    for (int second = 0; second < seconds; ++second) {
        m_TimerClock.AdvanceMilliseconds(1'000);
        m_WallClock.Advance(std::int64_t(TicksPerSecond));
        Idle();
    }
}

// Adds about 2 ms of real time to each simulated second and then handles the messages that
// arrived, which lets worker threads take part.
void InProcessDesktop::RunSeconds(int seconds) {
    for (int second = 0; second < seconds; ++second) {
        AdvanceSeconds(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        PumpInput();
    }
}

// If the condition already holds, no time passes. Otherwise each simulated second allows up to
// answerTime of real waiting, so 10 seconds at 50 ms wait about half a second at most. The
// condition is called many times and once more for the result, so it must bear repetition.
bool InProcessDesktop::RunSecondsUntil(int seconds, const Step& done, std::chrono::milliseconds answerTime) {
    for (int second = 0; second < seconds && !done(); ++second) {
        AdvanceSeconds(1);
        const auto until = std::chrono::steady_clock::now() + answerTime;
        while (!done() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            PumpInput();
            Idle();
        }
    }
    return done();
}

// Gives the program's exit code, or -1 if it was never started or was closed before. The flag is
// set before the loop runs, so a second call made meanwhile does not close again.
int InProcessDesktop::Close() {
    if (!m_App || m_Closed) return -1;
    m_Closed = true;
    if (m_App->m_pMainWnd) {
        // Posted so that the close is handled inside Run, where queued steps can answer any dialog
        // it raises.
        m_App->m_pMainWnd->PostMessage(WM_CLOSE, 0, 0);
        return m_App->Run();
    }
    // The program closed itself while the test ran its messages; its loop's end is what is left.
    return m_App->ExitInstance();
}

namespace {

// Where a command stands in the main menu: the popup's place on the bar and the item's in the
// popup, with the texts the menu resource gives them (the live menu may be drawn by its owner).
struct MenuPlace {
    int popup = -1;
    int item = -1;
    std::string popupText;
    std::string itemText;
};

// Positions come from a fresh copy of the menu resource but callers apply them to the live menu,
// so both must keep the same order. If the popup or the command is not found, item stays -1.
MenuPlace FindCommand(const std::string& popupText, UINT command) {
    MenuPlace place;
    const HMENU pristine = LoadMenu(128);
    if (!pristine) return place;
    place.popup = FindItem(pristine, popupText);
    const HMENU items = place.popup >= 0 ? GetSubMenu(pristine, place.popup) : nullptr;
    for (int position = 0; items && position < GetMenuItemCount(items); ++position)
        if (GetMenuItemID(items, position) == command) {
            place.item = position;
            place.popupText = popupText;
            place.itemText = MenuText(items, position);
        }
    DestroyMenu(pristine);
    return place;
}

} // namespace

// Returns false before any input when the command is not in that popup. With keys, true means that
// the strokes were sent; with the mouse, that the item was clicked. The steps in `then` serve
// whatever the command opens.
bool InProcessDesktop::ChooseMenu(const std::string& popup, UINT command, bool byKeys, std::vector<Step> then) {
    const HWND frame = Frame().m_hWnd;
    const HMENU menu = Frame().GetCurrentMenu();
    const MenuPlace place = FindCommand(popup, command);
    if (place.item < 0 || !menu) return false;
    const HMENU items = GetSubMenu(menu, place.popup);
    if (byKeys) {
        // Queued before the strokes, because the command may enter a dialog's loop before
        // PumpInput returns.
        if (!then.empty()) WhileIdle(std::move(then));
        Stroke(MnemonicOf(place.popupText), true);
        Stroke(MnemonicOf(place.itemText), false);
        PumpInput();
        Idle();
        return true;
    }
    RECT onBar;
    if (!MenuButtonRect(place.popup, &onBar)) return false;
    bool clicked = false;
    std::vector<Step> steps{[&clicked, frame, items, place] {
        RECT inPopup;
        if (!GetMenuItemRect(frame, items, UINT(place.item), &inPopup)) return false;
        // The popup's window takes the click inside the menu's loop, as its own input.
        const POINT at = Centre(inPopup);
        const HWND popupWindow = WindowFromPoint(at);
        POINT local = at;
        ScreenToClient(popupWindow, &local);
        PostMessage(popupWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(local.x, local.y));
        PostMessage(popupWindow, WM_LBUTTONUP, 0, MAKELPARAM(local.x, local.y));
        clicked = true;
        return true;
    }};
    steps.insert(steps.end(), then.begin(), then.end());
    // The steps must be waiting before the press on the bar, as the opened popup runs its own loop
    // and the first step clicks the item from within it.
    WhileIdle(std::move(steps));
    OffscreenHarness::MousePress(Centre(onBar));
    OffscreenHarness::MouseRelease(Centre(onBar));
    Idle();
    return clicked;
}

// A button's index on the bar need not equal its popup's place in the menu, so buttons are matched
// by their stored menu index. `screen` is written only on success.
bool InProcessDesktop::MenuButtonRect(int popup, RECT* screen) {
    TkMDIMenuBar& bar = Frame().GetMenuBarWindow();
    for (int index = 0; bar.m_hWnd && index < bar.GetButtonCount(); ++index) {
        const auto* button = dynamic_cast<const TkTBMenuBtn*>(bar.GetButtonAt(index));
        if (!button || button->m_nKind != TKBK_MENU || button->m_nMenuIndex != popup ||
            (button->GetStyleWord() & TKBS_HIDDEN))
            continue;
        const RECT r = bar.GetButtonRect(index);
        POINT topLeft{r.left, r.top}, bottomRight{r.right, r.bottom};
        ClientToScreen(bar.m_hWnd, &topLeft);
        ClientToScreen(bar.m_hWnd, &bottomRight);
        *screen = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
        return true;
    }
    return false;
}

// UINT(-1) stands for a missing popup or command, the value GetMenuState also uses for an item it
// cannot find.
UINT InProcessDesktop::MenuItemState(const std::string& popup, UINT command) {
    const HWND frame = Frame().m_hWnd;
    const MenuPlace place = FindCommand(popup, command);
    const HMENU items = place.item >= 0 ? GetSubMenu(Frame().GetCurrentMenu(), place.popup) : nullptr;
    if (!items) return UINT(-1);
    // The frame brings the popup's items up to date as it opens.
    ::vq::SendMessage(frame, WM_INITMENUPOPUP, WPARAM(items), LPARAM(place.popup));
    return GetMenuState(items, command, MF_BYCOMMAND);
}

// The first visible top-level window whose title matches exactly. At most 255 characters are read,
// so a longer title cannot match.
HWND InProcessDesktop::FindWindowByTitle(const std::string& title) {
    for (HWND window : TopLevelWindows()) {
        char text[256] = {};
        GetWindowText(window, text, sizeof text);
        if (title == text && IsWindowVisible(window)) return window;
    }
    return 0;
}

void InProcessDesktop::Click(HWND window, POINT client) {
    ClientToScreen(window, &client);
    OffscreenHarness::MousePress(client);
    OffscreenHarness::MouseRelease(client);
}

bool InProcessDesktop::Screenshot(HWND window, const std::string& name) {
    OffscreenHarness::RunUntilIdle();
    return OffscreenHarness::SaveScreenshot(window, TestOutputFile(name));
}

// Direct children of the active sheet in Z order, topmost first; empty when no sheet is active.
std::vector<HWND> InProcessDesktop::ActiveSheetWindows() {
    std::vector<HWND> windows;
    if (CMDIChildWnd* sheet = Frame().MDIGetActive())
        for (HWND child = GetWindow(sheet->m_hWnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            windows.push_back(child);
    return windows;
}

// Characters are sent one by one, so the text should be ASCII. 'A' goes as Qt::Key_A with Shift,
// '7' as its code 0x37; only capitals carry Shift.
void InProcessDesktop::Type(const std::string& text) {
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // Qt's keys of the other printable characters are their ASCII codes.
        const int key = std::isalpha(u) ? QtKeyOf(c) : int(u);
        const Qt::KeyboardModifiers held = std::isupper(u) ? Qt::ShiftModifier : Qt::NoModifier;
        OffscreenHarness::Key(key, held, QString(QChar(c)), true);
        OffscreenHarness::Key(key, held, "", false);
    }
}

std::string InProcessDesktop::ControlText(HWND dialog, UINT id) {
    const HWND control = GetDlgItem(dialog, int(id));
    if (!control) return {};
    // One more than the length leaves room for the terminating null; the resize then cuts the
    // string to what was copied.
    std::string text(std::size_t(GetWindowTextLength(control)) + 1, '\0');
    text.resize(std::size_t(GetWindowText(control, text.data(), int(text.size()))));
    return text;
}

// `area` is in client coordinates while the picture starts at the window's outer corner. With the
// window's left at 100 and its client area at 103, x = 5 is read from column 8.
int InProcessDesktop::DarkPixels(HWND window, const RECT& area) {
    RECT frame{};
    GetWindowRect(window, &frame);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    // One picture of the window for the whole area: a control that Qt paints makes its picture anew
    // for every pixel asked of it.
    const QImage seen = OffscreenHarness::Composite(window);
    int dark = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            const int column = origin.x - frame.left + x, line = origin.y - frame.top + y;
            if (!seen.valid(column, line)) continue;
            const QRgb pixel = seen.pixel(column, line);
            // All three channels must be below 0x60, so dark grey text counts but a pure blue or
            // red does not.
            dark += qRed(pixel) < 0x60 && qGreen(pixel) < 0x60 && qBlue(pixel) < 0x60;
        }
    return dark;
}

int InProcessDesktop::DarkPixelsOfRow(CListCtrl& list, int row) {
    RECT cells{};
    // LVIR_BOUNDS takes in the whole row, across its columns, in the client coordinates DarkPixels
    // expects.
    list.GetItemRect(row, &cells, LVIR_BOUNDS);
    return DarkPixels(list.m_hWnd, cells);
}

} // namespace vq::test
