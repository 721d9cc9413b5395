/*
 * Pings one address from a thread of its own and lists the outcome. PingOnce enters a thread
 * record in a program-wide collection and starts it; the thread builds the line and posts it to
 * the window, where OnWndMsg takes it over and OnPingLine shows it and allows the next ping. The
 * thread works on copies of the window handle and the address, so the dialog may be deleted while
 * a ping is out. WaitForPings joins whatever threads remain.
 */
#include "events/CDlg_ActiveTest.h"

#include "config/CCfgDevice.h"
#include "events/CPing.h"
#include "events/IcmpRefusalNotice.h"
#include "events/ResourceText.h"
#include "platform/core/Format.h"
#include "platform/gui/Icon.h"
#include "platform/gui/OwningPost.h"
#include "platform/thread/PlatformThread.h"
#include "platform/thread/ThreadName.h"
#include "model/ExplorerInfo.h"

#include <atomic>
#include <list>
#include <memory>
#include <mutex>

namespace vq {
namespace {

// Posted by a ping thread: wparam the outcome's line, owned by the post.
constexpr UINT kLineMessage = WM_APP + 336;
constexpr unsigned kAnswerText = 280;
constexpr unsigned kErrorText = 281;
constexpr int kIconSize = 16;

// The ping thread sets `ended` and other threads read it, hence the atomic.
struct PingThread {
    PlatformThread thread;
    std::atomic<bool> ended{false};
};

// Every ping thread not yet joined. A window closed while its ping is out does not wait for it:
// the thread ends by itself within the time-out, its post to the window gone refused and the
// line freed with it.
class PingThreads {
public:
    ~PingThreads() { JoinAll(); }

    // Clears out the records of ended threads first, so the list does not grow with each ping. The
    // reference stays good while others come and go, since each record has its own allocation.
    PingThread& Add() {
        std::lock_guard lock(m_Guard);
        m_Threads.remove_if([](const std::unique_ptr<PingThread>& ping) { return ping->ended.load(); });
        return *m_Threads.emplace_back(std::make_unique<PingThread>());
    }
    // For a thread that could not be started: it would never set `ended`, so neither the sweep in
    // Add nor Running would stop counting it as out.
    void Remove(PingThread& gone) {
        std::lock_guard lock(m_Guard);
        m_Threads.remove_if([&](const std::unique_ptr<PingThread>& ping) { return ping.get() == &gone; });
    }
    // Destroying the records is what waits for their threads. They are moved out under the lock
    // and destroyed after it is released, so Add and Running are not held up meanwhile; Running no
    // longer counts them.
    void JoinAll() {
        std::list<std::unique_ptr<PingThread>> taken;
        {
            std::lock_guard lock(m_Guard);
            taken.swap(m_Threads);
        }
        taken.clear();
    }
    int Running() {
        std::lock_guard lock(m_Guard);
        int running = 0;
        for (const auto& ping : m_Threads)
            running += !ping->ended.load();
        return running;
    }

private:
    std::mutex m_Guard;
    std::list<std::unique_ptr<PingThread>> m_Threads;
};

// Made on first use and destroyed at program exit, where the destructor joins what is left.
PingThreads& AllPings() {
    static PingThreads pings;
    return pings;
}

// The line of one ping; `refused` tells whether the system refused this user ICMP.
std::string PingLine(const std::string& address, bool& refused) {
    CPing ping;
    CPingResults results;
    refused = false;
    // A positive return means an answer came; otherwise the error code gives both the text and the
    // refusal flag.
    if (ping.Ping(address.c_str(), &results, CDlg_ActiveTest::kTimeToLive) > 0)
        return Format(ResourceText(kAnswerText, "Ping: %s Round Trip %lums TTL: %d").c_str(), results.m_Address.c_str(),
                      static_cast<unsigned long>(results.m_RoundTrip), int(results.m_Ttl));
    refused = CPing::IsRefused(ping.GetErrorCode());
    return Format(ResourceText(kErrorText, "Ping Error: %s").c_str(), CPing::GetStatusText(ping.GetErrorCode()).c_str());
}

} // namespace

// An empty address means no target: OnInitDialog then leaves out the icon and the texts.
CDlg_ActiveTest::CDlg_ActiveTest(const std::string& address, const std::string& name, const std::string& detail)
    : CDialog(kTemplateId, nullptr), m_Address(address), m_Name(name), m_Detail(detail),
      m_HasTarget(!address.empty()) {}

CDlg_ActiveTest::CDlg_ActiveTest(const ExplorerInfo& device)
    : CDialog(kTemplateId, nullptr), m_Address(device.GetDevice() ? device.GetDevice()->GetAddress() : std::string()),
      m_Name(device.m_Name), m_Detail(device.GetDescription()), m_HasTarget(true) {}

CDlg_ActiveTest::~CDlg_ActiveTest() {
    m_List.Detach();
    if (m_Icon) DestroyIcon(m_Icon);
}

// The object must have been made with new, as it is deleted here on failure and in PostNcDestroy
// otherwise. After false the caller must not touch it.
bool CDlg_ActiveTest::Open(CWnd* owner) {
    if (!Create(kTemplateId, owner)) {
        delete this;
        return false;
    }
    ShowWindow(m_hWnd, SW_SHOW);
    return true;
}

BOOL CDlg_ActiveTest::OnInitDialog() {
    CDialog::OnInitDialog();
    CenterWindow();
    m_List.Attach(::vq::GetDlgItem(m_hWnd, int(kListId)));
    if (!m_HasTarget) return TRUE;
    m_Icon = LoadIcon(kIconId, kIconSize, kIconSize);
    if (m_Icon) {
        ::vq::SendMessage(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_Icon));
        ::vq::SendMessage(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_Icon));
    }
    ShowTexts();
    return TRUE;
}

