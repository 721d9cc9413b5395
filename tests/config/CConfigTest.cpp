/*
 * Exercises CConfig against real SQLite files: creating a database from the template, opening it,
 * then saving, loading, deleting and replacing log groups and levels. Most tests use the
 * CConfigTest fixture, which gives each one a temporary folder, and start with OpenNew(), because
 * load and save calls need an open database. Results are checked through CConfig itself, through a
 * second connection from Raw(), or through the sqlite3 command line. Failures show up in two
 * places: CreateDatabase reports through the message callback, while the other calls leave a text
 * for TakeLastError(). Cases that need lowered limits or privileges run in a child process.
 */
#include "config/CConfig.h"

#include "config/CCfgLogGroup.h"
#include "config/CCfgLogGroupLevel.h"
#include "config/CCfgOstrelix.h"
#include "platform/db/Database.h"
#include "tests/config/ConfigFixture.h"
#include "tests/support/ChildProcess.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <sys/resource.h>
#include <unistd.h>

namespace vq {
namespace {

// Runs one statement through the sqlite3 command-line tool, so the answer does not depend on the
// project's own database layer. The shell sees the SQL inside double quotes and the path inside
// single quotes, so the SQL must avoid double quotes, dollar signs and backticks, and the path
// must avoid single quotes. The tool's trailing newline stays in the result, so expected texts end
// in one.
std::string Shell(const std::string& database, const std::string& sql) {
    std::string command = "sqlite3 '" + database + "' \"" + sql + "\"";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::string output;
    char buffer[4096];
    while (size_t count = std::fread(buffer, 1, sizeof buffer, pipe.get()))
        output.append(buffer, count);
    return output;
}

TEST(ConfigTemplateTest, TemplateHoldsEveryTableInItsStoredLayout) {
    // A later test cuts the template to 9,999 bytes; this lower bound guarantees that the cut
    // really removes something.
    ASSERT_GT(fs::file_size(kTemplate), 10'000u);
    EXPECT_EQ(Shell(kTemplate, "PRAGMA integrity_check"), "ok\n");
    // In delete mode a closed database is one file with no write-ahead log beside it, so copying
    // that single file copies the whole database.
    EXPECT_EQ(Shell(kTemplate, "PRAGMA journal_mode"), "delete\n");
    struct Case {
        const char* table;
        int columns;
        const char* column1;
    };
    const Case cases[] = {
        {"CFGOSTRELIX", 31, "DBVersion"},       {"CFGREPORT", 11, "REPORTNAME"},
        {"CFGDEVICE", 18, "DEVName"},           {"CFGCLASS", 6, "CLASSNAME"},
        {"CFGCLASSEVENT", 31, "CLASSNAME"},     {"CFGDEVICEEVENT", 31, "DEVICENAME"},
        {"CFGNETWORKEVENT", 31, "NETWORKNAME"}, {"CFGNETWORK", 14, "NETWORKNAME"},
        {"CFGLOGGROUP", 3, "LOGGROUP_NAME"},    {"CFGLOGGROUP_LEVEL", 21, "LOGGROUPNAME"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        std::string table = c.table;
        EXPECT_EQ(Shell(kTemplate, "SELECT count(*) FROM pragma_table_info('" + table + "')"),
                  std::to_string(c.columns) + "\n");
        // Column ids start at 0, so cid < 2 picks the first two columns: ID, then the table's own
        // first column.
        EXPECT_EQ(Shell(kTemplate, "SELECT name FROM pragma_table_info('" + table + "') WHERE cid < 2"),
                  "ID\n" + std::string(c.column1) + "\n");
    }
}

TEST_F(CConfigTest, CreateDatabaseCopiesTheTemplateUnderTheConfigName) {
    ASSERT_TRUE(m_Config.CreateDatabase(m_Dir.Path().string(), "net"));
    EXPECT_EQ(test::ReadFile(m_Path), test::ReadFile(kTemplate));
    // The extension is added only where it is missing: "net" becomes net.vqd, "other.vqd" stays as
    // it is, and "net.old" becomes net.old.vqd because .old does not count as the extension. The
    // folder is accepted with or without a trailing slash.
    ASSERT_TRUE(m_Config.CreateDatabase(m_Dir.Path().string(), "other.vqd"));
    EXPECT_TRUE(fs::exists(m_Dir.File("other.vqd")));
    ASSERT_TRUE(m_Config.CreateDatabase(m_Dir.Path().string() + "/", "net.old"));
    EXPECT_TRUE(fs::exists(m_Dir.File("net.old.vqd")));
    EXPECT_TRUE(m_Messages.empty());
    EXPECT_TRUE(TempFilesLeft().empty());

    // CheckDatabaseFile works on a descriptor the caller opened, and the caller closes it
    // afterwards.
    int file = ::open(m_Path.c_str(), O_RDONLY);
    EXPECT_TRUE(m_Config.CheckDatabaseFile(file));
    ::close(file);
    ASSERT_TRUE(m_Config.Open(m_Path, m_Dir.Path().string()));
    auto root = m_Config.LoadRoot();
    ASSERT_NE(root, nullptr) << m_Config.TakeLastError();
    EXPECT_EQ(root->GetDbVersion(), "DBV2.0a");
}

TEST_F(CConfigTest, CreateDatabaseLeavesAnExistingFileUntouched) {
    test::WriteFile(m_Path, "precious");
    // With no permissions an ordinary user cannot read the file, so the refusal has to come from
    // its presence and not from its content. Read permission returns below only so that the test
    // can compare the bytes.
    fs::permissions(m_Path, fs::perms::none);
    EXPECT_FALSE(m_Config.CreateDatabase(m_Dir.Path().string(), "net.vqd"));
    fs::permissions(m_Path, fs::perms::owner_read);
    EXPECT_EQ(test::ReadFile(m_Path), "precious");
    EXPECT_EQ(m_Messages, std::vector<std::string>{"Database already exists."});
    EXPECT_TRUE(TempFilesLeft().empty());
}

TEST_F(CConfigTest, CreateDatabaseFailuresLeaveNoFile) {
    // This second CConfig reports into the same m_Messages, so the two failures below arrive in
    // one list in call order: first the missing template, then the missing target folder.
    CConfig noTemplate{{}, [this](const std::string& text) { m_Messages.push_back(text); }};
    noTemplate.SetProgramFolder(m_Dir.File("nowhere"));
    EXPECT_FALSE(noTemplate.CreateDatabase(m_Dir.Path().string(), "net"));
    EXPECT_FALSE(m_Config.CreateDatabase(m_Dir.File("nowhere"), "net"));
    EXPECT_EQ(m_Messages, (std::vector<std::string>{"Error accessing configuration database template.  - 2",
                                                    "Error creating new configuration database. - 2"}));
    EXPECT_FALSE(fs::exists(m_Path));

    // A file-size limit below the template's size makes the copy fail after its first block.
    test::RunInChild([&] {
        // Exceeding the file-size limit raises SIGXFSZ, which ends the process by default.
        // Ignoring it makes the write return an error instead, and that error path is what is
        // tested here.
        std::signal(SIGXFSZ, SIG_IGN);
        // The limit covers the whole process, and a lowered hard limit cannot be raised again
        // without privilege, which is why this runs in a child. The number ending the message
        // depends on the failure: 2 above for a missing path, 13 here, 5 below for a folder that
        // cannot be written.
        rlimit limit{20'000, 20'000};
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        // The two messages from the earlier failures are still in the list and would break the
        // exact comparison.
        m_Messages.clear();
        EXPECT_FALSE(m_Config.CreateDatabase(m_Dir.Path().string(), "net"));
        EXPECT_EQ(m_Messages, std::vector<std::string>{"Error creating new configuration database. - 13"});
    });
    EXPECT_FALSE(fs::exists(m_Path));
    EXPECT_TRUE(TempFilesLeft().empty());

    constexpr fs::perms kReadableByAll = fs::perms::owner_all | fs::perms::group_read |
                                         fs::perms::group_exec | fs::perms::others_read |
                                         fs::perms::others_exec;
    // Others may list and enter the folder but not write to it, so the unprivileged child reaches
    // the target and fails only when it creates the file.
    fs::permissions(m_Dir.Path(), kReadableByAll);
    // The build folder may lie where the unprivileged child cannot enter: it reads a copy.
    const test::TempDir program;
    fs::permissions(program.Path(), kReadableByAll);
    fs::copy_file(kTemplate, program.Path() / fs::path(kTemplate).filename());
    m_Config.SetProgramFolder(program.Path().string());
    test::RunInChild([&] {
        test::BecomeUnprivileged();
        m_Messages.clear();
        EXPECT_FALSE(m_Config.CreateDatabase(m_Dir.Path().string(), "net"));
        EXPECT_EQ(m_Messages, std::vector<std::string>{"Error creating new configuration database. - 5"});
    });
    // Stronger than looking for net.vqd alone: a leftover temporary file under another name would
    // fail this too.
    EXPECT_TRUE(fs::is_empty(m_Dir.Path()));
}

TEST_F(CConfigTest, OpenRefusesWhatIsNotAConfigurationDatabase) {
    // An empty path is refused without an error text, unlike the failures below.
    EXPECT_FALSE(m_Config.Open("", m_Dir.Path().string()));
    EXPECT_EQ(m_Config.TakeLastError(), "");

    EXPECT_FALSE(m_Config.Open(m_Path, m_Dir.Path().string()));
    EXPECT_NE(m_Config.TakeLastError().find("No such file"), std::string::npos);
    // SQLite can create a missing file on open; a failed Open must not leave an empty database
    // behind.
    EXPECT_FALSE(fs::exists(m_Path));

    std::string junk(20'000, '\0');
    // The fixed seed gives the same junk bytes on each run, so a failure can be repeated.
    std::mt19937 random(5);
    for (auto& byte : junk)
        byte = static_cast<char>(random());
    test::WriteFile(m_Path, junk);
    int file = ::open(m_Path.c_str(), O_RDONLY);
    EXPECT_FALSE(m_Config.CheckDatabaseFile(file));
    ::close(file);
    EXPECT_FALSE(m_Config.Open(m_Path, m_Dir.Path().string()));
    EXPECT_NE(m_Config.TakeLastError().find("file is not a database"), std::string::npos);
    // TakeLastError hands the text over and clears it, so a second call returns an empty string.
    EXPECT_EQ(m_Config.TakeLastError(), "");

    // The cut file still begins with the template's genuine header, so a check of the first bytes
    // alone would accept it.
    test::WriteFile(m_Path, test::ReadFile(kTemplate).substr(0, 9'999));
    file = ::open(m_Path.c_str(), O_RDONLY);
    EXPECT_FALSE(m_Config.CheckDatabaseFile(file));
    ::close(file);

    CfgList<CCfgLogGroup> groups;
    // The failed Open calls above left nothing open, so loading reports that instead of returning
    // an empty list as success.
    EXPECT_FALSE(m_Config.LoadLogGroups(groups));
    EXPECT_EQ(m_Config.TakeLastError(), "No configuration database is open.");
}

TEST_F(CConfigTest, LogGroupsAndLevelsRoundTrip) {
    OpenNew();
    CCfgLogGroup group;
    // The slash, the single quotes and the two-byte UTF-8 character must all come back unchanged.
    group.SetName("Ops/Night 'A' \xc3\xa9");
    group.SetDescription("");
    ASSERT_TRUE(m_Config.SaveLogGroup(group));
    // Saving the same object again must update its row; the row count of 1 at the end of the test
    // proves that no second row was inserted.
    group.SetDescription("second save updates");
    ASSERT_TRUE(m_Config.SaveLogGroup(group));

    CCfgLogGroupLevel level;
    level.SetGroupName(group.GetName());
    level.SetName("Critical");
    level.SetDescription("d");
    level.SetReportEmail(true);
    level.SetEmailAddress("ops@example.org");
    level.SetEmailText("mail text");
    level.SetReportDialog(true);
    level.SetDialogMessage("dialog");
    level.SetDialogType(1);
    level.SetReportMultimedia(true);
    level.SetClip("alarm.wav");
    level.SetReportProgram(true);
    level.SetProgram("/bin/true");
    level.SetProgramParameters("-x");
    level.SetAckRequired(true);
    level.SetAutoAckMinutes(15);
    level.SetInertFlagA(true);
    level.SetInertMinutes(7);
    level.SetInertFlagB(true);
    level.SetResetMinutes(30);
    ASSERT_TRUE(m_Config.SaveLogGroupLevel(level));

    // A separate CConfig reads the file, so the values compared below come from the database and
    // not from state held by the object that saved them.
    CConfig reader;
    ASSERT_TRUE(reader.Open(m_Path, m_Dir.Path().string()));
    CfgList<CCfgLogGroup> groups;
    // Loading appends to the list it is given. The placeholder stays at index 0 and the loaded
    // group lands at index 1.
    groups.push_back(std::make_unique<CCfgLogGroup>());
    ASSERT_TRUE(reader.LoadLogGroups(groups));
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[1]->GetName(), group.GetName());
    EXPECT_EQ(groups[1]->GetDescription(), "second save updates");
    EXPECT_FALSE(groups[1]->IsNew());

    CfgList<CCfgLogGroupLevel> levels;
    ASSERT_TRUE(reader.LoadLogGroupLevels(levels));
    ASSERT_EQ(levels.size(), 1u);
    const auto& loaded = *levels[0];
    EXPECT_EQ(loaded.GetGroupName(), group.GetName());
    EXPECT_EQ(loaded.GetName(), "Critical");
    EXPECT_EQ(loaded.GetDescription(), "d");
    EXPECT_TRUE(loaded.GetReportEmail());
    EXPECT_EQ(loaded.GetEmailAddress(), "ops@example.org");
    EXPECT_EQ(loaded.GetEmailText(), "mail text");
    EXPECT_TRUE(loaded.GetReportDialog());
    EXPECT_EQ(loaded.GetDialogMessage(), "dialog");
    EXPECT_EQ(loaded.GetDialogType(), 1);
    EXPECT_TRUE(loaded.GetReportMultimedia());
    EXPECT_EQ(loaded.GetClip(), "alarm.wav");
    EXPECT_TRUE(loaded.GetReportProgram());
    EXPECT_EQ(loaded.GetProgram(), "/bin/true");
    EXPECT_EQ(loaded.GetProgramParameters(), "-x");
    EXPECT_TRUE(loaded.GetAckRequired());
    EXPECT_EQ(loaded.GetAutoAckMinutes(), 15);
    EXPECT_EQ(loaded.GetResetMinutes(), 30);
    EXPECT_FALSE(loaded.IsNew());

    // Column numbers start at 0 and include ID. A set flag is stored as -1, not 1. Columns 17 to
    // 19 hold 0 although the flag and number setters above were all given nonzero values, so not
    // each value set on the object reaches the table.
    auto row = Raw()->Prepare("SELECT * FROM CFGLOGGROUP_LEVEL");
    ASSERT_TRUE(row.Step());
    EXPECT_EQ(row.GetInt(4), -1);
    EXPECT_EQ(row.GetInt(17), 0);
    EXPECT_EQ(row.GetInt(18), 0);
    EXPECT_EQ(row.GetInt(19), 0);
    EXPECT_EQ(RowCount("CFGLOGGROUP"), 1);
}

TEST_F(CConfigTest, NamesAreValuesMatchedExactly) {
    OpenNew();
    // If names were pasted into the SQL text, the second one would close its quote and add a
    // condition that is true for each row, so deleting it would empty the table.
    for (const char* name : {"Router", "x' OR '1'='1", "x"}) {
        CCfgLogGroup group;
        group.SetName(name);
        ASSERT_TRUE(m_Config.SaveLogGroup(group));
    }
    CCfgLogGroup lower;
    lower.SetName("router");
    ASSERT_TRUE(m_Config.SaveLogGroup(lower));
    // "router" and "Router" are different names: three groups from the loop plus this one make 4
    // rows, where matching without case would leave 3.
    EXPECT_EQ(RowCount("CFGLOGGROUP"), 4);

    CCfgLogGroup quoted;
    quoted.SetName("x' OR '1'='1");
    ASSERT_TRUE(m_Config.DeleteLogGroup(quoted));
    // The wait succeeds although the test never calls Arm() before DeleteLogGroup; DeleteClass in
    // the next test does need that call.
    EXPECT_TRUE(m_Config.WaitForExecute(0));
    ASSERT_TRUE(m_Config.DeleteLogGroup(lower));
    // Deleting a name that was never saved still counts as success, and its apostrophe does not
    // break the statement.
    ASSERT_TRUE(m_Config.DeleteDevice("nobody's"));
    CfgList<CCfgLogGroup> groups;
    ASSERT_TRUE(m_Config.LoadLogGroups(groups));
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0]->GetName(), "Router");
    EXPECT_EQ(groups[1]->GetName(), "x");
}

TEST_F(CConfigTest, WaitForExecuteSeesOnlyAnArmedStatement) {
    OpenNew();
    EXPECT_FALSE(m_Config.WaitForExecute(0));
    ASSERT_TRUE(m_Config.DeleteClass("c"));
    // The delete itself succeeded, but nothing was armed beforehand, so there is no completion to
    // see.
    EXPECT_FALSE(m_Config.WaitForExecute(0));
    m_Config.Arm();
    ASSERT_TRUE(m_Config.DeleteClass("c"));
    EXPECT_TRUE(m_Config.WaitForExecute(0));
    // One armed statement satisfies one wait; the first call used it up.
    EXPECT_FALSE(m_Config.WaitForExecute(0));
}

TEST_F(CConfigTest, ReplacingLevelsIsAllOrNothing) {
    OpenNew();
    auto make = [](const std::string& group, const std::string& name) {
        auto level = std::make_unique<CCfgLogGroupLevel>();
        level->SetGroupName(group);
        level->SetName(name);
        return level;
    };
    CfgList<CCfgLogGroupLevel> old;
    old.push_back(make("G", "old1"));
    old.push_back(make("G", "old2"));
    old.push_back(make("H", "other group"));
    for (const auto& level : old)
        ASSERT_TRUE(m_Config.SaveLogGroupLevel(*level));

    CfgList<CCfgLogGroupLevel> fresh;
    fresh.push_back(make("G", "new1"));
    fresh.push_back(make("K", "carries its own group"));
    fresh.push_back(make("G", "new3"));
    // The trigger counts only rows of the fresh list. It sees 0 before "new1", 1 before the second
    // row and 2 before "new3", so the third insert aborts. It is not a TEMP trigger, so it lives
    // in the database file and also fires for m_Config's own connection.
    Raw()->Execute("CREATE TRIGGER fail_third BEFORE INSERT ON CFGLOGGROUP_LEVEL "
                   "WHEN (SELECT count(*) FROM CFGLOGGROUP_LEVEL WHERE LevelName LIKE 'new%' OR "
                   "LevelName LIKE 'carries%') = 2 BEGIN SELECT RAISE(ABORT, 'disk on fire'); END");
    // RAISE(ABORT) undoes only the failing insert. The removed old rows return, and the two
    // inserted ones vanish, only if the whole replacement is rolled back as one transaction.
    EXPECT_EQ(m_Config.ReplaceLogGroupLevels("G", fresh), 0);
    EXPECT_NE(m_Config.TakeLastError().find("disk on fire"), std::string::npos);
    CfgList<CCfgLogGroupLevel> stored;
    ASSERT_TRUE(m_Config.LoadLogGroupLevels(stored));
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0]->GetName(), "old1");
    EXPECT_EQ(stored[1]->GetName(), "old2");

    Raw()->Execute("DROP TRIGGER fail_third");
    // The result is the number of levels written. Group G loses old1 and old2 and the three fresh
    // rows follow "other group", which makes 4 rows. The level carrying group K keeps K and is not
    // moved to G.
    EXPECT_EQ(m_Config.ReplaceLogGroupLevels("G", fresh), 3);
    stored.clear();
    ASSERT_TRUE(m_Config.LoadLogGroupLevels(stored));
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_EQ(stored[0]->GetName(), "other group");
    EXPECT_EQ(stored[2]->GetGroupName(), "K");

    // An empty list removes G's levels and writes none, so success also returns 0 here; the return
    // value alone does not tell this from the failure above. The H and K rows remain.
    EXPECT_EQ(m_Config.ReplaceLogGroupLevels("G", {}), 0);
    stored.clear();
    ASSERT_TRUE(m_Config.LoadLogGroupLevels(stored));
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1]->GetGroupName(), "K");
}

TEST_F(CConfigTest, ReadOnlyFileRefusesSavesWithAText) {
    OpenNew();
    fs::permissions(m_Dir.Path(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    // A new database is its owner's alone; this one is shared for reading on purpose.
    fs::permissions(m_Path, fs::perms::others_read, fs::perm_options::add);
    test::RunInChild([&] {
        test::BecomeUnprivileged();
        // The database is opened only after privileges are dropped, because a connection opened
        // earlier would keep its write access.
        CConfig config;
        ASSERT_TRUE(config.Open(m_Path, m_Dir.Path().string())) << config.TakeLastError();
        CfgList<CCfgLogGroup> groups;
        EXPECT_TRUE(config.LoadLogGroups(groups));
        CCfgLogGroup group;
        group.SetName("g");
        EXPECT_FALSE(config.SaveLogGroup(group));
        EXPECT_NE(config.TakeLastError().find("readonly"), std::string::npos);
        // The delete must fail as well, with a text that names the database file.
        EXPECT_FALSE(config.DeleteLogGroup(group));
        EXPECT_NE(config.TakeLastError().find("net.vqd"), std::string::npos);
    });
}

} // namespace
} // namespace vq
