/*
 * Checks how ReportDoc works through a report subject by subject: it asks the monitor for data,
 * writes a section once the replies are in or time is up, and posts a step that leads to the next
 * subject. The fixture stands in for the monitor and the message loop: TakeRequests collects what
 * was sent, AnswerAll replies, and RunSteps hands posted steps back. Tests call these in turn and
 * move m_Clock by hand. Later tests follow the finished text to file, printer and mail, and the
 * last covers the editor's saving, renaming and deleting.
 */
#include "shell/ReportDoc.h"

#include "config/CCfgDevice.h"
#include "config/CCfgNet.h"
#include "config/CCfgReport.h"
#include "events/EventMailer.h"
#include "model/COstrelixSystemDoc.h"
#include "model/ShellMessages.h"
#include "monitor/MonitorActionMessage.h"
#include "monitor/MonitorConversationReply.h"
#include "monitor/MonitorSummary.h"
#include "platform/db/Database.h"
#include "platform/gui/MemorySpoolerPort.h"
#include "platform/mail/SimpleMail.h"
#include "tests/events/EventsFixture.h"
#include "tests/shell/EventRecording.h"
#include "tests/shell/ScriptedConversations.h"
#include "tests/support/SmtpSink.h"

#include <clocale>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace vq {
namespace {

namespace fs = std::filesystem;
// The test clock counts in units of 100 ns, so ten million of them make one second.
constexpr std::int64_t kSecond = 10'000'000;

// A report "Weekly" over device pc7 (10.0.0.7) and interface Lan, due on Tuesdays at 22:16, the
// fixture's day; the document under test takes the steps this thread is posted.
class ReportDocTest : public test::EventsFixture {
protected:
    // The device and the interface have to be in the store before a test calls Start, because
    // StartRunning looks up Lan in the model straight after it.
    void SetUp() override {
        EventsFixture::SetUp();
        SaveDevice("pc7", 2, "10.0.0.7");
        SaveNetwork("Lan", 0);
        CDisplayDoc::SetMonitorThread(&m_Monitor);
    }
    // The document goes first, so that RunSteps then only frees the reports still held by queued
    // messages instead of starting them. The monitor thread pointer is shared by all display
    // documents and points into this fixture, so it is cleared before the fixture goes away.
    void TearDown() override {
        m_Doc.reset();
        RunSteps();
        CDisplayDoc::SetMonitorThread(nullptr);
        EventsFixture::TearDown();
    }
    // Mailing is switched on by giving an address; an empty one leaves it off. Content 0 covers
    // the devices and interfaces, 1 just the selected ones. A failed ASSERT_TRUE leaves this
    // helper only, and the calling test goes on.
    void SaveReport(const std::string& name, int content = 0, const std::string& mailTo = {}) {
        CCfgReport report;
        report.SetSendEmail(mailTo.empty() ? 0 : 1);
        report.SetEmailAddress(mailTo);
        report.SetName(name);
        report.SetContent(content);
        report.SetPrintToFile(1);
        report.SetDay(2);
        // 30 December 1899 is day zero of OLE dates, so the value holds nothing but the time of
        // day, 22:16.
        report.SetTime(OleDateTime(1899, 12, 30, 22, 16, 0));
        ASSERT_TRUE(m_Store.SaveReport(report)) << m_Store.TakeLastError();
    }
    // Monitoring runs before the document exists, so its subjects send requests and wait for
    // replies. Tests that create m_Doc after Start alone get a document whose subjects wait for
    // nothing.
    void StartRunning() {
        Start();
        m_App->GetSystemDoc().FindNetwork("Lan")->GetNetwork()->SetAdapterIndex(0);
        StartMonitoring();
        m_Doc = std::make_unique<ReportDoc>();
    }
    // The caller owns the copy and passes it on to StartReport. The name must have been saved
    // before Start: FindReport answers null for an unknown one, and the result is used unchecked.
    std::unique_ptr<CCfgReport> Copy(const std::string& name) {
        return m_App->GetSystemDoc().FindReport(name)->Copy();
    }
    // Hands the posted report steps to the document, as the application does; answers how many.
    int RunSteps() {
        // The loop also takes steps that are posted while it runs. With nothing to wait for, a
        // report over pc7 and Lan started directly gives 2: one step moves on to Lan, the next
        // ends the run.
        int steps = 0;
        MSG msg;
        while (PeekMessage(&msg, 0, WM_REPORT_STEP, WM_REPORT_STEP, PM_REMOVE)) {
            // The message owns the report in lParam, so it is taken over before anything else is
            // decided. That way it is freed even when there is no document to receive it.
            std::unique_ptr<CCfgReport> report(reinterpret_cast<CCfgReport*>(msg.lParam));
            ++steps;
            if (!m_Doc) continue;
            // A wParam of 1 moves on to the next subject and carries no report to start. Other
            // values start the report in lParam, with 2 meaning run now.
            if (msg.wParam == 1)
                m_Doc->NextSubject();
            else
                m_Doc->StartReport(std::move(report), msg.wParam == 2);
        }
        return steps;
    }
    // The requests sent since the last look, as (owner kind, identifier).
    std::vector<std::pair<int, const void*>> TakeRequests() {
        // A request is matched to its slot by comparing its identifier with the document's eight
        // owner identifiers, so m_Doc must exist. An identifier that fits no slot gets -1, which
        // AnswerAll then rejects. Looking also takes the messages away, so a second call sees only
        // newer ones.
        std::vector<std::pair<int, const void*>> requests;
        for (Sent& sent : TakeSent(WM_Trend_Install, WM_Summary_Uninstall)) {
            if (!sent.action) continue;
            const void* identifier = sent.action->GetIdentifier();
            int kind = -1;
            for (int slot = 0; slot < 8; ++slot)
                if (m_Doc->GetOwnerIdentifier(slot) == identifier) kind = slot;
            requests.emplace_back(kind, identifier);
        }
        return requests;
    }
    // An empty first reply to every request, those given or else those sent since the last look.
    void AnswerAll(std::vector<std::pair<int, const void*>> requests = {}) {
        // An empty list means the same as no list: the requests are then fetched here. If none
        // were sent either, nothing is answered.
        if (requests.empty()) requests = TakeRequests();
        for (const auto& [slot, identifier] : requests) {
            ASSERT_GE(slot, 2);
            // Slots 6 and 7 are the network and device summaries, and slots 2 to 5 are
            // conversations. Each reply carries the request's own identifier and null data, so it
            // counts as an answer without bringing any rows.
            if (slot >= 6) {
                MonitorSummaryReply reply(identifier, nullptr, MODE_INITIALIZE, TimeRange());
                m_Doc->OnSummaryInitialize(reply, slot == 6 ? CDisplayDoc::kNetworkSummaryOwner
                                                            : CDisplayDoc::kDeviceSummaryOwner);
            } else {
                MonitorConversationReply reply(identifier, nullptr, MODE_INITIALIZE, TimeRange());
                // Indexed by slot: slot 2 gives kind 1 and slot 5 gives kind 4. The two leading
                // zeros only fill the places of slots 0 and 1, which the assertion above keeps
                // out.
                static const int kinds[] = {0, 0, 1, 2, 3, 4};
                m_Doc->OnConversationInitialize(reply, kinds[slot]);
            }
        }
    }
    fs::path ReportFolder() const { return m_Dir.Path() / ReportDoc::kReportFolder; }
    // A missing folder, or a plain file in its place, gives an empty list. The directory's order
    // is unspecified, so tests compare names only where at most one file is expected and otherwise
    // just count.
    std::vector<std::string> SavedFiles() const {
        std::vector<std::string> names;
        if (fs::is_directory(ReportFolder()))
            for (const auto& entry : fs::directory_iterator(ReportFolder()))
                names.push_back(entry.path().filename().string());
        return names;
    }
    // Splits at the line feed only, so the carriage return stays at the end of each line and
    // counts towards its length.
    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // Null until a test creates it; RunSteps allows for that, while TakeRequests and AnswerAll do
    // not.
    std::unique_ptr<ReportDoc> m_Doc;
};

TEST_F(ReportDocTest, ADueReportRunsDevicesThenInterfacesAndIsSaved) {
    SaveReport("Weekly");
    m_Clock.Set(test::LocalTicks(2026, 12, 8, 22, 16, 0));
    StartRunning();
    m_Doc->OnScheduleTick();
    // The second look in the same minute finds nothing new.
    m_Doc->OnScheduleTick();
    EXPECT_EQ(RunSteps(), 1);
    ASSERT_TRUE(m_Doc->IsBusy());

    // The device asks its summary, its protocols both ways and its hosts; the interface one less.
    auto requests = TakeRequests();
    EXPECT_EQ(requests.size(), 4u);
    // A tick while replies are outstanding must neither queue the report again nor end the
    // subject. The single step expected after the replies would show either.
    m_Doc->OnScheduleTick();
    for (const auto& [slot, identifier] : requests) {
        if (slot == 7) {
            MonitorSummaryReply reply(identifier, nullptr, MODE_INITIALIZE, TimeRange());
            m_Doc->OnSummaryInitialize(reply, CDisplayDoc::kDeviceSummaryOwner);
        } else {
            MonitorConversationReply reply(identifier, nullptr, MODE_INITIALIZE, TimeRange());
            // For slots 2, 4 and 5, the ones a device uses here, this gives the same kinds as the
            // table in AnswerAll: 1, 3 and 4.
            m_Doc->OnConversationInitialize(reply, slot == 2 ? 1 : slot == 4 ? 3 : 4);
            // A second reply of the same request counts nothing.
            m_Doc->OnConversationInitialize(reply, slot == 2 ? 1 : slot == 4 ? 3 : 4);
        }
    }
    EXPECT_EQ(RunSteps(), 1);
    requests = TakeRequests();
    EXPECT_EQ(requests.size(), 3u);
    // Ten seconds stay within the minute 22:16 and well under the 60 second time-out, so the file
    // name holds and the subject is ended by its replies.
    m_Clock.Advance(10 * kSecond);
    AnswerAll(requests);
    EXPECT_EQ(RunSteps(), 1);
    EXPECT_FALSE(m_Doc->IsBusy());

    ASSERT_EQ(SavedFiles(), std::vector<std::string>{"Weekly 08December2026 2216.txt"});
    // Binary mode keeps the carriage returns, which the comparison with the document's text needs.
    std::ifstream file(ReportFolder() / "Weekly 08December2026 2216.txt", std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(saved, m_Doc->GetReportText());
    const auto device = saved.find("Device Name:");
    const auto network = saved.find("Network Interface:");
    ASSERT_NE(device, std::string::npos);
    ASSERT_NE(network, std::string::npos);
    EXPECT_LT(device, network);
    const std::vector<std::string> lines = Lines(saved);
    EXPECT_NE(lines[0].find("Weekly -  December 08 2026, 22:16 "), std::string::npos) << lines[0];
    // A row has two columns of 60 characters. The label takes 12 and is padded by 48, pc7 takes 3
    // and is padded by 57, and the carriage return makes 121, the length checked for the other
    // rows below.
    const std::string nameRow = "Device Name:" + std::string(60 - 12, ' ') + "pc7" + std::string(57, ' ') + "\r";
    EXPECT_EQ(lines[3], nameRow);
    for (const std::string& line : lines)
        EXPECT_TRUE(line == "\r" || line.size() == 121 || line.find(" -  December") != std::string::npos) << line;
    // The summary table shows up once its reply came; the interface has the shorter table.
    EXPECT_NE(saved.find("Bytes In:"), std::string::npos);
    EXPECT_NE(saved.find("Bytes     "), std::string::npos);
    EXPECT_NE(saved.find("Report generated by Vorquel"), std::string::npos);
}

TEST_F(ReportDocTest, AReportStepQueuedAtExitIsFreedThere) {
    SaveReport("Weekly");
    m_Clock.Set(test::LocalTicks(2026, 12, 8, 22, 16, 0));
    StartRunning();
    ReportDoc::ScheduleDueReport();
    MSG msg;
    // PM_NOREMOVE only looks. Taking the message out would make the test the owner of the copy and
    // leave nothing for ExitInstance to free.
    ASSERT_TRUE(PeekMessage(&msg, 0, WM_REPORT_STEP, WM_REPORT_STEP, PM_NOREMOVE));
    m_App->ExitInstance();
    // The copy went with its message: a leak check sees it if it did not.
    EXPECT_FALSE(PeekMessage(&msg, 0, WM_REPORT_STEP, WM_REPORT_STEP, PM_NOREMOVE));
}

TEST_F(ReportDocTest, ASubjectNeverAnsweredEndsAtTheTimeOut) {
    SaveReport("Weekly");
    // Not the report's minute, so the ticks only watch the time-out.
    m_Clock.Set(test::LocalTicks(2026, 12, 8, 20, 0, 0));
    StartRunning();
    m_Doc->StartReport(Copy("Weekly"), false);
    EXPECT_EQ(TakeRequests().size(), 4u);
    // The limit is 60 seconds: at 20:00:59 the subject is still waiting, at 20:01:00 it is given
    // up. The interface started afterwards has a full 60 seconds of its own.
    m_Clock.Advance(59 * kSecond);
    m_Doc->OnScheduleTick();
    EXPECT_EQ(RunSteps(), 0);
    m_Clock.Advance(1 * kSecond);
    m_Doc->OnScheduleTick();
    // The device's section is written with what came, and its requests are cancelled.
    EXPECT_NE(m_Doc->GetReportText().find("Device Name:"), std::string::npos);
    EXPECT_EQ(m_Doc->GetReportText().find("Bytes In:"), std::string::npos);
    EXPECT_EQ(TakeSent(WM_Trend_Uninstall, WM_Summary_Uninstall).size() > 0, true);
    EXPECT_EQ(RunSteps(), 1);
    m_Clock.Advance(60 * kSecond);
    m_Doc->OnScheduleTick();
    RunSteps();
    EXPECT_FALSE(m_Doc->IsBusy());
}

TEST_F(ReportDocTest, SubjectsAwaitingNothingAreWrittenAtOnce) {
    SaveReport("Weekly");
    Start();
    // Monitoring is not running: no request goes out, so none is awaited.
    m_Doc = std::make_unique<ReportDoc>();
    m_Doc->StartReport(Copy("Weekly"), false);
    EXPECT_TRUE(TakeRequests().empty());
    // StartReport writes the device's section itself. The first step then writes the interface and
    // the second ends the run, hence 2.
    EXPECT_EQ(RunSteps(), 2);
    EXPECT_FALSE(m_Doc->IsBusy());
    EXPECT_NE(m_Doc->GetReportText().find("Network Interface:"), std::string::npos);
    EXPECT_EQ(SavedFiles().size(), 1u);
}

TEST_F(ReportDocTest, AReportDueDuringARunWaitsAndRunsNext) {
    SaveReport("Weekly");
    SaveReport("Daily");
    StartRunning();
    m_Doc->StartReport(Copy("Weekly"), false);
    m_Doc->StartReport(Copy("Daily"), false);
    EXPECT_EQ(m_Doc->GetWaitingCount(), 1u);
    // Nothing is posted back while it waits.
    EXPECT_EQ(RunSteps(), 0);
    // Each pair of AnswerAll and RunSteps finishes one subject. After the second pair Weekly is
    // done and Daily has left the queue, already waiting for its device's replies; the last two
    // pairs finish Daily.
    AnswerAll();
    RunSteps();
    AnswerAll();
    RunSteps();
    EXPECT_TRUE(m_Doc->IsBusy());
    EXPECT_EQ(m_Doc->GetWaitingCount(), 0u);
    AnswerAll();
    RunSteps();
    EXPECT_NE(m_Doc->GetReportText().find("Daily -"), std::string::npos);
    AnswerAll();
    RunSteps();
    EXPECT_FALSE(m_Doc->IsBusy());
    EXPECT_EQ(SavedFiles().size(), 2u);
}

TEST_F(ReportDocTest, FileNamesAndFolders) {
    struct Case {
        const char* name;
        const char* locale;
        bool plainFileInTheWay;
        std::vector<std::string> saved;
    };
    // The month name stays English under a German locale, a slash in the report name becomes a
    // hyphen, and a plain file where the folder should be means nothing is saved, though the run
    // still ends.
    const Case cases[] = {
        {"Weekly", "C", false, {"Weekly 05March2002 1005.txt"}},
        {"Weekly", "de_DE.UTF-8", false, {"Weekly 05March2002 1005.txt"}},
        {"a/b", "C", false, {"a-b 05March2002 1005.txt"}},
        {"Weekly", "C", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.locale);
        // Weekly is saved more than once, but always with the same settings, so it does not matter
        // which one Copy finds.
        SaveReport(c.name);
    }
    Start();
    m_Doc = std::make_unique<ReportDoc>();
    m_Clock.Set(test::LocalTicks(2002, 3, 5, 10, 5, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.locale);
        fs::remove_all(ReportFolder());
        if (c.plainFileInTheWay) std::ofstream(ReportFolder()) << "x";
        // The name is copied into a string because a later setlocale call may overwrite the buffer
        // it points to. The old locale is restored before the checks, so a failing one cannot
        // leave it changed.
        const std::string previous = std::setlocale(LC_ALL, nullptr);
        const bool localeKnown = std::setlocale(LC_ALL, c.locale) != nullptr;
        m_Doc->StartReport(Copy(c.name), false);
        RunSteps();
        std::setlocale(LC_ALL, previous.c_str());
        // A locale that is not installed cannot be tested, but the report has run to its end by
        // now, so the document is free for the next case.
        if (!localeKnown) continue;
        EXPECT_FALSE(m_Doc->IsBusy());
        if (c.plainFileInTheWay)
            EXPECT_TRUE(fs::is_regular_file(ReportFolder()));
        else
            EXPECT_EQ(SavedFiles(), c.saved);
    }
    fs::remove_all(ReportFolder());
}

TEST_F(ReportDocTest, SelectedItemsWithNothingMarkedSaveAnEmptyTextAtOnce) {
    SaveReport("Picked", 1);
    StartRunning();
    m_Doc->StartReport(Copy("Picked"), false);
    // With no subject to visit, the run ends inside StartReport itself, so no step has to be
    // handled first.
    EXPECT_FALSE(m_Doc->IsBusy());
    EXPECT_TRUE(TakeRequests().empty());
    ASSERT_EQ(SavedFiles().size(), 1u);
    EXPECT_EQ(fs::file_size(ReportFolder() / SavedFiles()[0]), 0u);
}

TEST_F(ReportDocTest, EachSectionIsItsOwnPrintJobAndRunNowSavesNothing) {
    MemorySpoolerPort spooler;
    spooler.AddPrinter("raw", {}, true);
    // The port is global and this spooler is a local object, so the previous port is put back
    // before the test returns.
    SpoolerPort* previous = SetSpoolerPort(&spooler);
    CCfgReport printed;
    printed.SetName("Printed");
    printed.SetPrint(1);
    printed.SetPrintToFile(1);
    ASSERT_TRUE(m_Store.SaveReport(printed));
    SaveReport("Weekly");
    Start();
    m_Doc = std::make_unique<ReportDoc>();
    const struct {
        const char* report;
        bool runNow;
        // Weekly is set to be saved and not to be printed, yet run now prints it and saves
        // nothing. Printed runs as scheduled and does both.
        std::size_t saved;
    } cases[] = {{"Weekly", true, 0}, {"Printed", false, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report);
        fs::remove_all(ReportFolder());
        const std::size_t jobsBefore = spooler.Jobs().size();
        m_Doc->StartReport(Copy(c.report), c.runNow);
        RunSteps();
        EXPECT_FALSE(m_Doc->IsBusy());
        // One job for pc7 and one for Lan, in that order, on top of those left by the previous
        // case.
        ASSERT_EQ(spooler.Jobs().size(), jobsBefore + 2);
        EXPECT_NE(spooler.Jobs()[jobsBefore].bytes.find("Device Name:"), std::string::npos);
        EXPECT_NE(spooler.Jobs()[jobsBefore + 1].bytes.find("Network Interface:"), std::string::npos);
        EXPECT_EQ(SavedFiles().size(), c.saved);
    }
    SetSpoolerPort(previous);
}

TEST_F(ReportDocTest, TheTextIsMailedUnderTheReportsName) {
    struct Case {
        const char* address;
        bool refuseData;
        std::vector<std::pair<int, std::string>> events;
    };
    const Case cases[] = {
        {"ops@example.org", false, {}},
        {"nobody", false, {{285, "nobody"}}},
        {"ops@example.org", true, {{286, ""}}},
    };
    SaveReport("Weekly", 0, "ops@example.org");
    // Nobody covers selected items with none marked, so its text is empty; the unusable address is
    // still reported.
    SaveReport("Nobody", 1, "nobody");
    Start();
    m_App->SetRegistryKey(COstrelixApp::kRegistryKey);
    m_App->WriteProfileString("Mail", "From", "monitor@example.org");
    m_Doc = std::make_unique<ReportDoc>();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.address) + (c.refuseData ? " refused" : ""));
        test::SmtpSink sink({}, c.refuseData);
        // Each case has its own sink with its own address, so the server setting is written and
        // LoadMapi called again every time.
        m_App->WriteProfileString("Mail", "Server", sink.Url().c_str());
        ASSERT_TRUE(m_App->LoadMapi());
        const std::size_t before = test::SystemEvents(Log()).size();
        m_Doc->StartReport(Copy(c.address == std::string("nobody") ? "Nobody" : "Weekly"), false);
        RunSteps();
        ASSERT_NE(Log().GetMailer(), nullptr);
        Log().GetMailer()->Flush();
        Pump();
        const auto events = test::SystemEvents(Log());
        // The log keeps the events of earlier cases, so only those added since the count was taken
        // are compared.
        EXPECT_EQ(std::vector(events.begin() + std::ptrdiff_t(before), events.end()), c.events);
        if (!c.events.empty()) continue;
        const auto sessions = sink.Sessions();
        ASSERT_FALSE(sessions.empty());
        // The mail itself is the last but one entry of the session. With fewer than two entries
        // the subtraction wraps to a huge index, and at() throws instead of reading past the end.
        const std::string& content = sessions.back().at(sessions.back().size() - 2);
        EXPECT_NE(content.find("\r\nSubject: Weekly\r\n"), std::string::npos) << content;
        EXPECT_NE(content.find("Device Name:"), std::string::npos) << content;
    }
}

