/*
 * Checks how a raised event becomes a started program, a sound or a mail, and what the event log
 * records when that fails. The first test expands placeholders on a bare job. The others save
 * levels, a device and its events, call Start() so that the application loads them, then raise the
 * events and pump the messages. Mail is sent by a thread of its own, so most mail tests flush the
 * mailer before they look at the sink or the log. The receiving end is a script, a sound device
 * that writes to a file, or an SMTP sink run by the test.
 */
#include "events/EventMailer.h"
#include "events/NotificationJob.h"
#include "events/ProgramArguments.h"
#include "platform/mail/SimpleMail.h"
#include "platform/sys/Sound.h"
#include "tests/events/EventsFixture.h"
#include "tests/shell/EventRecording.h"
#include "tests/support/FifoRead.h"
#include "tests/support/SmtpSink.h"
#include "tests/support/TlsSmtpSink.h"
#include "tests/support/Watchdog.h"
#include "tests/support/WaveBytes.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/stat.h>

namespace vq {
namespace {

using Arguments = std::vector<std::string>;

// A value stays inside the argument its placeholder stands in, even with spaces or shell
// characters: "--name=[NM]" with the name "x; touch y" gives the one argument "--name=x; touch y".
// The program's path always comes first, alone if there are no parameters.
TEST(ProgramArguments, PlaceholdersExpandInsideTheirArgumentsOnly) {
    NotificationJob job;
    job.m_ProgramPath = "/opt/notify";
    job.m_Kind = EventInfo::kDevice;
    job.m_TypeName = "Slow Response";
    job.m_ObjectName = "pc7";
    job.m_GroupName = "Ops";
    job.m_LevelName = "Info";
    // [TM] gives this as "Tue 08 Dec 22:15", without the year and the seconds.
    job.m_Time = OleDateTime(2026, 12, 8, 22, 15, 3);
    // The third case keeps [OT] as written because the event is a system one, and [XX] because it
    // is no known placeholder. [LG] brings a space after the group, hence "Ops /Info". In the
    // fourth, quotes hold "at [TM]" together as one argument and an escaped quote becomes a plain
    // one.
    const struct {
        const char* parameters;
        int kind;
        const char* name;
        Arguments expected;
    } cases[] = {
        {"-t [ET] -n [NM]", EventInfo::kDevice, "pc7", {"/opt/notify", "-t", "Slow Response", "-n", "pc7"}},
        {"--name=[NM]", EventInfo::kDevice, "x; touch y", {"/opt/notify", "--name=x; touch y"}},
        {"[OT] [XX] [LG]/[LL]", EventInfo::kSystem, "pc7", {"/opt/notify", "[OT]", "[XX]", "Ops /Info"}},
        {"[OT] \"at [TM]\" a\\\"b",
         EventInfo::kNetwork,
         "pc7",
         {"/opt/notify", "Network", "at Tue 08 Dec 22:15", "a\"b"}},
        {"", EventInfo::kDevice, "pc7", {"/opt/notify"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parameters);
        job.m_Parameters = c.parameters;
        job.m_Kind = c.kind;
        job.m_ObjectName = c.name;
        EXPECT_EQ(ProgramArguments(job), c.expected);
    }
}

// The device's name holds a shell command, so a program started through a shell would give itself
// away. The tests choose what the level does through the callback, which runs while the level is
// being saved.
class ProgramNotificationTest : public test::EventsFixture {
protected:
    // An announced "Slow Response" of pc7 whose level starts the program with the parameters.
    void Announce(const std::string& program, const std::string& parameters) {
        AnnounceAt([&](CCfgLogGroupLevel& level) {
            level.SetReportProgram(true);
            level.SetProgram(program);
            level.SetProgramParameters(parameters);
        });
    }
    // An announced "Slow Response" of the device "x; touch y" at the level the test sets up.
    void AnnounceAt(const std::function<void(CCfgLogGroupLevel&)>& configure) {
        SaveLevels("Ops", {{"Info", false, 0, configure}});
        SaveDevice("x; touch y", 2, "10.0.0.7");
        CCfgDeviceEvent event = DeviceEvent("x; touch y");
        // The program test expects [ET] to come out as "Slow Response" for this type.
        event.SetType(13);
        SaveEvent(event);
        Start();
        EventInfo& info = EventOf("x; touch y");
        // The test raises the event directly, so it has to name the owning device itself, and
        // before the raising.
        info.m_Owner = &Device("x; touch y");
        Log().RaiseEvent(info, OleDateTime::GetCurrentTime());
        Pump();
    }
};

TEST_F(ProgramNotificationTest, TheProgramGetsItsArgumentsWithoutAShell) {
    // A fifo makes the test wait for the script itself: the read ends when the script has written
    // and closed its end, so no half-written file can be read.
    const std::string fifo = m_Dir.File("argv");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string script = m_Dir.File("notify.sh");
    // Each argument is printed on a line of its own, so "x; touch y" on a single line shows that
    // it arrived as one argument.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << fifo << "'\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    // Were the value given to a shell, "touch y" would make y here.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(m_Dir.Path());
    Announce(script, "-t [ET] -n [NM]");
    EXPECT_EQ(test::ReadFifo(fifo, std::chrono::seconds(30)), "-t\nSlow Response\n-n\nx; touch y\n");
    EXPECT_FALSE(std::filesystem::exists(m_Dir.File("y")));
    // The working directory belongs to the whole process, so later tests would otherwise run in
    // this test's directory.
    std::filesystem::current_path(previous);
    EXPECT_TRUE(test::SystemEvents(Log()).empty());
}

TEST_F(ProgramNotificationTest, AMissingProgramIsRecordedWithTheSystemsReason) {
    Announce(m_Dir.File("missing"), "-t [ET]");
    // The text is the system's own for a file that does not exist, so the record carries the
    // reason the start failed.
    EXPECT_EQ(test::SystemEvents(Log()),
              (std::vector<std::pair<int, std::string>>{{287, "No such file or directory"}}));
}

// Adds nothing to its base; it gives the sound test a suite name of its own while sharing
// AnnounceAt().
class SoundNotificationTest : public ProgramNotificationTest {};

// The level's sound goes to the sound device, here a recorder that keeps the samples it is given.
TEST_F(SoundNotificationTest, TheLevelsSoundReachesTheSoundDevice) {
    std::vector<std::uint8_t> samples;
    // The values run from 0 to 198 and start again, so samples lost, doubled or out of place show
    // up in the comparison.
    for (int i = 0; i < 4000; ++i)
        samples.push_back(std::uint8_t(i % 199));
    const std::string wave = m_Dir.File("alarm.wav");
    const auto bytes = test::Wave(1, 1, 8000, 8, samples);
    std::ofstream(wave, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const std::string recorded = m_Dir.File("recorded.raw");
    // With "raw" the file holds the bare samples and no header, so it can be compared with them
    // directly.
    SetSoundDevice("file:'" + recorded + "',raw");
    AnnounceAt([&](CCfgLogGroupLevel& level) {
        level.SetReportMultimedia(true);
        level.SetClip(wave);
    });
    // The recording is complete only when the sound has ended; read earlier, the file could be
    // short.
    WaitForSound();
    SetSoundDevice("default");
    std::ifstream in(recorded, std::ios::binary);
    const std::vector<std::uint8_t> played{std::istreambuf_iterator<char>(in),
                                           std::istreambuf_iterator<char>()};
    EXPECT_EQ(played, samples);
    EXPECT_TRUE(test::SystemEvents(Log()).empty());
}

// Raise() stops once the mails are with the mail thread, for tests that act while they are under
// way. Announce() also waits until they are sent and their outcome is in the log.
class MailNotificationTest : public test::EventsFixture {
protected:
    void TearDown() override {
        EventsFixture::TearDown();
        // The setting is not part of the fixture, so the one made by the TLS test would otherwise
        // reach the tests after it.
        SetMailCertificateAuthorities("");
    }

    // pc7's "High Traffic Volume", mailed to each address by a level of its own, raised once per
    // address; the mails are handed to the mail thread.
    void Raise(const test::SmtpSink& sink, const std::vector<std::string>& addresses) {
        // Level i is named "L" and its index and mails to address i: two addresses give L0 and L1.
        // Each callback keeps its own copy of the address, because it is called only later, by
        // SaveLevels().
        std::vector<Level> levels;
        for (std::size_t i = 0; i < addresses.size(); ++i)
            levels.push_back(
                {"L" + std::to_string(i), false, 0, [address = addresses[i]](CCfgLogGroupLevel& level) {
                     level.SetReportEmail(true);
                     level.SetEmailAddress(address);
                     level.SetDescription("mailed");
                 }});
        SaveLevels("Ops", levels);
        SaveDevice("pc7", 2, "10.0.0.7");
        for (std::size_t i = 0; i < addresses.size(); ++i) {
            CCfgDeviceEvent event = DeviceEvent("pc7");
            // Ties event i to level i, so each raising leads to one mail to one address.
            event.SetPrimaryLevel("L" + std::to_string(i));
            SaveEvent(event);
        }
        Start();
        m_App->SetRegistryKey(COstrelixApp::kRegistryKey);
        // The server and the sender are written under the key set just before, and must be there
        // when LoadMapi() is called.
        m_App->WriteProfileString("Mail", "Server", sink.Url().c_str());
        m_App->WriteProfileString("Mail", "From", "monitor@example.org");
        ASSERT_TRUE(m_App->LoadMapi());
        // Set before the events are raised, because a mail takes the credentials of that moment.
        if (!m_User.empty()) {
            m_App->GetRootRecord()->SetUseDefaultLogon(false);
            m_App->GetRootRecord()->SetMessagingUser(m_User);
            m_App->GetRootRecord()->SetMessagingPassword("pw");
        }
        for (std::size_t i = 0; i < addresses.size(); ++i) {
            EventInfo& info = EventOf("pc7", int(i));
            info.m_Owner = &Device("pc7");
            Log().RaiseEvent(info, OleDateTime::GetCurrentTime());
        }
        Pump();
        ASSERT_NE(Log().GetMailer(), nullptr);
    }
    // Raised as above, and every mail sent.
    void Announce(const test::SmtpSink& sink, const std::vector<std::string>& addresses) {
        Raise(sink, addresses);
        // Flush() waits for the mail thread; the second Pump() then lets the main thread take in
        // what that thread reports, so that failures are in the log when the test looks.
        Log().GetMailer()->Flush();
        Pump();
    }

    // Left empty, the default logon stays in use. A test that wants a named user sets this before
    // Raise().
    std::string m_User;
};

TEST_F(MailNotificationTest, TheMailNamesTheEventInItsSubjectAndBody) {
    test::SmtpSink sink;
    Announce(sink, {"ops@example.org"});
    const auto sessions = sink.Sessions();
    ASSERT_EQ(sessions.size(), 2u) << "the logon, then the mail";
    const auto& lines = sessions[1];
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "RCPT TO:<ops@example.org>"), 1);
    // The sink keeps the whole message as one entry, the last but one of the session. With fewer
    // than two entries at() throws instead of reading outside the vector.
    const std::string& content = lines.at(lines.size() - 2);
    EXPECT_NE(content.find("\r\nSubject: VorquelHigh Traffic Volume pc7\r\n"), std::string::npos) << content;
    EXPECT_NE(content.find("\r\n\r\nVorquel reports: High Traffic Volume @ Tue 08 Dec 22:15\r\n"
                           "Device pc7 \r\n"
                           "Log Group: Ops L0 mailed\r\n"
                           "Database: " +
                           DatabasePath() + "\r\nGenerated by Vorquel, the network monitor.\r\n"),
              std::string::npos)
        << content;
    EXPECT_TRUE(test::SystemEvents(Log()).empty());
}

// The mail thread logs on with the credentials of the moment the event was raised: the user may be
// editing the configuration on the main thread meanwhile.
TEST_F(MailNotificationTest, TheMailThreadLogsOnWithTheCredentialsHandedToIt) {
    const test::TestAuthority authority("Vorquel test authority");
    // The sink's certificate comes from the test's own authority, which the mail code must know
    // before it connects.
    SetMailCertificateAuthorities(authority.Pem());
    const auto secure = test::TlsSmtpSink(test::SmtpSink::Tls::kStartTls, authority);
    test::SmtpSink& sink = *secure;
    m_User = "ops";
    Raise(sink, {"ops@example.org"});
    // Changed after the raising and before the flush: a mail thread that read the record for
    // itself could log on as this user.
    m_App->GetRootRecord()->SetMessagingUser("someone else");
    Log().GetMailer()->Flush();
    const auto sessions = sink.Sessions();
    ASSERT_FALSE(sessions.empty());
    EXPECT_EQ(std::count(sessions[0].begin(), sessions[0].end(), "AG9wcwBwdw=="), 1)
        << "the logon names ops with password pw: " << testing::PrintToString(sessions[0]);
}

TEST_F(MailNotificationTest, BadAddressesAndRefusedMailsAreRecorded) {
    // The sink refuses this recipient. The other two addresses are turned down for their form: one
    // carries a line break that could add a header, the other has no domain. Those are recorded as
    // 285 with the address, the refusal as 286 with an empty text.
    test::SmtpSink sink({"<gone@example.org>"});
    Announce(sink, {"a@b.c\rBcc: x@y.z", "nobody", "gone@example.org"});
    EXPECT_EQ(test::SystemEvents(Log()), (std::vector<std::pair<int, std::string>>{
                                             {285, "a@b.c\rBcc: x@y.z"}, {285, "nobody"}, {286, ""}}));
}

// The password must not cross the network in clear: a server without TLS gets no AUTH and no
// mail, and the event log says why, once.
TEST_F(MailNotificationTest, AServerWithoutTlsGetsNoPasswordAndTheLogSaysWhy) {
    test::SmtpSink sink;
    m_User = "ops";
    Announce(sink, {"ops@example.org"});
    EXPECT_EQ(test::SystemEvents(Log()), (std::vector<std::pair<int, std::string>>{
                                             {COstrelixApp::kMailLogonFailed,
                                              "the mail server offers no TLS: the password was not sent"}}));
    const auto sessions = sink.Sessions();
    ASSERT_EQ(sessions.size(), 1u) << "the refused logon, and no mail after it";
    for (const std::string& line : sessions[0])
        EXPECT_TRUE(line.rfind("AUTH", 0) != 0 && line.rfind("MAIL", 0) != 0) << line;
}

TEST_F(MailNotificationTest, ARejectedMessageIsRecorded) {
    // The second argument makes the sink reject the message itself, which is recorded under the
    // same code as a refused recipient.
    test::SmtpSink sink({}, true);
    Announce(sink, {"ops@example.org"});
    EXPECT_EQ(test::SystemEventCodes(Log()), std::vector<int>{286});
}

TEST_F(MailNotificationTest, AServerThatNeverAnswersHoldsUpNeitherTheRaisingNorTheEnd) {
    test::SmtpSink sink({}, false, test::SmtpSink::kStall);
    {
        // Were the mail sent on this thread, the raising would wait out the ten seconds the
        // transfer gives a server to greet it.
        test::Watchdog watchdog(std::chrono::seconds(5));
        Raise(sink, {"ops@example.org"});
        EXPECT_FALSE(watchdog.Fired()) << "the raising waited for the server";
    }
    // The thread must be in the middle of its call before the application goes; otherwise a quick
    // end would prove nothing.
    ASSERT_TRUE(sink.WaitForSessions(1)) << "the mail thread never called";
    test::Watchdog watchdog(std::chrono::seconds(5));
    // Ending the application has to break off the stalled transfer. The sink then sees the
    // connection close, which the last check waits for.
    m_App.reset();
    EXPECT_FALSE(watchdog.Fired()) << "the end waited for the server";
    EXPECT_TRUE(sink.WaitForHangUps(1));
}

} // namespace
} // namespace vq
