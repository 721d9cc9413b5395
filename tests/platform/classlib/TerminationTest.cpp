// SIGTERM taken by the GUI loop: every modal loop ends, innermost first, before the program is
// asked to close; later signals change nothing, and a loop that starts afterwards ends at once.
#include "platform/classlib/Dialog.h"
#include "platform/gui/Menu.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/ModalLoops.h"
#include "platform/gui/OffscreenHarness.h"
#include "platform/gui/TerminationSignals.h"

#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vq {
namespace {

inline constexpr UINT WM_ENTERIDLE = 0x0121;

// The owner runs its script the first time the dialog's loop goes idle.
class IdleOwner : public CWnd {
    VQ_DECLARE_MESSAGE_MAP()
public:
    std::function<void()> script;
    LRESULT OnEnterIdle(WPARAM, LPARAM) {
        if (script) std::exchange(script, {})();
        return 0;
    }
};
VQ_BEGIN_MESSAGE_MAP(IdleOwner, CWnd)
VQ_ON_MESSAGE(WM_ENTERIDLE, OnEnterIdle)
VQ_END_MESSAGE_MAP()

DialogTemplate Plain(const char* caption) {
    DialogTemplate t;
    t.caption = caption;
    t.rect = {20, 20, 220, 120};
    t.items.push_back({"Button", "Cancel", UINT(IDCANCEL), WS_VISIBLE | WS_TABSTOP, {120, 40, 190, 64}});
    return t;
}

class TerminationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The signal raised below stays pending for this thread, whose loop takes it.
        TerminationSignals::Block();
        ASSERT_TRUE(owner.CreateEx(0, CWnd::WindowClassName(), "Owner", WS_OVERLAPPED | WS_VISIBLE,
                                   RECT{0, 0, 300, 200}, nullptr, 0));
        m_PreviousBoxes = SetMessageBoxProvider(nullptr);
    }
    void TearDown() override {
        SetMessageBoxProvider(m_PreviousBoxes);
        owner.DestroyWindow();
        OffscreenHarness::RunUntilIdle();
    }

    IdleOwner owner;

private:
    MessageBoxProvider* m_PreviousBoxes = nullptr;
};

TEST_F(TerminationTest, TheLoopsEndInnermostFirstThenTheProgramIsAskedToCloseOnce) {
    std::vector<std::string> order;
    {
        TerminationSignals watcher([&order] { order.push_back("close, loops left " + std::to_string(ModalLoopCount())); });
        ASSERT_TRUE(watcher.IsWatching());
        CDialog dialog(Plain("Outer"), &owner);
        owner.script = [&order] {
            QTimer::singleShot(0, [] { ::raise(SIGTERM); });
            const int answer = MessageBox(0, "Stop?", "Inner", MB_YESNO);
            order.push_back(answer == IDCANCEL ? "box cancelled" : "box answered");
        };
        const int result = dialog.DoModal();
        order.push_back(result == IDCANCEL ? "dialog cancelled" : "dialog ended otherwise");
        EXPECT_EQ(order, (std::vector<std::string>{"box cancelled", "close, loops left 0", "dialog cancelled"}));
        EXPECT_TRUE(watcher.HasFired());

        // A second signal changes nothing; a dialog or a menu opened now ends at once.
        ::raise(SIGTERM);
        OffscreenHarness::RunUntilIdle();
        EXPECT_EQ(order.size(), 3u);
        EXPECT_EQ(CDialog(Plain("Later"), &owner).DoModal(), IDCANCEL);
        HMENU menu = CreatePopupMenu();
        AppendMenu(menu, MF_STRING, 7, "Item");
        EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 10, 10, 0, owner.m_hWnd, nullptr), FALSE);
        DestroyMenu(menu);
    }
    // The watcher gone, loops run as usual again.
    EXPECT_FALSE(AreModalLoopsEnding());
}

// A later signal is the user's word to hurry a close already going on: it reaches the program each
// time, never as a second close.
TEST_F(TerminationTest, ASignalWithNoLoopOpenAsksToCloseAtOnceAndEachLaterOneToHurry) {
    int closes = 0;
    int hurries = 0;
    TerminationSignals watcher([&closes] { ++closes; }, [&hurries] { ++hurries; });
    ::raise(SIGTERM);
    OffscreenHarness::RunUntilIdle();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(hurries, 0);
    for (const int signal : {SIGINT, SIGTERM}) {
        ::raise(signal);
        OffscreenHarness::RunUntilIdle();
    }
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(hurries, 2);
}

} // namespace
} // namespace vq
