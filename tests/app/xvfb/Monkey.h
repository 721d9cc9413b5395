#pragma once

#include "tests/app/ProgramRun.h"
#include "tests/app/xvfb/XDisplay.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <random>
#include <string>

namespace vq::test {

// One piece of random input: a click, a double click or a drag at points of the window, or a key
// with any of Shift, Ctrl and Alt held.
struct MonkeyEvent {
    enum class Kind { Click, DoubleClick, Drag, Key };
    enum Modifier : unsigned { kShift = 1, kControl = 2, kAlt = 4 };

    Kind kind = Kind::Click;
    int button = 1;
    int x = 0;
    int y = 0;
    int toX = 0;
    int toY = 0;
    unsigned modifiers = 0;
    std::uint32_t keysym = 0;

    // "click 1 at 10,20", "drag 1 from 10,20 to 30,40", "key Ctrl+Shift+F5".
    std::string Describe() const;
};

// The same seed gives the same events for the same window areas.
class MonkeyEvents {
public:
    explicit MonkeyEvents(std::uint64_t seed) : m_Random(seed) {}
    MonkeyEvent Next(const ScreenArea& window);

private:
    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_Random); }
    bool Chance(double p) { return std::bernoulli_distribution(p)(m_Random); }

    std::mt19937_64 m_Random;
};

struct MonkeyLimits {
    int events = 3000;
    std::chrono::seconds time{300};
    int batch = 25;
    // How long the program may take to answer a ping after a batch, and to end when told.
    std::chrono::seconds watchdog{20};
    // How long a start may take until its window shows.
    std::chrono::seconds start{120};
    // Between two events, so that the program sees input at a user's pace rather than in a heap.
    std::chrono::milliseconds pause{15};
};

// Plays seeded random input at a program's window in batches; after each batch the program must
// answer a ping within the watchdog. A program that ends with status 0 (its own Exit) is started
// again and gets the next events. At the end SIGTERM must end it with status 0. A crash, a
// sanitizer report, another status, a missing window or a missing answer ends the run.
class Monkey {
public:
    using Start = std::function<std::unique_ptr<ProgramRun>()>;

    Monkey(XDisplay& display, std::string title, Start start, std::uint64_t seed, MonkeyLimits limits);

    // Empty when the program came through; otherwise what went wrong, the seed, and the last 50
    // events.
    std::string Run();

    int Played() const { return m_Played; }
    int Starts() const { return m_Starts; }

private:
    std::string StartProgram();
    std::string CheckEnded();
    std::string PlayBatch(const ScreenArea& area);
    void Play(const MonkeyEvent& event);
    void Click(int button);
    std::string Failure(const std::string& what) const;
    void Remember(std::string line);

    XDisplay& m_Display;
    std::string m_Title;
    Start m_Start;
    std::uint64_t m_Seed;
    MonkeyLimits m_Limits;
    MonkeyEvents m_Events;
    std::unique_ptr<ProgramRun> m_Program;
    XWindow m_Window = 0;
    int m_Played = 0;
    int m_Starts = 0;
    std::deque<std::string> m_Recent;
};

} // namespace vq::test
