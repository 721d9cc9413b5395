#pragma once

#include <functional>

namespace vq {

// The modal loops running on the GUI thread: dialogs, message boxes, file, folder and colour
// pickers, tracked menus. Each loop registers, while it runs, how to make it end as its user's
// Cancel or Escape would; the program's end asks every running loop to end, innermost first.
class ModalLoop {
public:
    // `end` asks the loop to end; it must return at once and may be called before the loop waits.
    explicit ModalLoop(std::function<void()> end);
    ~ModalLoop();
    ModalLoop(const ModalLoop&) = delete;
    ModalLoop& operator=(const ModalLoop&) = delete;

private:
    friend void EndModalLoops(std::function<void()> whenNone);
    std::function<void()> m_End;
};

// How many loops run now.
int ModalLoopCount();

// Asks every running loop to end, innermost first, and every loop that starts from now on to end
// at once: a program being stopped must not wait on a dialog it opens while it stops. `whenNone`
// runs once no loop is left: at once when none runs, else as the outermost one returns.
void EndModalLoops(std::function<void()> whenNone);

// Loops run as usual again (tests that stopped a program go on with the next one).
void ResetModalLoopEnding();

// Whether EndModalLoops was asked since the last reset.
bool AreModalLoopsEnding();

} // namespace vq
