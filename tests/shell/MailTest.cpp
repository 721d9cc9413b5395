/*
 * Runs the application's mail calls against an SMTP server inside the test, and reads settings
 * from a damaged file. ReportSink is registered as the main thread's object in place of the
 * application, so notifications end up as texts in a list. System events are dispatched separately
 * and read from the log. A mail test writes the profile strings first, then calls LoadMapi,
 * MapiLogon and Mail in that order.
 */
#include "config/CCfgOstrelix.h"
#include "model/ShellMessages.h"
#include "platform/mail/SimpleMail.h"
#include "platform/thread/MessageQueue.h"
#include "runtime/EngineGlobals.h"
#include "runtime/HeadlessApp.h"
#include "runtime/NotificationThreadMessage.h"
#include "shell/COstrelixApp.h"
#include "tests/shell/EventRecording.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/SmtpSink.h"
#include "tests/support/TlsSmtpSink.h"

namespace vq {
namespace {

// Stands for the main thread's object: keeps the texts of the reports that reach it.
class ReportSink : public HeadlessApp {
public:
    std::vector<std::string> reports;

protected:
    // The text is copied first, so nothing depends on the message once the base class has handled
    // it.
    void OnThreadMessage(std::uint32_t id, ThreadMessage* message) override {
        if (auto* report = dynamic_cast<NotificationThreadMessage*>(message)) reports.push_back(report->GetText());
        HeadlessApp::OnThreadMessage(id, message);
    }
};

class MailTest : public test::ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        m_Engine = std::make_unique<ScopedEngineGlobals>();
        m_Reports = std::make_unique<ReportSink>();
        m_Reports->Register();
        m_App = std::make_unique<COstrelixApp>();
        m_App->SetRegistryKey(COstrelixApp::kRegistryKey);
        m_App->SetLogDoc(std::make_unique<LogDoc>());
        m_App->SetRootRecord(std::make_unique<CCfgOstrelix>());
    }
    // The server and certificate settings live outside the application object and are reset for
    // the next test. Queued reports are pumped while the sink still exists to receive them.
    void TearDown() override {
        m_App.reset();
        SetMailServer("", "");
        SetMailCertificateAuthorities("");
        m_Reports->PumpPending();
        m_Reports.reset();
        m_Engine.reset();
        ShellFixture::TearDown();
    }

    // The MAPI structures hold non-const character pointers, hence the casts.
    ULONG Mail(const char* to) {
        MapiRecipDesc recipient;
        recipient.lpszAddress = const_cast<char*>(to);
        MapiMessage message;
        message.lpszSubject = const_cast<char*>("Event");
        message.lpszNoteText = const_cast<char*>("Device down\n");
        message.nRecipCount = 1;
        message.lpRecips = &recipient;
        return m_App->MapiSendMail(message);
    }

    // Takes only system event messages from the queue and leaves notifications for PumpPending.
    // The result covers the whole log, not just what is new since the last call.
    std::vector<int> LoggedCodes() const {
        MSG msg;
        while (PeekMessage(&msg, 0, WM_LOG_SYSTEM_EVENT, WM_LOG_SYSTEM_EVENT, PM_REMOVE))
            DispatchMessage(&msg);
        return test::SystemEventCodes(*m_App->GetLogDoc());
    }

    std::unique_ptr<ScopedEngineGlobals> m_Engine;
    std::unique_ptr<ReportSink> m_Reports;
    std::unique_ptr<COstrelixApp> m_App;
};

TEST_F(MailTest, WithoutAServerMailIsOffAndSaysSoOnce) {
    m_App->WriteProfileString("Mail", "From", "monitor@example.org");
    EXPECT_FALSE(m_App->LoadMapi());
    EXPECT_EQ(m_App->MapiLogon(), 0u);
    m_Reports->PumpPending();
    // Both LoadMapi and MapiLogon ran without a server, yet only one report was made.
    EXPECT_EQ(m_Reports->reports, std::vector<std::string>{"Mail is off: settings section \"Mail\" has no \"Server\""});
    EXPECT_TRUE(LoggedCodes().empty()) << "the probe records no system event";
}