// A scheduled report mailed with the configuration's password to a server without TLS: no password
// and no report cross the network, and the event log says why, once.
TEST_F(ReportDocTest, AReportMailedWithAPasswordToAServerWithoutTlsIsRefusedInWords) {
    SaveReport("Weekly", 0, "ops@example.org");
    Start();
    m_App->SetRegistryKey(COstrelixApp::kRegistryKey);
    test::SmtpSink sink;
    m_App->WriteProfileString("Mail", "Server", sink.Url().c_str());
    m_App->WriteProfileString("Mail", "From", "monitor@example.org");
    ASSERT_TRUE(m_App->LoadMapi());
    // The user and password are set after LoadMapi and still take effect, as the failed logon
    // expected below shows.
    m_App->GetRootRecord()->SetUseDefaultLogon(false);
    m_App->GetRootRecord()->SetMessagingUser("ops");
    m_App->GetRootRecord()->SetMessagingPassword("pw");
    m_Doc = std::make_unique<ReportDoc>();
    m_Doc->StartReport(Copy("Weekly"), false);
    RunSteps();
    ASSERT_NE(Log().GetMailer(), nullptr);
    Log().GetMailer()->Flush();
    Pump();
    EXPECT_EQ(test::SystemEvents(Log()), (std::vector<std::pair<int, std::string>>{
                                             {COstrelixApp::kMailLogonFailed,
                                              "the mail server offers no TLS: the password was not sent"}}));
    const auto sessions = sink.Sessions();
    ASSERT_EQ(sessions.size(), 1u) << "the refused logon, and no mail after it";
    // rfind with position 0 matches only at the start of the line, so this demands that no line
    // begins with AUTH or MAIL.
    for (const std::string& line : sessions[0])
        EXPECT_TRUE(line.rfind("AUTH", 0) != 0 && line.rfind("MAIL", 0) != 0) << line;
}

