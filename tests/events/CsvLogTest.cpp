/*
 * Checks the dated CSV event log and the CLogBaseFile writer by reading real files back byte for
 * byte. Most tests start the application with CSV logging on, feed the log a traffic event or a
 * system event by code, and compare the folder, the file and the in-memory list. Write failures
 * come back as system event 281 through the thread's message queue, so a test must pump before it
 * looks for one. The other tests drive the writer or the folder naming directly, without an
 * application.
 */
#include "events/CLogBaseFile.h"
#include "tests/events/EventsFixture.h"
#include "tests/shell/EventRecording.h"
#include "tests/support/FileModes.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace vq {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps each CR and LF as written, which the exact comparisons need. A file that
// cannot be opened reads as an empty string, not as an error.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class CsvLogTest : public test::EventsFixture {
protected:
    std::string Folder() const { return m_Dir.File("site_log"); }
    // The date is the day the fixture's clock is set to, so the name holds only for logs opened
    // before a test moves the clock.
    std::string EventFile() const { return Folder() + "/Event_2026_12_08.txt"; }
    void StartLogging() {
        Start([](CCfgOstrelix& root) { root.SetCsvLogging(true); });
    }
    void Record(int code) {
        Log().OnSystemEvent(std::make_unique<SystemEventInfo>(code, OleDateTime::GetCurrentTime(), ""));
    }
};

// After the column line comes a line holding a lone CR, so the bytes are CR LF, then CR CR LF.
constexpr const char* kHeader = "Date-Time,Object,Event,Message\r\n\r\r\n";

TEST_F(CsvLogTest, TheEventFileIsDatedAndHoldsOneQuotedRecordPerTransaction) {
    SaveDevice("rou,ter\"1", 2, "10.0.0.1");
    SaveEvent(DeviceEvent("rou,ter\"1"));
    StartLogging();
    ASSERT_TRUE(Log().GetEventFile()->IsOpen());
    EXPECT_EQ(Log().GetEventFile()->GetPath(), EventFile());
    EXPECT_EQ(Read(EventFile()), kHeader);

    Log().RaiseEvent(EventOf("rou,ter\"1"), OleDateTime::GetCurrentTime());
    // The file is read while the log still has it in use, so the record must be on disk by the
    // time RaiseEvent returns. The comma in the device name becomes an underscore to keep the
    // column count.
    EXPECT_EQ(Read(EventFile()),
              std::string(kHeader) +
                  "Dec-08-2026,22:15:03,\"rou_ter\"1\",\"High Traffic Volume\",\"Active\",\"\"\r\n");
    // A write failure would still be waiting in the queue; without the pump the empty list would
    // prove nothing.
    Pump();
    EXPECT_TRUE(test::SystemEvents(Log()).empty());
}

