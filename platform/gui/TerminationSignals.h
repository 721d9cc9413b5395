#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

namespace vq {

// SIGINT and SIGTERM, taken by the GUI thread's loop instead of ending the process where it
// stands. The first one ends every modal loop, innermost first (as Cancel or Escape would), and
// then asks the program to close; each later one asks the program to hurry its close.
class TerminationSignals {
public:
    // Blocks both signals in the calling thread and in every thread it starts from now on: call it
    // before the first thread exists, so that no thread takes a signal meant for the loop.
    static void Block();

    // Watches from now on, on the GUI thread. `close` runs once no modal loop is left; `again`, when
    // given, runs at once for every later signal.
    explicit TerminationSignals(std::function<void()> close, std::function<void()> again = {});
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // Whether a signal came (and could be watched at all).
    bool HasFired() const { return m_Fired; }
    bool IsWatching() const { return m_Descriptor >= 0; }

private:
    void OnReadable();

    int m_Descriptor = -1;
    std::unique_ptr<QSocketNotifier> m_Notifier;
    std::function<void()> m_Close;
    std::function<void()> m_Again;
    bool m_Fired = false;
};

} // namespace vq
