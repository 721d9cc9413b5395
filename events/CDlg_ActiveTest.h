#pragma once

#include "platform/classlib/Dialog.h"
#include "platform/classlib/ListBox.h"

#include <cstdint>
#include <string>

namespace vq {

class ExplorerInfo;

// The modeless Active Test window: pings one address on request and lists each outcome, the
// newest at the top. The ping runs on a short-lived thread of its own, which posts the outcome's
// line to the window, so the main thread never waits for an answer; "Repeat" stays disabled and
// the cursor shows the wait while a ping is out. Several can be open at once; each deletes itself
// with its window.
class CDlg_ActiveTest : public CDialog {
public:
    static constexpr UINT kTemplateId = 336;
    static constexpr UINT kNameId = 1171;
    static constexpr UINT kDetailId = 1184;
    static constexpr UINT kAddressId = 1185;
    static constexpr UINT kListId = 1020;
    static constexpr UINT kRepeatId = 1231;
    static constexpr UINT kIconId = 491;
    static constexpr std::uint8_t kTimeToLive = 255;

    CDlg_ActiveTest(const std::string& address, const std::string& name, const std::string& detail);
    // The device's texts are taken now: the device may be deleted while the window is open.
    explicit CDlg_ActiveTest(const ExplorerInfo& device);
    ~CDlg_ActiveTest() override;
    CDlg_ActiveTest(const CDlg_ActiveTest&) = delete;
    CDlg_ActiveTest& operator=(const CDlg_ActiveTest&) = delete;

    // Creates the window from its template, owned by `owner` (whose end takes it along), and shows
    // it; false (and the object deleted) when it cannot be made.
    bool Open(CWnd* owner);
    // Sends one echo unless one is out already; its line arrives later as a posted message.
    void PingOnce();
    bool IsPinging() const { return m_Pinging; }
    CListBox& GetList() { return m_List; }

    // The ping threads not yet joined, over every window; ends when they all have ended (each
    // within the ping time-out). At program end, and in tests.
    static void WaitForPings();
    static int PingsRunning();

    BOOL OnInitDialog() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override;

protected:
    void PostNcDestroy() override;

private:
    void ShowTexts();
    void OnPingLine(std::string line, bool refused = false);

    std::string m_Address;
    std::string m_Name;
    std::string m_Detail;
    bool m_HasTarget = false;
    bool m_Pinging = false;
    CListBox m_List;
    // The caption's icon: the window only borrows it, so it lives as long as this object.
    HICON m_Icon = nullptr;
};

} // namespace vq