// The logs say who talked to whom and when: under the usual umask the folder made for them, the
// event log and a CSV log are the user's alone, as is the database beside them.
TEST_F(CsvLogTest, TheLogFolderAndItsLogsAreTheUsersAlone) {
    // Set before logging starts because file modes are fixed at creation. The database was already
    // made in SetUp, so its 0600 does not depend on this line.
    const test::ScopedUmask umask;
    StartLogging();
    ASSERT_TRUE(Log().GetEventFile()->IsOpen());
    CLogBaseFile csv;
    ASSERT_TRUE(csv.Open(Folder() + "/Sum_router"));
    csv.WriteHeader("header");
    struct Case {
        std::string path;
        int mode;
    };
    const Case cases[] = {
        {DatabasePath(), 0600}, {Folder(), 0700}, {EventFile(), 0600}, {csv.GetPath(), 0600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(test::ModeOf(c.path), c.mode);
    }
}

TEST_F(CsvLogTest, TheLogFolderDropsTheLastFourCharactersOfTheDatabaseName) {
    // "site.vqd" less four characters is "site". Names of four characters or fewer leave nothing,
    // so only the "_log" suffix remains.
    EXPECT_EQ(LogDoc::LogFolder("/d", "site.vqd"), "/d/site_log");
    EXPECT_EQ(LogDoc::LogFolder("/d", "a.b"), "/d/_log");
    EXPECT_EQ(LogDoc::LogFolder("/d", "abcd"), "/d/_log");
}

TEST_F(CsvLogTest, ASuspendedFileComesBackWithItsHeaderAndKeepsItsDayPastMidnight) {
    fs::create_directories(Folder());
    CLogBaseFile file;
    ASSERT_TRUE(file.Open(Folder() + "/Hosts"));
    file.WriteHeader("Date-Time,Host");
    ASSERT_TRUE(file.WriteLine("one"));
    file.Suspend();
    // With the file gone, the next write has to make it again: "one" is lost and the header comes
    // back ahead of "two".
    fs::remove(file.GetPath());
    ASSERT_TRUE(file.WriteLine("two"));
    file.Suspend();
    EXPECT_EQ(Read(file.GetPath()), "Date-Time,Host\r\ntwo\r\n");

    // The day is fixed when the file is opened, so half a minute past midnight "three" is still
    // appended to the file of the 8th.
    m_Clock.Set(test::LocalTicks(2026, 12, 9, 0, 0, 30));
    ASSERT_TRUE(file.WriteLine("three"));
    file.Suspend();
    EXPECT_EQ(Read(Folder() + "/Hosts_2026_12_08.txt"), "Date-Time,Host\r\ntwo\r\nthree\r\n");
    EXPECT_FALSE(fs::exists(Folder() + "/Hosts_2026_12_09.txt"));

    // A writer without a header starts a file made again with an empty line.
    CLogBaseFile bare;
    ASSERT_TRUE(bare.Open(Folder() + "/Bare"));
    bare.Suspend();
    fs::remove(bare.GetPath());
    ASSERT_TRUE(bare.WriteLine("x"));
    EXPECT_EQ(Read(bare.GetPath()), "\r\nx\r\n");
    // The result ends in a comma so that the next field can follow directly; day and hour are
    // padded to two digits.
    EXPECT_EQ(CLogBaseFile::FormatDateTime(OleDateTime(2026, 3, 3, 9, 5, 7)), "Mar-03-2026,09:05:07,");
}

TEST_F(CsvLogTest, AFileWhereTheFolderShouldBeLeavesTheLogInMemory) {
    std::ofstream(Folder()) << "not a folder";
    StartLogging();
    Pump();
    EXPECT_EQ(test::SystemEventCodes(Log()), std::vector<int>{281});
    // Failing to make the folder also switches off the root record's keep-events setting, yet
    // later events still reach the list.
    EXPECT_FALSE(m_App->GetRootRecord()->GetKeepEventStatus());
    Record(493);
    EXPECT_EQ(test::SystemEventCodes(Log()), (std::vector<int>{281, 493}));
    EXPECT_EQ(Read(Folder()), "not a folder");
}

TEST_F(CsvLogTest, AFailingFileIsReportedOnceAndWritingResumesWhenItCanBeWritten) {
    StartLogging();
    Record(493);
    fs::remove(EventFile());
    // A directory under the file's name makes every write fail until it is removed.
    fs::create_directory(EventFile());
    Record(494);
    Pump();
    Record(411);
    Pump();
    const auto events = test::SystemEvents(Log());
    // 281 follows 494 because the failure is posted and only arrives with the pump. The write of
    // 411 fails too but adds no second 281.
    ASSERT_EQ(test::SystemEventCodes(Log()), (std::vector<int>{493, 494, 281, 411}));
    EXPECT_NE(events[2].second.find(EventFile()), std::string::npos) << events[2].second;

    fs::remove(EventFile());
    Record(412);
    Pump();
    EXPECT_EQ(test::SystemEventCodes(Log()).size(), 5u);
    const std::string text = Read(EventFile());
    // Searching backwards from position 0 can only match at the start, so this checks that the new
    // file begins with the header.
    EXPECT_EQ(text.rfind(kHeader, 0), 0u);
    EXPECT_NE(text.find("\"New IP device\""), std::string::npos) << text;
}

} // namespace
} // namespace vq
