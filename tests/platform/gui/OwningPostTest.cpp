#include "platform/gui/OwningPost.h"
#include "tests/platform/gui/WindowFixture.h"

#include <string>
#include <thread>

namespace vq::test {
namespace {

constexpr UINT kCaption = WM_USER + 13;

// Counts the captions alive, so a leak or a double free shows in the count (and under ASan).
struct Caption {
    static inline int alive = 0;
    explicit Caption(std::string caption) : text(std::move(caption)) { ++alive; }
    ~Caption() { --alive; }
    std::string text;
};

class OwningPostTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        Caption::alive = 0;
        window = Make("Spy", WS_POPUP, {0, 0, 10, 10});
    }
    void TearDown() override {
        WindowTest::TearDown();
        FreePostedObjects();
        EXPECT_EQ(Caption::alive, 0);
    }
    // The window takes every caption it is sent and keeps its text.
    void TakeCaptions() {
        hook = [this](HWND w, UINT m, WPARAM, LPARAM l, LRESULT&) {
            if (m != kCaption) return false;
            if (auto caption = TakePostedObject<Caption>(w, m, l)) taken.push_back(caption->text);
            else taken.push_back("(nothing)");
            return true;
        };
    }

    HWND window = 0;
    std::vector<std::string> taken;
};

TEST_F(OwningPostTest, TheWindowTakesTheObjectItIsPosted) {
    TakeCaptions();
    ASSERT_TRUE(PostOwningMessage(window, kCaption, 0, std::make_unique<Caption>("5 Min.")));
    OffscreenHarness::RunUntilIdle();
    EXPECT_EQ(taken, std::vector<std::string>{"5 Min."});
    EXPECT_EQ(Caption::alive, 0);
}

TEST_F(OwningPostTest, WhatNobodyTakesIsFreedWhenItsMessageLeavesTheQueue) {
    for (const bool destroyFirst : {true, false}) {
        SCOPED_TRACE(destroyFirst ? "window destroyed before dispatch" : "window ignores the message");
        window = Make("Spy", WS_POPUP, {0, 0, 10, 10});
        ASSERT_TRUE(PostOwningMessage(window, kCaption, 0, std::make_unique<Caption>("label")));
        EXPECT_EQ(Caption::alive, 1);
        if (destroyFirst) DestroyWindow(window);
        OffscreenHarness::RunUntilIdle();
        EXPECT_EQ(Caption::alive, 0);
    }
}

// An object freed by its handler can come back at the same address in a post made before the
// handler returns (another thread allocating, here the handler itself passing it on): that post
// keeps its object, which the first message's end must not free.
TEST_F(OwningPostTest, APostReusingAHandledObjectsAddressKeepsItsObject) {
    hook = [this](HWND w, UINT m, WPARAM, LPARAM l, LRESULT&) {
        if (m != kCaption) return false;
        auto caption = TakePostedObject<Caption>(w, m, l);
        taken.push_back(caption ? caption->text : "(nothing)");
        if (caption && caption->text == "first") {
            caption->text = "again";
            PostOwningMessage(w, m, 0, std::move(caption));
        }
        return true;
    };
    ASSERT_TRUE(PostOwningMessage(window, kCaption, 0, std::make_unique<Caption>("first")));
    OffscreenHarness::RunUntilIdle();
    EXPECT_EQ(taken, (std::vector<std::string>{"first", "again"}));
    EXPECT_EQ(Caption::alive, 0);
}

TEST_F(OwningPostTest, APostRefusedByAGoneWindowFreesTheObjectAtOnce) {
    DestroyWindow(window);
    EXPECT_FALSE(PostOwningMessage(window, kCaption, 0, std::make_unique<Caption>("late")));
    EXPECT_EQ(Caption::alive, 0);
}

TEST_F(OwningPostTest, ADrainedQueueLeavesItsMessagesNothingToTake) {
    TakeCaptions();
    ASSERT_TRUE(PostOwningMessage(window, kCaption, 0, std::make_unique<Caption>("queued")));
    FreePostedObjects();
    EXPECT_EQ(Caption::alive, 0);
    OffscreenHarness::RunUntilIdle();
    EXPECT_EQ(taken, std::vector<std::string>{"(nothing)"});
}

TEST_F(OwningPostTest, OnlyTheRightWindowMessageAndTypeTakeTheObject) {
    // The object rides in wparam here; a plain post with the same value carries nothing owned.
    auto object = std::make_unique<Caption>("hop");
    const auto parameter = reinterpret_cast<std::uintptr_t>(object.get());
    ASSERT_TRUE(PostOwningMessage(window, kCaption, std::move(object), 0));
    const HWND other = Make("Spy", WS_POPUP, {0, 0, 10, 10});
    EXPECT_EQ(TakePostedObject<Caption>(other, kCaption, parameter), nullptr);
    EXPECT_EQ(TakePostedObject<Caption>(window, kCaption + 1, parameter), nullptr);
    EXPECT_EQ(TakePostedObject<std::string>(window, kCaption, parameter), nullptr);
    auto mine = TakePostedObject<Caption>(window, kCaption, parameter);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->text, "hop");
    EXPECT_EQ(TakePostedObject<Caption>(window, kCaption, parameter), nullptr);
}

TEST_F(OwningPostTest, AnObjectPostedFromAnotherThreadIsFreedWhenItsWindowIsGone) {
    std::thread worker([w = window] {
        for (int i = 0; i < 50; ++i) PostOwningMessage(w, kCaption, 0, std::make_unique<Caption>("row"));
    });
    worker.join();
    DestroyWindow(window);
    OffscreenHarness::RunUntilIdle();
    EXPECT_EQ(Caption::alive, 0);
}

} // namespace
} // namespace vq::test