TEST_F(MailTest, OneLogonServesEveryMailAndAFailedOneIsRetried) {
    // The server is gone when the lambda returns, so its URL leads to a port where nobody answers.
    // LoadMapi still succeeds because a server is configured; it is the logon that fails.
    const std::string closed = [] {
        test::SmtpSink gone;
        return gone.Url();
    }();
    m_App->WriteProfileString("Mail", "Server", closed.c_str());
    m_App->WriteProfileString("Mail", "From", "monitor@example.org");
    ASSERT_TRUE(m_App->LoadMapi());
    EXPECT_EQ(m_App->MapiLogon(), 0u);
    EXPECT_EQ(LoggedCodes(), std::vector<int>{COstrelixApp::kMailLogonFailed});

    // A password goes only inside TLS, to a server whose certificate the test's authority signed.
    const test::TestAuthority authority("Vorquel test authority");
    SetMailCertificateAuthorities(authority.Pem());
    const auto secure =
        test::TlsSmtpSink(test::SmtpSink::Tls::kStartTls, authority, "IP:127.0.0.1", {"<gone@b.c>"});
    test::SmtpSink& sink = *secure;
    // The changed setting is picked up by calling LoadMapi again; this is the retry after the
    // failed logon.
    m_App->WriteProfileString("Mail", "Server", sink.Url().c_str());
    ASSERT_TRUE(m_App->LoadMapi());
    m_App->GetRootRecord()->SetUseDefaultLogon(false);
    m_App->GetRootRecord()->SetMessagingUser("ops");
    m_App->GetRootRecord()->SetMessagingPassword("pw");
    const auto session = m_App->MapiLogon();
    EXPECT_NE(session, 0u);
    EXPECT_EQ(Mail("a@b.c"), SUCCESS_SUCCESS);
    EXPECT_EQ(m_App->MapiLogon(), session);
    EXPECT_EQ(Mail("d@e.f"), SUCCESS_SUCCESS);
    EXPECT_EQ(Mail("gone@b.c"), MAPI_E_UNKNOWN_RECIPIENT) << "the code passes through unchanged";
    // The second MapiLogon returned the existing session and opened no connection, while the
    // refused mail still counts as one.
    EXPECT_EQ(sink.Sessions().size(), 4u) << "one logon, three mails";
    // Still only the failed logon from the beginning: the refused recipient adds no system event.
    EXPECT_EQ(LoggedCodes().size(), 1u);

    MapiRecipDesc* recipient = nullptr;
    // A line break in a name could start another mail header, so the whole name is refused, not
    // cut at the break.
    EXPECT_EQ(MapiResolveName("a@b.c\r\nBcc: x@y.z", &recipient), MAPI_E_UNKNOWN_RECIPIENT);
    // On success the recipient is allocated for the caller, who returns it through MapiFreeBuffer.
    ASSERT_EQ(MapiResolveName("ops@example.org", &recipient), SUCCESS_SUCCESS);
    EXPECT_EQ(m_App->MapiFreeBuffer(recipient), SUCCESS_SUCCESS);
}

// The settings file lives in the registry folder; a damaged one is reported once and set aside.
TEST_F(MailTest, ADamagedSettingsFileIsReportedAndSetAside) {
    SetUserRegistryFolder(m_Dir.File("broken"));
    std::filesystem::create_directories(m_Dir.File("broken"));
    const std::string file = UserRegistryFile();
    test::WriteFile(file, "this is not a settings file\n");
    // This read is what meets the damaged file; the caller gets its default of 8.
    EXPECT_EQ(m_App->ReadSettingInt("Configuration", "MaxMonitorData", 8), 8);
    m_Reports->PumpPending();
    ASSERT_EQ(m_Reports->reports.size(), 1u);
    EXPECT_EQ(m_Reports->reports[0].rfind("The settings file " + file + " could not be read", 0), 0u)
        << m_Reports->reports[0];
    // Holds when the file is gone or has been written anew, and fails only if the damaged text is
    // still in place.
    EXPECT_FALSE(std::filesystem::exists(file) && test::ReadFile(file) == "this is not a settings file\n");
}

} // namespace
} // namespace vq