void CDlg_ActiveTest::ShowTexts() {
    ::vq::SetWindowText(::vq::GetDlgItem(m_hWnd, int(kNameId)), m_Name.c_str());
    ::vq::SetWindowText(::vq::GetDlgItem(m_hWnd, int(kDetailId)), m_Detail.c_str());
    ::vq::SetWindowText(::vq::GetDlgItem(m_hWnd, int(kAddressId)), m_Address.c_str());
}

void CDlg_ActiveTest::PingOnce() {
    if (m_Pinging || !m_hWnd) return;
    PingThread& ping = AllPings().Add();
    const HWND window = m_hWnd;
    // Captures no `this`, because the window can close before the answer. The record outlives the
    // thread, since it is destroyed only by a join.
    const bool started = ping.thread.Start([&ping, window, address = m_Address] {
        NameCurrentThread("Test ping");
        bool refused = false;
        auto line = std::make_unique<std::string>(PingLine(address, refused));
        PostOwningMessage(window, kLineMessage, std::move(line), refused ? 1 : 0);
        // Set last: from here on the next Add may destroy the record, which still waits for the
        // thread to return.
        ping.ended = true;
    });
    // The failure is shown as a line like any other outcome, directly, as no thread will post one.
    if (!started) {
        AllPings().Remove(ping);
        OnPingLine(Format(ResourceText(kErrorText, "Ping Error: %s").c_str(), CPing::GetStatusText(0).c_str()));
        return;
    }
    // The posted line is handled on this thread after the method returns, so it cannot be
    // overtaken by this assignment.
    m_Pinging = true;
    EnableWindow(::vq::GetDlgItem(m_hWnd, int(kRepeatId)), FALSE);
    SetCursor(LoadCursor(IDC_WAIT));
}

void CDlg_ActiveTest::OnPingLine(std::string line, bool refused) {
    m_Pinging = false;
    m_List.InsertString(0, line.c_str());
    EnableWindow(::vq::GetDlgItem(m_hWnd, int(kRepeatId)), TRUE);
    SetCursor(LoadCursor(IDC_ARROW));
    if (refused) IcmpRefusalNotice::TellOnce(m_hWnd);
}

void CDlg_ActiveTest::WaitForPings() {
    AllPings().JoinAll();
}

int CDlg_ActiveTest::PingsRunning() {
    return AllPings().Running();
}

BOOL CDlg_ActiveTest::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == kLineMessage) {
        // Ownership of the line passes from the message to this pointer; lParam is 1 for a
        // refusal, else 0.
        if (auto line = TakePostedObject<std::string>(m_hWnd, message, wParam))
            OnPingLine(std::move(*line), lParam != 0);
        *result = 0;
        return TRUE;
    }
    // Windows asks for the cursor again on each mouse move; without this answer the base class
    // would bring the arrow back during a ping.
    if (message == WM_SETCURSOR && m_Pinging) {
        SetCursor(LoadCursor(IDC_WAIT));
        *result = TRUE;
        return TRUE;
    }
    return CDialog::OnWndMsg(message, wParam, lParam, result);
}

BOOL CDlg_ActiveTest::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == kRepeatId && HIWORD(wParam) == BN_CLICKED) {
        PingOnce();
        ShowTexts();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

// The window is modeless, so it is destroyed rather than ended as a modal dialog; PostNcDestroy
// then deletes the object.
void CDlg_ActiveTest::OnOK() {
    DestroyWindow();
}

void CDlg_ActiveTest::OnCancel() {
    DestroyWindow();
}

void CDlg_ActiveTest::PostNcDestroy() {
    delete this;
}

} // namespace vq
