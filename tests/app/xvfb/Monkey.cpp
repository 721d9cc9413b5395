/*
 * Drives a program with seeded random input until the event count or the time is used up, and
 * returns the first failure as text. Run starts the program and plays batches at its window; an
 * empty string from a step means go on, and a filled one ends the run. StartProgram must have set
 * m_Program and m_Window before a batch is played, and it replaces both when the program has
 * exited with status 0 and is started again. The event count, the random sequence and the recent
 * lines carry on across such restarts, so a failure can show what was played before the last
 * start.
 */
#include "tests/app/xvfb/Monkey.h"

#include <array>
#include <cstdio>
#include <csignal>
#include <sstream>
#include <thread>
#include <utility>

namespace vq::test {
namespace {

// Counts lines rather than input events: starts, clean ends and the final SIGTERM are remembered
// too and take places among them.
constexpr std::size_t kRecentEvents = 50;
constexpr int kDragSteps = 4;
constexpr std::size_t kLogTail = 3000;
// A sanitizer's report with its stacks, from its first line.
constexpr std::size_t kReportLength = 16000;

struct KeyName {
    std::uint32_t keysym;
    const char* name;
};

// The keys a dialog or a menu reacts to most; the monkey presses them more often than the rest.
constexpr std::array<KeyName, 6> kNavigationKeys = {{
    {0xFF1B, "Escape"}, {0xFF0D, "Return"}, {0xFF51, "Left"}, {0xFF52, "Up"}, {0xFF53, "Right"}, {0xFF54, "Down"},
}};
constexpr std::array<KeyName, 21> kOtherKeys = {{
    {0x20, "space"}, {0xFF09, "Tab"}, {0xFF08, "BackSpace"}, {0xFFFF, "Delete"}, {0xFF63, "Insert"},
    {0xFF50, "Home"}, {0xFF57, "End"}, {0xFF55, "Prior"}, {0xFF56, "Next"}, {0xFFBE, "F1"}, {0xFFBF, "F2"},
    {0xFFC0, "F3"}, {0xFFC1, "F4"}, {0xFFC2, "F5"}, {0xFFC3, "F6"}, {0xFFC4, "F7"}, {0xFFC5, "F8"},
    {0xFFC6, "F9"}, {0xFFC7, "F10"}, {0xFFC8, "F11"}, {0xFFC9, "F12"},
}};
// Lower-case letters and digits only: each character's code is also its keysym, which KeyText
// relies on to print it.
constexpr char kCharacters[] = "abcdefghijklmnopqrstuvwxyz0123456789";

// Play presses these in this order and releases them in reverse, so held modifiers nest as they
// would under a user's fingers.
constexpr std::array<std::pair<unsigned, std::uint32_t>, 3> kModifierKeys = {{
    {MonkeyEvent::kControl, 0xFFE3}, {MonkeyEvent::kAlt, 0xFFE9}, {MonkeyEvent::kShift, 0xFFE1},
}};

// In bytes. Reading goes on past it, but nothing more is kept.
constexpr std::size_t kStacksLimit = 24000;

// The stacks of a program that no longer answers, the GUI thread's first and whole, from gdb where
// the machine has it: a hang seen once under load is rarely seen again on demand.
std::string ThreadStacks(pid_t pid) {
    const std::string command =
        "gdb -nx -batch -p " + std::to_string(pid) + " -ex 'thread apply 1 bt 60' -ex 'thread apply all bt 12' 2>/dev/null";
    FILE* gdb = ::popen(command.c_str(), "r");
    if (!gdb) return {};
    std::string stacks;
    std::array<char, 4096> chunk;
    // The pipe is read to its end even when enough is kept, because gdb would block or be killed
    // by SIGPIPE if nobody read the rest. A chunk is appended whole while the text is below the
    // limit, so it can overshoot by almost 4096 bytes; the final substr cuts that off.
    while (const std::size_t n = std::fread(chunk.data(), 1, chunk.size(), gdb))
        if (stacks.size() < kStacksLimit) stacks.append(chunk.data(), n);
    ::pclose(gdb);
    return stacks.substr(0, kStacksLimit);
}

// Looks through both key tables; a keysym in neither must come from kCharacters, so 0x61 is
// printed as "a".
std::string KeyText(std::uint32_t keysym) {
    for (const auto& key : kNavigationKeys)
        if (key.keysym == keysym) return key.name;
    for (const auto& key : kOtherKeys)
        if (key.keysym == keysym) return key.name;
    return std::string(1, static_cast<char>(keysym));
}

} // namespace

std::string MonkeyEvent::Describe() const {
    std::ostringstream text;
    switch (kind) {
    case Kind::Click: text << "click " << button << " at " << x << ',' << y; break;
    case Kind::DoubleClick: text << "double-click " << button << " at " << x << ',' << y; break;
    case Kind::Drag: text << "drag " << button << " from " << x << ',' << y << " to " << toX << ',' << toY; break;
    case Kind::Key:
        text << "key ";
        if (modifiers & kControl) text << "Ctrl+";
        if (modifiers & kAlt) text << "Alt+";
        if (modifiers & kShift) text << "Shift+";
        text << KeyText(keysym);
        break;
    }
    return text.str();
}

// Draws from one generator, so the order and number of draws are part of what a seed means:
// adding, dropping or moving a draw changes the events that follow it. A roll of 0 to 54 gives a
// key, 55 to 79 a click, 80 to 87 a double click and 88 to 99 a drag.
MonkeyEvent MonkeyEvents::Next(const ScreenArea& window) {
    MonkeyEvent event;
    // A width of 400 gives offsets 0 to 399, so the point stays inside the window. The max keeps
    // the range valid for a window of no size, since the distribution needs low <= high.
    const auto somewhere = [&](int& x, int& y) {
        x = window.x + Between(0, std::max(window.width - 1, 0));
        y = window.y + Between(0, std::max(window.height - 1, 0));
    };
    const int roll = Between(0, 99);
    if (roll < 55) {
        // Navigation keys get 40% of the key events; the other keys and the characters share the
        // remaining 60% equally, 30% each. The array of characters ends in a null byte, so its
        // last usable index is sizeof - 2, here 35.
        event.kind = MonkeyEvent::Kind::Key;
        if (Chance(0.4))
            event.keysym = kNavigationKeys[static_cast<std::size_t>(Between(0, kNavigationKeys.size() - 1))].keysym;
        else if (Chance(0.5))
            event.keysym = kOtherKeys[static_cast<std::size_t>(Between(0, kOtherKeys.size() - 1))].keysym;
        else
            event.keysym = static_cast<unsigned char>(kCharacters[Between(0, sizeof kCharacters - 2)]);
        // Each modifier is drawn on its own, so about half the keys (0.8 cubed, 0.512) come
        // without one and a few with all three.
        for (const auto& [modifier, keysym] : kModifierKeys)
            if (Chance(0.2)) event.modifiers |= modifier;
        return event;
    }
    event.button = Chance(0.8) ? 1 : 3;
    somewhere(event.x, event.y);
    if (roll < 80) {
        event.kind = MonkeyEvent::Kind::Click;
    } else if (roll < 88) {
        event.kind = MonkeyEvent::Kind::DoubleClick;
    } else {
        event.kind = MonkeyEvent::Kind::Drag;
        somewhere(event.toX, event.toY);
    }
    return event;
}

// The seed is kept beside the generator it feeds because Failure prints it, and the generator's
// state cannot give it back.
Monkey::Monkey(XDisplay& display, std::string title, Start start, std::uint64_t seed, MonkeyLimits limits)
    : m_Display(display), m_Title(std::move(title)), m_Start(std::move(start)), m_Seed(seed), m_Limits(limits),
      m_Events(seed) {}

std::string Monkey::Run() {
    // The time is checked between batches only, so a run can pass it by a batch, its ping and the
    // final SIGTERM.
    const auto deadline = std::chrono::steady_clock::now() + m_Limits.time;
    if (auto failed = StartProgram(); !failed.empty()) return failed;
    while (m_Played < m_Limits.events && std::chrono::steady_clock::now() < deadline) {
        if (!m_Program->Running()) {
            if (auto failed = CheckEnded(); !failed.empty()) return failed;
            if (auto failed = StartProgram(); !failed.empty()) return failed;
            continue;
        }
        const auto area = m_Display.Area(m_Window);
        // If the exit comes within the watchdog, the next turn finds the program not running and
        // lets CheckEnded judge its status.
        if (!area) {
            // Its window went: the program is ending by its own Exit, or has died.
            if (m_Program->WaitForExit(m_Limits.watchdog)) continue;
            return Failure("its window went, but it still runs after " + std::to_string(m_Limits.watchdog.count()) +
                           " s\n" + ThreadStacks(m_Program->Pid()));
        }
        if (auto failed = PlayBatch(*area); !failed.empty()) return failed;
    }
    Remember("SIGTERM");
    m_Program->Signal(SIGTERM);
    const auto status = m_Program->WaitForExit(m_Limits.watchdog);
    if (!status)
        return Failure("SIGTERM did not end it within " + std::to_string(m_Limits.watchdog.count()) + " s\n" +
                       ThreadStacks(m_Program->Pid()));
    // The report is looked for before the status, so that a sanitizer's finding is returned rather
    // than just the status it caused.
    if (const auto report = SanitizerReport(m_Program->Log()); !report.empty()) return Failure(report);
    if (*status != 0) return Failure("SIGTERM ended it with " + DescribeStatus(*status));
    return {};
}

// Replaces the previous run and waits for the new window. A program that ended without showing one
// is a failure even with status 0; otherwise Run could restart it over and over without playing an
// event.
std::string Monkey::StartProgram() {
    m_Program = m_Start();
    ++m_Starts;
    Remember("start " + std::to_string(m_Starts));
    const auto window = m_Display.WaitForWindow(m_Title, m_Limits.start);
    if (!window) {
        if (m_Program->Running())
            return Failure("no window titled \"" + m_Title + "\" after " + std::to_string(m_Limits.start.count()) + " s");
        const auto failed = CheckEnded();
        return failed.empty() ? Failure("it ended with status 0 before its window showed") : failed;
    }
    m_Window = *window;
    return {};
}

// Called once the program has ended: empty when it ended by its own Exit with status 0.
std::string Monkey::CheckEnded() {
    // A wait of zero only collects the status, as the caller has already seen the program end.
    const auto status = m_Program->WaitForExit(std::chrono::milliseconds(0));
    if (const auto report = SanitizerReport(m_Program->Log()); !report.empty()) return Failure(report);
    if (status && *status == 0) {
        Remember("ended with status 0");
        return {};
    }
    return Failure("it ended with " + (status ? DescribeStatus(*status) : std::string("an unknown status")));
}

// Plays up to one batch, then checks the log and the ping. All points are drawn from the area
// measured before the batch, even if the window moves or shrinks meanwhile.
std::string Monkey::PlayBatch(const ScreenArea& area) {
    for (int i = 0; i < m_Limits.batch && m_Played < m_Limits.events; ++i) {
        const MonkeyEvent event = m_Events.Next(area);
        Remember(event.Describe());
        Play(event);
        ++m_Played;
        std::this_thread::sleep_for(m_Limits.pause);
    }
    if (const auto report = SanitizerReport(m_Program->Log()); !report.empty()) {
        // The first line of a report is seen while its stacks are still being symbolised; the
        // program aborts once they are written.
        m_Program->WaitForExit(m_Limits.watchdog);
        return Failure(report);
    }
    // A program that ended or lost its window meanwhile is the caller's to judge.
    const auto gone = [this] { return !m_Program->Running() || !m_Display.Area(m_Window); };
    // Asked again after a failed ping because the program may have ended while the ping was
    // waiting; only one that still runs with its window counts as hung.
    if (gone() || m_Display.Ping(m_Window, m_Limits.watchdog) || gone()) return {};
    return Failure("no answer to a ping within " + std::to_string(m_Limits.watchdog.count()) + " s\n" +
                   ThreadStacks(m_Program->Pid()));
}

void Monkey::Play(const MonkeyEvent& event) {
    switch (event.kind) {
    case MonkeyEvent::Kind::Click:
        m_Display.MovePointer(event.x, event.y);
        Click(event.button);
        break;
    case MonkeyEvent::Kind::DoubleClick:
        m_Display.MovePointer(event.x, event.y);
        Click(event.button);
        Click(event.button);
        break;
    case MonkeyEvent::Kind::Drag:
        m_Display.MovePointer(event.x, event.y);
        m_Display.Button(event.button, true);
        // Intermediate moves make it a drag rather than a jump. From x 10 to 30 the four steps are
        // 15, 20, 25 and 30; multiplying before dividing makes the last one land exactly on the
        // target.
        for (int step = 1; step <= kDragSteps; ++step)
            m_Display.MovePointer(event.x + (event.toX - event.x) * step / kDragSteps,
                                  event.y + (event.toY - event.y) * step / kDragSteps);
        m_Display.Button(event.button, false);
        break;
    case MonkeyEvent::Kind::Key:
        for (const auto& [modifier, keysym] : kModifierKeys)
            if (event.modifiers & modifier) m_Display.Key(keysym, true);
        m_Display.Key(event.keysym, true);
        m_Display.Key(event.keysym, false);
        for (auto held = kModifierKeys.rbegin(); held != kModifierKeys.rend(); ++held)
            if (event.modifiers & held->first) m_Display.Key(held->second, false);
        break;
    }
}

void Monkey::Click(int button) {
    m_Display.Button(button, true);
    m_Display.Button(button, false);
}

// Builds the text from the state at the time of the call, so the log is read afresh and may hold
// more than the caller saw. A sanitizer report is quoted from its start; without one the last 3000
// bytes are shown, so a log of 5000 is cut at 2000 and a shorter one is given whole.
std::string Monkey::Failure(const std::string& what) const {
    std::ostringstream text;
    text << what << "\nseed " << m_Seed << ", event " << m_Played << " of " << m_Limits.events << ", start "
         << m_Starts << "; the last " << m_Recent.size() << " events:\n";
    for (const auto& line : m_Recent) text << "  " << line << '\n';
    if (m_Program) {
        const std::string log = m_Program->Log();
        const std::string report = SanitizerReport(log);
        const std::size_t start = report.empty() ? std::string::npos : log.find(report);
        if (start != std::string::npos)
            text << "its report:\n" << log.substr(start, kReportLength) << '\n';
        else
            text << "the end of its output:\n" << log.substr(log.size() - std::min(log.size(), kLogTail)) << '\n';
    }
    return text.str();
}

void Monkey::Remember(std::string line) {
    m_Recent.push_back(std::move(line));
    if (m_Recent.size() > kRecentEvents) m_Recent.pop_front();
}

} // namespace vq::test
