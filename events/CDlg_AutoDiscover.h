#pragma once

#include "platform/classlib/Dialog.h"
#include "platform/classlib/ListCtrl.h"
#include "platform/classlib/ProgressCtrl.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vq {

// The Auto Discovery tool window: sweeps a range of IPv4 addresses, one ping at a time on a
// short-lived thread driven by the dialog's timer, lists each address that answered and turns a
// listed address into a device. The object outlives its window: the main frame shows it again.
class CDlg_AutoDiscover : public CDialog {
public:
    static constexpr UINT kTemplateId = 343;
    static constexpr UINT kIpId = 339;
    static constexpr UINT kFirstId = 340;
    static constexpr UINT kLastId = 341;
    static constexpr UINT kFoundId = 342;
    static constexpr UINT kProgressId = 83;
    static constexpr UINT kTestingId = 1005;
    static constexpr UINT kAddDeviceId = 32969;
    // Larger ranges are refused.
    static constexpr std::uint32_t kMaxAddresses = 65536;

    CDlg_AutoDiscover();
    ~CDlg_AutoDiscover() override;
    CDlg_AutoDiscover(const CDlg_AutoDiscover&) = delete;
    CDlg_AutoDiscover& operator=(const CDlg_AutoDiscover&) = delete;

    // Makes the window, owned by `parent`; false when it cannot be made.
    bool CreateWindow(CWnd* parent);
    bool IsRunning() const { return m_Running; }
    CListCtrl& GetList() { return m_List; }
    CProgressCtrl& GetProgress() { return m_Progress; }
    // Whether a ping thread of the sweep runs now (shared by every dialog of the process).
    static bool IsBusy();
    // Waits for the sweep's ping thread, should one run: at program end.
    static void WaitForPing();

    // How many of these objects exist.
    static int Count();

    BOOL OnInitDialog() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override;

private:
    void StartSweep(std::uint32_t first, std::uint32_t last);
    void StopSweep();
    void Step();
    void OnFound(std::uint32_t address);
    void OnRefused(std::uint32_t address);
    bool IsRefusedRow(int row) const;
    // The found row under the mouse, -1 for none; `screen` gets the mouse's position.
    int RowUnderCursor(POINT& screen) const;
    void OnRightClick();
    void AddDevice();

    CListCtrl m_List;
    CProgressCtrl m_Progress;
    std::uint32_t m_First = 0; // host order
    std::uint32_t m_Last = 0;
    std::uint32_t m_Counter = 0;
    bool m_Running = false;
    bool m_Refused = false; // this sweep met the system's refusal
    bool m_TimerSet = false;
    int m_ClickedRow = -1;
};

} // namespace vq
