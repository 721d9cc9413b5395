#pragma once

#include "WindowFixture.h"
#include "platform/gui/DialogManager.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/OffscreenHarness.h"
#include "tests/support/TestPaths.h"

#include <QImage>
#include <functional>
#include <string>
#include <vector>

namespace vq::test {

inline constexpr UINT WM_ENTERIDLE = 0x0121;

// Message boxes a dialog under test asks, answered from a list (IDOK once it runs out).
class AnsweredBoxes : public MessageBoxProvider {
public:
    AnsweredBoxes() { m_previous = SetMessageBoxProvider(this); }
    ~AnsweredBoxes() override { SetMessageBoxProvider(m_previous); }
    AnsweredBoxes(const AnsweredBoxes&) = delete;
    AnsweredBoxes& operator=(const AnsweredBoxes&) = delete;

    std::vector<int> answers;
    std::vector<std::string> asked;

    int Show(HWND, const std::string& text, const std::string&, UINT) override {
        asked.push_back(text);
        if (answers.empty()) return IDOK;
        const int answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }

private:
    MessageBoxProvider* m_previous = nullptr;
};

// A dialog of the layer run over an owner window whose idle turns play a script: each time the
// dialog's loop waits, the next step acts on the dialog as a user would. A dialog still open when
// the script has run out is closed, and the test fails.
class ClassicDialogTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        owner = Make("Spy", WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU, {60, 40, 560, 440});
        hook = [this](HWND window, UINT message, WPARAM, LPARAM lParam, LRESULT& result) {
            if (window != owner || message != WM_ENTERIDLE) return false;
            const HWND dialog = HWND(lParam);
            ownerEnabledWhileUp = ownerEnabledWhileUp && IsWindowEnabled(owner);
            if (step < script.size()) {
                const auto next = script[step++];
                next(dialog);
            } else if (!closedBehind) {
                closedBehind = true;
                ADD_FAILURE() << "the dialog was still open when its script ran out";
                PostMessage(dialog, WM_CLOSE, 0, 0);
            }
            result = 0;
            return true;
        };
    }

    void Play(std::vector<std::function<void(HWND)>> steps) {
        script = std::move(steps);
        step = 0;
        closedBehind = false;
    }

    // Input as it comes from the keyboard, to the control with the focus.
    static void Key(int vk) { PostMessage(GetFocus(), WM_KEYDOWN, WPARAM(vk), 0); }
    static void Char(char c) { PostMessage(GetFocus(), WM_CHAR, WPARAM(static_cast<unsigned char>(c)), 0); }
    static void Type(const std::string& text) {
        for (const char c : text)
            Char(c);
    }

    // A press and release of the mouse at a point of a window's client area.
    static void Click(HWND window, POINT client, bool twice = false) {
        ClientToScreen(window, &client);
        for (int i = 0; i < (twice ? 2 : 1); ++i) {
            OffscreenHarness::MousePress(client);
            OffscreenHarness::MouseRelease(client);
        }
    }
    static void ClickMiddle(HWND window, bool twice = false) {
        RECT r;
        GetClientRect(window, &r);
        Click(window, {r.Width() / 2, r.Height() / 2}, twice);
    }

    static std::string TextOf(HWND window) {
        char text[512] = {};
        GetWindowText(window, text, int(sizeof text));
        return text;
    }

    // The dialog's children of a class, in their order.
    static std::vector<HWND> ChildrenOf(HWND dialog, const std::string& cls) {
        std::vector<HWND> out;
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            char name[64] = {};
            GetClassName(child, name, int(sizeof name));
            if (cls == name) out.push_back(child);
        }
        return out;
    }

    // Saves the dialog as it shows once what is queued for it is drawn.
    static void Shoot(HWND dialog, const std::string& name) {
        OffscreenHarness::RunUntilIdle();
        EXPECT_TRUE(OffscreenHarness::SaveScreenshot(dialog, TestPath("VQ_TEST_OUTPUT_DIR") + "/" + name));
    }

    HWND owner = 0;
    std::vector<std::function<void(HWND)>> script;
    std::size_t step = 0;
    bool closedBehind = false;
    bool ownerEnabledWhileUp = true;
};

} // namespace vq::test
