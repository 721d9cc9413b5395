#pragma once

#include "platform/classlib/Dialog.h"

#include <string>

namespace vq {

class COstrelixApp;

// Tells the user that the database engine cannot be used here, so the program cannot run.
class CDlg_NoADO : public CDialog {
public:
    explicit CDlg_NoADO(CWnd* parent = nullptr);
};

// Shown while the monitor starts: the database, the version, whether the monitor runs (or why it
// will not start) and the seconds so far. It stays at least ten seconds and closes at the first
// tick after that at which the monitor runs; "Continue" closes it at any time.
class CDlg_Startup : public CDialog {
public:
    static constexpr UINT kTimer = 2;
    static constexpr UINT kPeriod = 1'000;
    static constexpr int kLeastSeconds = 10;

    CDlg_Startup(COstrelixApp& app, CWnd* parent);
    ~CDlg_Startup() override;

    BOOL OnInitDialog() override;
    void OnCancel() override;
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    std::string m_Database;
    std::string m_Version;
    std::string m_Status;
    int m_Seconds = 0;
    std::uintptr_t m_TimerId = 0;

private:
    void OnTick();
    // Whether the monitor runs, is still coming, or why it will not start.
    std::string StatusText() const;

    COstrelixApp& m_App;
};

// The About box: the program's icon, name and version.
class CAboutDlg : public CDialog {
public:
    explicit CAboutDlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    void DrawIcon();
};

} // namespace vq