// The editor's operations: a new report joins the model with its subjects' membership stored, a
// rename keeps one row through repeated saves, a failed write changes nothing, and deleting frees.
TEST_F(ReportDocTest, TheEditorStoresRenamesAndDeletesAReport) {
    Start();
    COstrelixSystemDoc& system = m_App->GetSystemDoc();
    ExplorerInfo* pc7 = system.FindDevice("pc7");
    // Both helpers read the store afresh rather than the model, so they show what was really
    // written. The store holds one device and one interface, hence at(0).
    const auto storedNames = [&] {
        CfgList<CCfgReport> reports;
        EXPECT_TRUE(m_Store.LoadReports(reports));
        std::vector<std::string> names;
        for (const auto& report : reports) names.push_back(report->GetName());
        return names;
    };
    const auto storedMember = [&](int id) {
        CfgList<CCfgDevice> devices;
        EXPECT_TRUE(m_Store.LoadDevices(devices));
        CfgList<CCfgNet> networks;
        EXPECT_TRUE(m_Store.LoadNetworks(networks));
        return std::pair(devices.at(0)->IsReportMember(id), networks.at(0)->IsReportMember(id));
    };

    // Never stored: deleting only frees it.
    ReportDoc draft;
    draft.OpenReport("Draft");
    draft.DeleteReport();
    EXPECT_EQ(draft.GetReport(), nullptr);
    EXPECT_TRUE(storedNames().empty());

    ReportDoc editor;
    editor.OpenReport("Monthly");
    CCfgReport* report = editor.GetReport();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(system.FindReport("Monthly"), nullptr);
    report->SetContent(1);
    editor.GetReport();
    ASSERT_TRUE(editor.GetSubjectList().empty());
    ASSERT_EQ(editor.GetExcludedList().size(), 2u);
    // The subject selection moves pc7 over, as its ">>>" does.
    std::erase(editor.GetExcludedList(), pc7);
    editor.GetSubjectList().push_back(pc7);

    // A write refused part way: no row, no membership, the report still the editor's own.
    auto writer = db::Database::Open(DatabasePath());
    writer->Execute("CREATE TRIGGER refuse BEFORE INSERT ON CFGDEVICE BEGIN SELECT RAISE(ABORT, 'no'); END");
    EXPECT_FALSE(editor.SaveReport());
    EXPECT_FALSE(m_Boxes.texts.empty());
    EXPECT_TRUE(storedNames().empty());
    EXPECT_EQ(system.FindReport("Monthly"), nullptr);
    EXPECT_TRUE(report->IsNew());
    writer->Execute("DROP TRIGGER refuse");

    ASSERT_TRUE(editor.SaveReport());
    // The model holds the very object the editor created, not a copy, so report stays valid and
    // the rename below goes through it.
    EXPECT_EQ(system.FindReport("Monthly"), report);
    EXPECT_FALSE(report->IsNew());
    const int id = report->GetId();
    ASSERT_GT(id, 0);
    EXPECT_EQ(storedMember(id), std::pair(true, false));
    EXPECT_TRUE(pc7->GetDevice()->IsReportMember(id));

    report->SetName("Quarterly");
    ASSERT_TRUE(editor.SaveReport());
    ASSERT_TRUE(editor.SaveReport());
    EXPECT_EQ(storedNames(), std::vector<std::string>{"Quarterly"});
    EXPECT_EQ(editor.GetReportName(), "Quarterly");
    EXPECT_EQ(report->GetId(), id);

    // The report is gone after this, so the checks look it up by name and no longer touch the
    // pointer.
    editor.DeleteReport();
    EXPECT_TRUE(storedNames().empty());
    EXPECT_EQ(system.FindReport("Quarterly"), nullptr);
    EXPECT_TRUE(system.GetReports().empty());
}

} // namespace
} // namespace vq
