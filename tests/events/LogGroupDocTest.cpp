// The log-group editor's document: loading a group's levels, editing them, and storing or
// reverting the edit against a configuration database of the test's own.
#include "events/LogGroupDoc.h"
#include "platform/db/Database.h"
#include "tests/events/EventsFixture.h"

#include <chrono>

namespace vq::test {
namespace {

// Every test starts from one group, Ops, with the level Info at its default settings and Warn,
// which needs acknowledgement and has 5 auto-acknowledge minutes. The helpers read the levels from
// three places, the database, the application's model and the open document, so a test can tell
// which of them an edit has reached.
class LogGroupDocTest : public EventsFixture {
protected:
    void SetUp() override {
        EventsFixture::SetUp();
        // Saved before the test calls Start(), because the application builds its model from what
        // the database holds by then.
        SaveLevels("Ops", {{"Info"}, {"Warn", true, 5}});
    }
    // The level rows of the group in the database, "name:ack" each, in row order.
    std::vector<std::string> StoredLevels(const std::string& group) {
        CfgList<CCfgLogGroupLevel> levels;
        EXPECT_TRUE(m_Store.LoadLogGroupLevels(levels));
        std::vector<std::string> rows;
        // The loaded list is not limited to one group, so it is filtered here. A group without
        // rows gives an empty vector, which is how the rename test sees that Ops and Ops2 are
        // gone.
        for (const auto& level : levels)
            if (level->GetGroupName() == group)
                rows.push_back(level->GetName() + ":" + (level->GetAckRequired() ? "ack" : "-"));
        return rows;
    }
    std::vector<std::string> ModelLevels(const std::string& group) {
        std::vector<CCfgLogGroupLevel*> levels;
        m_App->GetSystemDoc().GetLogGroupLevels(group, levels);
        // The names are copied out, so a result can be kept and compared after a later save, as
        // the refused save does.
        std::vector<std::string> names;
        for (const CCfgLogGroupLevel* level : levels)
            names.push_back(level->GetName());
        return names;
    }
    static std::vector<std::string> Names(const LogGroupDoc& document) {
        std::vector<std::string> names;
        for (const CCfgLogGroupLevel* level : document.GetLevels())
            names.push_back(level->GetName());
        return names;
    }
    static CCfgLogGroupLevel* Level(const LogGroupDoc& document, const std::string& name) {
        for (CCfgLogGroupLevel* level : document.GetLevels())
            if (level->GetName() == name) return level;
        // Null when no level has exactly this name. The tests use the result at once, so they ask
        // only for names the document holds.
        return nullptr;
    }
};

// A rename adds a copy under the new name and leaves the old level, which is why Warn is deleted
// in a step of its own. From Info and Warn the list becomes Info, Warn, info, Alert and, after the
// delete, Info, info, Alert.
TEST_F(LogGroupDocTest, ARenamedLevelIsStoredUnderItsNewNameAlone) {
    Start();
    LogGroupDoc document;
    ASSERT_TRUE(document.Load("Ops"));
    EXPECT_TRUE(m_App->IsLogGroupEditorOpen());
    EXPECT_EQ(Names(document), (std::vector<std::string>{"Info", "Warn"}));
    EXPECT_EQ(document.AddLevel("Info"), nullptr) << "the name is taken";
    EXPECT_NE(document.AddLevel("info"), nullptr) << "names compare exactly";

    ASSERT_TRUE(document.RenameLevel("Warn", "Alert"));
    // A newly added level such as info is stored without acknowledgement, so the flag on Alert can
    // only come from Warn.
    EXPECT_TRUE(Level(document, "Alert")->GetAckRequired()) << "the copy keeps the settings";
    ASSERT_TRUE(document.DeleteLevel(Level(document, "Warn")));
    EXPECT_FALSE(document.DeleteLevel(nullptr));
    ASSERT_TRUE(document.Save());
    EXPECT_EQ(StoredLevels("Ops"), (std::vector<std::string>{"Info:-", "info:-", "Alert:ack"}));
    EXPECT_EQ(ModelLevels("Ops"), (std::vector<std::string>{"Info", "info", "Alert"}));
    EXPECT_EQ(Names(document), (std::vector<std::string>{"Info", "info", "Alert"}));

    // A renamed group takes its levels along, and a second save renames from the stored name.
    document.SetGroupName("Ops2");
    ASSERT_TRUE(document.Save());
    document.SetGroupName("Ops3");
    ASSERT_TRUE(document.Save());
    EXPECT_EQ(StoredLevels("Ops3").size(), 3u);
    EXPECT_TRUE(StoredLevels("Ops").empty());
    EXPECT_TRUE(StoredLevels("Ops2").empty());
    CfgList<CCfgLogGroup> groups;
    ASSERT_TRUE(m_Store.LoadLogGroups(groups));
    ASSERT_EQ(groups.size(), 1u) << "one row, renamed twice";
    EXPECT_EQ(groups[0]->GetName(), "Ops3");
}

TEST_F(LogGroupDocTest, RevertPutsBackEveryLevelAsLoaded) {
    Start();
    // On the heap, because the test ends the document through OnCloseDocument() and has no delete
    // of its own.
    auto* document = new LogGroupDoc;
    ASSERT_TRUE(document->Load("Ops"));
    Level(*document, "Info")->SetAckRequired(true);
    Level(*document, "Warn")->SetAutoAckMinutes(50);
    document->AddLevel("Extra");
    ASSERT_TRUE(document->Save());
    // An ASSERT, since the revert shows nothing unless the edit has really been stored first.
    ASSERT_EQ(StoredLevels("Ops"), (std::vector<std::string>{"Info:ack", "Warn:ack", "Extra:-"}));

    document->Revert();
    EXPECT_EQ(StoredLevels("Ops"), (std::vector<std::string>{"Info:-", "Warn:ack"}));
    EXPECT_EQ(ModelLevels("Ops"), (std::vector<std::string>{"Info", "Warn"}));
    // Warn reads "Warn:ack" both before and after the revert, because only its minutes were
    // changed. They are looked up here to show that 50 went back to 5.
    const CCfgLogGroupLevel* warn = m_App->GetSystemDoc().FindLogGroupLevel("Ops", "Warn");
    ASSERT_NE(warn, nullptr);
    EXPECT_EQ(warn->GetAutoAckMinutes(), 5);
    // Closing frees the records the revert took out and lets another editor open.
    document->OnCloseDocument();
    EXPECT_FALSE(m_App->IsLogGroupEditorOpen());
}

TEST_F(LogGroupDocTest, ASaveTheDatabaseRefusesChangesNothing) {
    Start();
    LogGroupDoc document;
    ASSERT_TRUE(document.Load("Ops"));
    document.AddLevel("Extra");
    ASSERT_TRUE(document.DeleteLevel(Level(document, "Info")));
    // Taken after the edit and before the save, so the later comparison asks only whether the
    // failed save itself changed the model.
    const std::vector<std::string> model = ModelLevels("Ops");
    // The save gives up after 10 milliseconds of waiting for the lock, which the test holds until
    // Save() has returned.
    m_App->GetSystemDoc().GetStore().SetBusyTimeout(std::chrono::milliseconds(10));

    auto writer = db::Database::Open(DatabasePath());
    // BEGIN IMMEDIATE takes the write lock at once without changing a row, so the rollback leaves
    // the data as it was.
    writer->Execute("BEGIN IMMEDIATE");
    EXPECT_FALSE(document.Save());
    writer->Execute("ROLLBACK");
    ASSERT_EQ(m_Boxes.texts.size(), 1u);
    EXPECT_EQ(m_Boxes.texts[0].rfind("Database access error.", 0), 0u) << m_Boxes.texts[0];
    EXPECT_EQ(StoredLevels("Ops"), (std::vector<std::string>{"Info:-", "Warn:ack"}));
    EXPECT_EQ(ModelLevels("Ops"), model);
    EXPECT_NE(m_App->GetSystemDoc().FindLogGroupLevel("Ops", "Info"), nullptr);

    // The same edit goes through once the database is free.
    ASSERT_TRUE(document.Save());
    // Nothing was edited again after the failure, so the document must have kept both the added
    // Extra and the deletion of Info.
    EXPECT_EQ(StoredLevels("Ops"), (std::vector<std::string>{"Warn:ack", "Extra:-"}));
}

TEST_F(LogGroupDocTest, AMissingGroupOrLevelListIsToldAndLoadsNothingElse) {
    Start();
    LogGroupDoc missing;
    EXPECT_FALSE(missing.Load("Nope"));
    EXPECT_EQ(m_Boxes.texts, std::vector<std::string>{"Device not found"});
    EXPECT_FALSE(m_App->IsLogGroupEditorOpen());
    EXPECT_EQ(missing.GetGroupRecord(), nullptr);

    // Without any level record the group still loads, and says so.
    m_App.reset();
    // The box from the first half would otherwise still be in the list compared below.
    m_Boxes.texts.clear();
    db::Database::Open(DatabasePath())->Execute("DELETE FROM CFGLOGGROUP_LEVEL");
    // The second start reads a database that has the group's row but no level rows.
    Start();
    LogGroupDoc document;
    EXPECT_TRUE(document.Load("Ops"));
    EXPECT_EQ(m_Boxes.texts, std::vector<std::string>{"Cannot read level records for the log group."});
    EXPECT_EQ(document.GetGroupName(), "Ops");
    EXPECT_TRUE(document.GetLevels().empty());
}

} // namespace
} // namespace vq::test
