/*
 * Checks the system document, which keeps the configuration database, the in-memory objects, the
 * explorer tree and the armed events in step. A test seeds rows through m_Store or raw SQL, builds
 * an application with MakeApp, calls LoadConfiguration and then changes the model. Results are
 * read from four sides: the model's find methods and lists, the file through Rows, the tree
 * through RecordingTree and the event calls through RecordingApp. Rows that the load should see
 * must be saved before LoadConfiguration, which succeeds only once for each application. Message
 * boxes collect in the fixture, so many tests end by checking that none appeared.
 */
#include "model/COstrelixSystemDoc.h"

#include "config/CCfgClass.h"
#include "config/CCfgDevice.h"
#include "config/CCfgDeviceEvent.h"
#include "config/CCfgLogGroup.h"
#include "config/CCfgLogGroupLevel.h"
#include "config/CCfgNet.h"
#include "config/CCfgNetworkEvent.h"
#include "config/CConfig.h"
#include "platform/db/Database.h"
#include "shell/COstrelixApp.h"
#include "model/EventInfo.h"
#include "model/ExplorerInfo.h"
#include "model/ExplorerTreeNodes.h"
#include "tests/shell/ShellFixture.h"

#include <algorithm>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace vq {
namespace {

// The explorer's node operations, recording each node as "parent/name@image".
class RecordingTree : public ExplorerTreeNodes {
public:
    // The returned handle is the node's position counted from 1, which leaves 0 free to mean no
    // parent. The parent's text is taken as it is now, so the entry in nodes shows the tree as it
    // was at insertion.
    Item InsertNode(Item parent, int image, const std::string& name, ExplorerInfo*) override {
        names.push_back(name);
        parents.push_back(parent);
        images.push_back(image);
        removed.push_back(false);
        const std::string parentName = parent ? names[parent - 1] : "";
        nodes.push_back(parentName + "/" + name + "@" + std::to_string(image));
        return names.size();
    }
    // Marks this node alone; its descendants count as gone because Gone looks at their ancestors.
    void RemoveNode(Item item) override { removed[item - 1] = true; }
    // Changes the text that Shown reports, for this node and as the parent part of its children,
    // while the entry in nodes keeps the old one.
    void SetNodeText(Item item, const std::string& name) override { names[item - 1] = name; }
    void SetNodeObject(Item, ExplorerInfo*) override {}

    // The nodes still in the tree, with their current texts, in the order they were made.
    std::vector<std::string> Shown() const {
        // Nodes come out in order of insertion, so one that was removed and inserted again appears
        // at the end. Several tests rely on this when they look at the last entry only.
        std::vector<std::string> shown;
        for (std::size_t item = 1; item <= names.size(); ++item) {
            if (Gone(item)) continue;
            shown.push_back((parents[item - 1] ? names[parents[item - 1] - 1] : "") + "/" + names[item - 1] + "@" +
                            std::to_string(images[item - 1]));
        }
        return shown;
    }
    // Climbs from the node to its root and stops at handle 0; one removed ancestor is enough.
    bool Gone(std::size_t item) const {
        for (; item; item = parents[item - 1])
            if (removed[item - 1]) return true;
        return false;
    }
    // These four vectors run in parallel, one entry per node, and never shrink, so a handle stays
    // valid after its node is removed.
    std::vector<std::string> names;
    std::vector<Item> parents;
    std::vector<int> images;
    std::vector<bool> removed;
    // A log of insertions that is not touched by removal or renaming; Shown gives the current
    // state.
    std::vector<std::string> nodes;
};

// The application with the event handler's arming recorded by event owner name.
class RecordingApp : public COstrelixApp {
public:
    // The overrides do not call the base class, so events are only noted here and not armed. An
    // event without an owner is noted as an empty name, which keeps the count right.
    void ArmEvent(EventInfo& event) override { armed.push_back(event.m_Owner ? event.m_Owner->m_Name : ""); }
    void DisarmEvent(EventInfo& event) override {
        disarmed.push_back(event.m_Owner ? event.m_Owner->m_Name : "");
    }
    // Notes the window that would open, with the kind of object in front so that one list can hold
    // all three kinds in order.
    void OpenDeviceConfig(ExplorerInfo& device) override { opened.push_back("device " + device.m_Name); }
    void OpenNetworkConfig(ExplorerInfo& network) override { opened.push_back("network " + network.m_Name); }
    void OpenLogGroupConfig(CCfgLogGroup& group) override { opened.push_back("log group " + group.GetName()); }
    void RemoveShortcuts(ExplorerInfo& object) override { unpinned.push_back(object.m_Name); }
    std::vector<std::string> armed;
    std::vector<std::string> disarmed;
    std::vector<std::string> opened;
    std::vector<std::string> unpinned;
};

// A device event record of the type, owned by the caller until an object takes it.
EventInfo* NewDeviceEvent(const std::string& owner, int type) {
    // The type is set on the record and again on the event, because each holds its own copy. The
    // owner name is needed only on the record here.
    auto* record = new CCfgDeviceEvent;
    record->SetType(type);
    record->SetOwnerName(owner);
    auto* event = new EventInfo;
    event->m_CfgEvent = record;
    event->m_Type = type;
    return event;
}

// Holds a store of its own next to the one inside the application. Both work on the same file,
// which lets a test prepare rows before the load and read them back without going through the
// model.
class SystemDocTest : public test::ShellFixture {
protected:
    void SetUp() override {
        // The base class has to run first, since it puts the database template into the program
        // folder from which CreateDatabase works.
        ShellFixture::SetUp();
        m_Store.SetProgramFolder(ProgramFolder());
        // The name is given without extension and the file appears as net.vqd, the name that Path
        // and MakeApp use.
        ASSERT_TRUE(m_Store.CreateDatabase(m_Dir.Path().string(), "net"));
        ASSERT_TRUE(m_Store.Open(Path(), m_Dir.Path().string()));
    }

    std::string Path() const { return m_Dir.File("net.vqd"); }
    // Each call opens and closes its own connection. Tests use it for states set up outside the
    // store's methods: duplicate names, a foreign version, missing tables and triggers that refuse
    // a write.
    void Raw(const std::string& sql) const { db::Database::Open(Path())->Execute(sql); }

    void SaveClass(const std::string& name, const std::string& bitmap) {
        CCfgClass record;
        record.SetName(name);
        record.SetBitmap(bitmap);
        ASSERT_TRUE(m_Store.SaveClass(record)) << m_Store.TakeLastError();
    }
    void SaveDevice(const std::string& name, const std::string& className, const std::string& mac = "") {
        CCfgDevice record;
        record.SetName(name);
        record.SetClassName(className);
        record.SetAddress(mac);
        // IP conversations are switched on just for devices that are given a MAC address.
        record.SetIpConversations(!mac.empty());
        // The fixed bitmap is why saved devices appear with image 7 in the expected trees,
        // whatever the class they belong to.
        record.SetBitmap("Server");
        ASSERT_TRUE(m_Store.SaveDevice(record)) << m_Store.TakeLastError();
    }
    void SaveDeviceEvent(const std::string& owner, int type = 0) {
        CCfgDeviceEvent record;
        record.SetOwnerName(owner);
        record.SetType(type);
        ASSERT_TRUE(m_Store.SaveDeviceEvent(record)) << m_Store.TakeLastError();
    }

    // The application, pointed at the test database with the recording tree.
    std::unique_ptr<RecordingApp> MakeApp() {
        // Nothing is loaded yet, so a test can still change settings such as MAC-only reporting
        // before it calls LoadConfiguration. The tree belongs to the fixture and outlives the
        // application made in a test.
        auto app = std::make_unique<RecordingApp>();
        app->GetSystemDoc().SetPath(m_Dir.Path().string());
        app->GetSystemDoc().SetName("net.vqd");
        app->GetSystemDoc().SetTree(&m_Tree);
        return app;
    }

    // The values of a query on the database file, one text per row.
    std::vector<std::string> Rows(const std::string& sql) const {
        // A fresh connection sees only what has been committed, so this shows the file and not the
        // model's memory or an open transaction.
        auto statement = db::Database::Open(Path())->Prepare(sql);
        std::vector<std::string> rows;
        while (statement.Step())
            rows.push_back(statement.GetText(0));
        return rows;
    }

    // The callback drops its text; the save helpers report a failure through TakeLastError
    // instead.
    CConfig m_Store{{}, [](const std::string&) {}};
    RecordingTree m_Tree;
};

TEST_F(SystemDocTest, AnEmptyDatabaseGivesTheThreeRootsOnce) {
    auto app = MakeApp();
    ASSERT_TRUE(app->LoadConfiguration());
    EXPECT_EQ(m_Tree.nodes, (std::vector<std::string>{"/Network@1", "/Device@0", "/Log@2"}));
    EXPECT_TRUE(m_Boxes.texts.empty());
    EXPECT_NE(app->GetRootRecord(), nullptr);
    // The second call returns false and must leave the tree alone, or the three roots would appear
    // twice.
    EXPECT_FALSE(app->LoadConfiguration()) << "the model loads once";
    EXPECT_EQ(m_Tree.nodes.size(), 3u);
}

TEST_F(SystemDocTest, FaultsInTheDatabaseAreNamedAndTheLoadGoesOn) {
    SaveClass("Printers", "Printer");
    // The second row has the same name and another bitmap. Router would give image 8, so the 15
    // expected below proves that the first definition was used.
    Raw("INSERT INTO CFGCLASS (CLASSNAME, Bitmap) VALUES ('Printers', 'Router')");
    SaveClass("Links", "WAN");
    SaveDevice("lp1", "Printers", "00:a0:c9:00:00:01");
    // No class called Ghost exists, and below no device called gone exists for the second event;
    // each has to cost one message and not stop the load.
    SaveDevice("orphan", "Ghost");
    SaveDevice("solo", "", "00:a0:c9:00:00:02");
    SaveDeviceEvent("lp1");
    SaveDeviceEvent("gone");

    auto app = MakeApp();
    // Set before the load, after which the filter holds the addresses of both devices that have
    // one.
    app->SetMacOnlyReporting(true);
    ASSERT_TRUE(app->LoadConfiguration());
    EXPECT_TRUE(app->HasMacFilterEntry("00:a0:c9:00:00:01"));
    EXPECT_TRUE(app->HasMacFilterEntry("00:a0:c9:00:00:02"));
    COstrelixSystemDoc& model = app->GetSystemDoc();
    // A WAN class shows the WAN picture.
    EXPECT_EQ(m_Tree.nodes, (std::vector<std::string>{"/Network@1", "/Device@0", "/Log@2", "Device/Printers@15",
                                                       "Device/Links@19", "Printers/lp1@7", "Device/orphan@7",
                                                       "Device/solo@7"}));
    // Three faults, three messages; the assertion stops the test here because the lines below
    // index the list.
    ASSERT_EQ(m_Boxes.texts.size(), 3u);
    EXPECT_EQ(m_Boxes.texts[0], "Class Printers has been defined more than once. First definition will be used.");
    EXPECT_NE(m_Boxes.texts[1].find("Ghost"), std::string::npos);
    EXPECT_EQ(m_Boxes.texts[2], "Device gone missing. Event not loaded.");

    EXPECT_EQ(model.FindClass("Printers")->GetClass(), model.GetClasses()[0].get());
    EXPECT_EQ(model.GetClasses().size(), 3u) << "the duplicate stays in the list";
    // The load clears the unknown class in memory, which also puts the node directly under Device,
    // but it does not write to the file.
    EXPECT_EQ(model.FindDevice("orphan")->GetDevice()->GetClassName(), "");
    auto row = db::Database::Open(Path())->Prepare("SELECT ClassName FROM CFGDEVICE WHERE DEVName = 'orphan'");
    ASSERT_TRUE(row.Step());
    EXPECT_EQ(row.GetText(0), "Ghost") << "the row keeps its class until the device is written";
    // The event of the missing device remains in the list too, although no object holds it; lp1
    // has just its own.
    EXPECT_EQ(model.GetDeviceEvents().size(), 2u);
    EXPECT_EQ(model.FindDevice("lp1")->GetEventCount(), 1);
    EXPECT_EQ(model.FindDevice("lp1")->GetStatus(), 1);
    EXPECT_EQ(model.FindDevice(""), nullptr);
}

TEST_F(SystemDocTest, AWrongVersionIsRefusedWithItsMessage) {
    Raw("UPDATE CFGOSTRELIX SET DBVersion = 'v0.1'");
    auto app = MakeApp();
    EXPECT_FALSE(app->LoadConfiguration());
    EXPECT_EQ(m_Boxes.texts, std::vector<std::string>{"Database not compatible with the version of Vorquel."});
    // The refused load also clears the database name in the document.
    EXPECT_EQ(app->GetSystemDoc().GetName(), "");
}

TEST_F(SystemDocTest, AnyOtherStoreFailureEndsTheProgramWithCode802) {
    // A missing table is a failure other than a wrong version, and such a failure ends the process
    // and not just the load.
    Raw("DROP TABLE CFGDEVICE");
    const std::string shown = m_Dir.File("shown");
    // The program exits inside LoadConfiguration, so the load runs in a child process and the
    // parent reads its exit status.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Texts recorded in the child's memory would be lost with it, so this provider writes the
        // message to a file that the parent can read.
        struct WriteShown : MessageBoxProvider {
            std::string file;
            int Show(HWND, const std::string& text, const std::string&, UINT) override {
                std::ofstream(file) << text;
                return IDOK;
            }
        } boxes;
        boxes.file = shown;
        SetMessageBoxProvider(&boxes);
        auto app = MakeApp();
        // This call is not expected to return. If it does, the child leaves with 0 and the
        // parent's status check fails, without the child running the remaining tests a second
        // time.
        app->LoadConfiguration();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // The parent receives only the low 8 bits of the exit code: 802 is 3 times 256 plus 34, so 34
    // arrives.
    EXPECT_EQ(WEXITSTATUS(status), 802 & 0xFF);
    EXPECT_EQ(test::ReadFile(shown).rfind("Fatal Error 802 - ", 0), 0u) << test::ReadFile(shown);
}

TEST_F(SystemDocTest, CommittingADeviceReplacesItsRowsRecordsNodeAndArmedEvents) {
    SaveClass("Servers", "Server");
    SaveDevice("Router1", "Servers");
    SaveDeviceEvent("Router1", 3);
    // Belongs to a device that has no row. It shows that the commit touches only the events of
    // Router1, and it causes a message at load that is cleared before the commit.
    SaveDeviceEvent("other", 3);
    auto app = MakeApp();
    ASSERT_TRUE(app->LoadConfiguration());
    m_Boxes.texts.clear();
    COstrelixSystemDoc& model = app->GetSystemDoc();
    ExplorerInfo* live = model.FindDevice("Router1");
    ExplorerInfo* copy = app->GetObjectList().Create();
    // Follows the steps of an editor: the change is made on a copy, and the live object stays as
    // it was until the commit. The copy brings event type 3 along and gains 5 and 7.
    copy->CopyFrom(*live);
    for (int type : {5, 7}) {
        auto* record = new CCfgDeviceEvent;
        record->SetType(type);
        record->SetOwnerName("Router1");
        auto* event = new EventInfo;
        event->m_CfgEvent = record;
        event->m_Type = type;
        copy->AddEvent(event);
    }

    // Removes rows, node and record and disarms the single live event. The object itself can still
    // be asked, but it is invalid and its record pointer is null.
    model.DeleteDevice(live->GetDevice());
    EXPECT_FALSE(live->IsValid());
    EXPECT_EQ(live->GetDevice(), nullptr) << "no freed record is left behind";
    EXPECT_EQ(app->disarmed, std::vector<std::string>{"Router1"});
    // Writes the copy as the new device under the same name, which is why the old one had to be
    // deleted first.
    model.AddDevice(*copy);

    EXPECT_EQ(Rows("SELECT ClassName FROM CFGDEVICE WHERE DEVName = 'Router1'"), std::vector<std::string>{"Servers"});
    EXPECT_EQ(Rows("SELECT Type FROM CFGDEVICEEVENT WHERE DEVICENAME = 'Router1' ORDER BY Type"),
              (std::vector<std::string>{"3", "5", "7"}));
    EXPECT_EQ(Rows("SELECT Type FROM CFGDEVICEEVENT WHERE DEVICENAME = 'other'").size(), 1u);
    // Three events of Router1 and the one of the device without a row.
    EXPECT_EQ(model.GetDeviceEvents().size(), 4u);
    EXPECT_EQ(app->armed, std::vector<std::string>(3, "Router1"));
    EXPECT_EQ(model.FindDevice("Router1"), copy);
    EXPECT_EQ(model.GetDevices().size(), 1u);
    EXPECT_EQ(m_Tree.Shown(),
              (std::vector<std::string>{"/Network@1", "/Device@0", "/Log@2", "Device/Servers@7", "Servers/Router1@7"}));
    EXPECT_TRUE(m_Boxes.texts.empty()) << m_Boxes.texts.front();

    model.DeleteDevice(copy->GetDevice());
    EXPECT_TRUE(Rows("SELECT DEVName FROM CFGDEVICE").empty());
    EXPECT_EQ(Rows("SELECT DEVICENAME FROM CFGDEVICEEVENT"), std::vector<std::string>{"other"});
    EXPECT_EQ(model.GetDeviceEvents().size(), 1u);
    // One event was disarmed by the first deletion and three by the second.
    EXPECT_EQ(app->disarmed.size(), 4u);
}

TEST_F(SystemDocTest, AFailedWriteIsShownWithItsLabelAndTheStoreText) {
    auto app = MakeApp();
    ASSERT_TRUE(app->LoadConfiguration());
    // The trigger lets the load finish and then makes any insert into the device table fail with a
    // known text, which has to reach the message box.
    Raw("CREATE TRIGGER refuse BEFORE INSERT ON CFGDEVICE BEGIN SELECT RAISE(ABORT, 'no more devices'); END");
    COstrelixSystemDoc& model = app->GetSystemDoc();
    EXPECT_EQ(model.CreateNewDeviceQuiet("Router1", "", nullptr), nullptr);
    ASSERT_EQ(m_Boxes.texts.size(), 1u);
    EXPECT_EQ(m_Boxes.texts[0].rfind("Database access error. CreateNewDeviceQuiet  : ", 0), 0u) << m_Boxes.texts[0];
    EXPECT_NE(m_Boxes.texts[0].find("no more devices"), std::string::npos) << m_Boxes.texts[0];
    // The object enters the map although its row was refused, so the second attempt stops at the
    // taken name before it reaches the database and shows no further message.
    EXPECT_NE(model.FindDevice("Router1"), nullptr) << "the unwritten device stays in the map";
    EXPECT_EQ(model.CreateNewDeviceQuiet("Router1", "", nullptr), nullptr);
    EXPECT_EQ(m_Boxes.texts.size(), 1u) << "a taken name is no database error";
}

TEST_F(SystemDocTest, AMacDeviceIsRefusedOnlyWhenAMacTypeDeviceHoldsTheMac) {
    const std::string mac = "00:a0:c9:00:00:01";
    for (int addressType : {1, 2}) {
        SCOPED_TRACE(addressType);
        // The second pass loads a new application, and its roots must go into an empty tree rather
        // than after the nodes of the first pass.
        m_Tree = RecordingTree();
        CCfgDevice held;
        held.SetName("held" + std::to_string(addressType));
        held.SetAddressType(addressType);
        held.SetAddress(mac);
        ASSERT_TRUE(m_Store.SaveDevice(held));
        auto app = MakeApp();
        ASSERT_TRUE(app->LoadConfiguration());
        COstrelixSystemDoc& model = app->GetSystemDoc();
        // A holder of type 1 blocks the new device: the result is false, and neither object nor
        // row appears. A holder of type 2 with the same address does not, so the result is true
        // and one row named MAC- plus the address is written.
        EXPECT_EQ(model.CreateMacDevice(mac, false, "New"), addressType != 1);
        EXPECT_EQ(model.FindDevice("MAC-" + mac) != nullptr, addressType != 1);
        EXPECT_EQ(Rows("SELECT AddressType FROM CFGDEVICE WHERE DEVName = 'MAC-" + mac + "'").size(),
                  addressType != 1 ? 1u : 0u);
        // Refused in both passes, but by different holders: the saved device in the first and the
        // device just created in the second.
        EXPECT_FALSE(model.CreateMacDevice(mac, true, "New")) << "a MAC device holds it now or already did";
        // Removes both names before the next pass. The second deletion is not checked, because the
        // first pass never created that device.
        ASSERT_TRUE(m_Store.DeleteDevice(held.GetName()));
        m_Store.DeleteDevice("MAC-" + mac);
    }
}

TEST_F(SystemDocTest, ClassesAreCreatedRenamedAndDeletedWithTheirDevices) {
    SaveClass("Servers", "Server");
    SaveClass("Printers", "Printer");
    SaveDevice("a", "Servers");
    SaveDevice("b", "Servers");
    SaveDevice("lp", "Printers");
    auto app = MakeApp();
    ASSERT_TRUE(app->LoadConfiguration());
    COstrelixSystemDoc& model = app->GetSystemDoc();

    // A taken name gives null, and the table still has one row of that name.
    EXPECT_EQ(model.CreateNewClass("Servers", nullptr), nullptr);
    EXPECT_EQ(Rows("SELECT CLASSNAME FROM CFGCLASS WHERE CLASSNAME = 'Servers'").size(), 1u);
    // The Servers record serves as the pattern, so Routers ends up with the same image 7 in the
    // last tree.
    ExplorerInfo* fresh = model.CreateNewClass("Routers", model.FindClass("Servers")->GetClass());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(model.FindClass("Routers"), nullptr) << "the caller adds it";
    model.AddClass(*fresh);
    EXPECT_EQ(model.FindClass("Routers"), fresh);

    ExplorerInfo* live = model.FindClass("Servers");
    ExplorerInfo* copy = app->GetObjectList().Create();
    copy->CopyFrom(*live);
    copy->GetClass()->SetName("Hosts");
    // The changed copy comes first and the object it replaces second. The new name must also reach
    // the class name of devices a and b, in memory and in the file, while lp keeps its class.
    model.ModifyClass(*copy, *live);
    EXPECT_EQ(model.FindClass("Hosts"), copy);
    EXPECT_EQ(model.FindClass("Servers"), nullptr);
    EXPECT_EQ(model.FindDevice("a")->GetDevice()->GetClassName(), "Hosts");
    EXPECT_EQ(model.FindDevice("lp")->GetDevice()->GetClassName(), "Printers");
    EXPECT_EQ(Rows("SELECT DEVName FROM CFGDEVICE WHERE ClassName = 'Hosts' ORDER BY DEVName"),
              (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Rows("SELECT CLASSNAME FROM CFGCLASS ORDER BY CLASSNAME"),
              (std::vector<std::string>{"Hosts", "Printers", "Routers"}));
    EXPECT_EQ(model.GetClasses().size(), 3u);
    // Compares addresses, not names, to make sure the copy's record is held exactly once.
    EXPECT_EQ(std::count_if(model.GetClasses().begin(), model.GetClasses().end(),
                            [&](const auto& held) { return held.get() == copy->GetClass(); }),
              1);

    // Only the class goes. Its devices keep the name Hosts in their rows although no such class
    // exists any more, and stay valid.
    model.DeleteClass(copy->GetClass());
    EXPECT_FALSE(copy->IsValid());
    EXPECT_EQ(model.FindClass("Hosts"), nullptr);
    EXPECT_EQ(Rows("SELECT DEVName FROM CFGDEVICE WHERE ClassName = 'Hosts' ORDER BY DEVName"),
              (std::vector<std::string>{"a", "b"}))
        << "the devices keep their class name";
    // Nodes a and b come last because they were inserted again, now directly under Device, when
    // the node of their class was removed.
    EXPECT_EQ(m_Tree.Shown(),
              (std::vector<std::string>{"/Network@1", "/Device@0", "/Log@2", "Device/Printers@15", "Printers/lp@7",
                                        "Device/Routers@7", "Device/a@7", "Device/b@7"}));
    EXPECT_TRUE(model.FindDevice("a")->IsValid());
    EXPECT_TRUE(m_Boxes.texts.empty()) << m_Boxes.texts.front();
}

TEST_F(SystemDocTest, NetworkInterfacesAreAddedAndDeletedWithTheirEvents) {
    auto app = MakeApp();
    ASSERT_TRUE(app->LoadConfiguration());
    COstrelixSystemDoc& model = app->GetSystemDoc();
    const std::string description = "upstairs";
    // Writes the row at once and returns the object without entering it in the map. The pattern
    // record and the description are pointers that may be null.
    ExplorerInfo* lan = model.CreateNewNetworkQuiet("Lan", nullptr, &description);
    ASSERT_NE(lan, nullptr);
    EXPECT_EQ(model.FindNetwork("Lan"), nullptr) << "the caller adds it";
    EXPECT_EQ(Rows("SELECT Description FROM CFGNETWORK WHERE NETWORKNAME = 'Lan'"), std::vector<std::string>{"upstairs"});
    auto* record = new CCfgNetworkEvent;
    // The event gets no owner name here, yet its row is expected under Lan, so the name has to be
    // filled in when the interface is added.
    record->SetType(5);
    auto* event = new EventInfo;
    event->m_CfgEvent = record;
    lan->AddEvent(event);
    // The false goes with image 10 for the node. The interface commit test further down passes
    // true and finds image 1.
    model.AddNetwork(*lan, false);
    EXPECT_EQ(model.FindNetwork("Lan"), lan);
    EXPECT_EQ(lan->m_Image, 10);
    EXPECT_EQ(m_Tree.Shown().back(), "Network/Lan@10");
    EXPECT_EQ(Rows("SELECT NETWORKNAME FROM CFGNETWORKEVENT"), std::vector<std::string>{"Lan"});
    EXPECT_EQ(app->armed, std::vector<std::string>{"Lan"});
    // The name is taken by now, so null comes back, and the empty message list at the end shows
    // that this is silent.
    EXPECT_EQ(model.CreateNewNetworkQuiet("Lan", nullptr, nullptr), nullptr);

    // The interface takes its row, its event row and its node with it, and its one event is
    // disarmed.
    model.DeleteNetwork(lan->GetNetwork());
    EXPECT_FALSE(lan->IsValid());
    EXPECT_EQ(lan->GetNetwork(), nullptr);
    EXPECT_EQ(model.FindNetwork("Lan"), nullptr);
    EXPECT_TRUE(model.GetNetworks().empty());
    EXPECT_TRUE(Rows("SELECT NETWORKNAME FROM CFGNETWORK").empty());
    EXPECT_TRUE(Rows("SELECT NETWORKNAME FROM CFGNETWORKEVENT").empty());
    EXPECT_EQ(app->disarmed, std::vector<std::string>{"Lan"});
    EXPECT_EQ(m_Tree.Shown().back(), "/Log@2");
    EXPECT_TRUE(m_Boxes.texts.empty()) << m_Boxes.texts.front();
}

// A new interface's record is the model's from the start: freed when its first commit replaces
// it with the editor's copy, and at the end when it was never committed (AddressSanitizer's leak
// check sees either).
TEST_F(SystemDocTest, ANewInterfacesRecordIsFreedCommittedOrNot) {
    auto app = MakeApp();
    ASSERT_TRUE(app->LoadConfiguration());
    COstrelixSystemDoc& model = app->GetSystemDoc();
    // Never added or replaced, so nothing but the end of the application can free its record.
    ASSERT_NE(model.CreateNewNetworkQuiet("Left", nullptr, nullptr), nullptr);
    ExplorerInfo* lan = model.CreateNewNetworkQuiet("Lan", nullptr, nullptr);
    ASSERT_NE(lan, nullptr);
    ExplorerInfo* copy = app->GetObjectList().Create();
    copy->CopyFrom(*lan);
    // The interface is replaced without having been added first, as happens when a new one is
    // committed from its editor for the first time.
    ASSERT_TRUE(model.ReplaceNetwork(*lan, *copy, false));
    EXPECT_EQ(lan->GetNetwork(), nullptr) << "the replaced object keeps no freed record";
    EXPECT_FALSE(lan->IsValid());
    EXPECT_EQ(model.FindNetwork("Lan"), copy);
    // Only the committed copy is in the list; the uncommitted Left does not count here.
    ASSERT_EQ(model.GetNetworks().size(), 1u);
    EXPECT_EQ(model.GetNetworks().front().get(), copy->GetNetwork());
}

TEST_F(SystemDocTest, ALogGroupRenamedTwiceKeepsNodeMapKeyNameAndRowsInStep) {
    auto app = MakeApp();
    ASSERT_TRUE(app->LoadConfiguration());
    COstrelixSystemDoc& model = app->GetSystemDoc();
    int changes = 0;
    model.SetLogGroupsChangedHook([&] { ++changes; });
    // Creates the group together with one level named default, and with its node under Log.
    ExplorerInfo* group = model.CreateLogGroupObject("G");
    EXPECT_EQ(m_Tree.Shown().back(), "Log/G@2");
    EXPECT_EQ(Rows("SELECT LevelName FROM CFGLOGGROUP_LEVEL WHERE LOGGROUPNAME = 'G'"),
              std::vector<std::string>{"default"});
    std::vector<CCfgLogGroupLevel*> levels;
    // Fills the vector with pointers to the model's own levels, so the renaming below changes them
    // in place.
    ASSERT_TRUE(model.GetLogGroupLevels("G", levels));
    ASSERT_EQ(levels.size(), 1u);

    std::string previous = "G";
    // Two rounds are needed: if the map key, the node or the rows kept the first name, the second
    // renaming would not find them under H.
    for (const char* name : {"H", "I"}) {
        group->GetLogGroup()->SetName(name);
        levels[0]->SetGroupName(name);
        // The record already carries the new name at this point, so the old one is passed
        // separately to find the rows and the map entry to replace.
        EXPECT_EQ(model.SaveLogGroup(*group->GetLogGroup(), levels, previous), 1);
        EXPECT_EQ(model.FindLogGroup(name), group);
        EXPECT_EQ(model.FindLogGroup(previous), nullptr);
        EXPECT_EQ(group->m_Name, name);
        EXPECT_EQ(m_Tree.Shown().back(), std::string("Log/") + name + "@2");
        previous = name;
    }
    EXPECT_EQ(Rows("SELECT LOGGROUP_NAME FROM CFGLOGGROUP"), std::vector<std::string>{"I"});
    EXPECT_EQ(Rows("SELECT LOGGROUPNAME FROM CFGLOGGROUP_LEVEL"), std::vector<std::string>{"I"});

    model.DeleteLogGroup(group->GetLogGroup());
    EXPECT_EQ(model.FindLogGroup("I"), nullptr);
    EXPECT_FALSE(group->IsValid());
    EXPECT_TRUE(model.GetLogGroups().empty());
    EXPECT_TRUE(model.GetLogGroupLevels().empty());
    EXPECT_TRUE(Rows("SELECT LOGGROUP_NAME FROM CFGLOGGROUP").empty());
    EXPECT_TRUE(Rows("SELECT LOGGROUPNAME FROM CFGLOGGROUP_LEVEL").empty());
    // The hook ran once over the creation, both renames and the deletion together.
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(m_Boxes.texts.empty()) << m_Boxes.texts.front();
}

TEST_F(SystemDocTest, ACommitIsOneWriteThatALockedDatabaseRefusesWithoutAnyChange) {
    SaveClass("Servers", "Server");
    SaveDevice("Router1", "Servers");
    SaveDeviceEvent("Router1", 3);
    auto app = MakeApp();
    ASSERT_TRUE(app->LoadConfiguration());
    COstrelixSystemDoc& model = app->GetSystemDoc();
    // Ten milliseconds, so that the refused write returns at once instead of waiting for the lock.
    model.GetStore().SetBusyTimeout(std::chrono::milliseconds(10));
    ExplorerInfo* live = model.FindDevice("Router1");
    ExplorerInfo* copy = app->GetObjectList().Create();
    copy->CopyFrom(*live);
    for (int type : {5, 7})
        copy->AddEvent(NewDeviceEvent("Router1", type));
    const std::vector<std::string> tree = m_Tree.Shown();

    auto writer = db::Database::Open(Path());
    // Takes SQLite's write lock without changing anything; other connections can still read but
    // not write.
    writer->Execute("BEGIN IMMEDIATE");
    EXPECT_FALSE(model.ReplaceDevice(*live, *copy));
    ASSERT_EQ(m_Boxes.texts.size(), 1u);
    // The message names DeleteDevice because removing the old rows is the first write of a
    // replacement and already meets the lock.
    EXPECT_EQ(m_Boxes.texts[0].rfind("Database access error. DeleteDevice  : ", 0), 0u) << m_Boxes.texts[0];
    writer->Execute("ROLLBACK");
    EXPECT_EQ(Rows("SELECT DEVName FROM CFGDEVICE"), std::vector<std::string>{"Router1"});
    EXPECT_EQ(Rows("SELECT Type FROM CFGDEVICEEVENT"), std::vector<std::string>{"3"});
    // After the refusal the live object, its single event and the tree are as before, and no event
    // was armed or disarmed, so the model may change only once the write has succeeded.
    EXPECT_EQ(model.FindDevice("Router1"), live);
    EXPECT_TRUE(live->IsValid());
    EXPECT_EQ(model.GetDeviceEvents().size(), 1u);
    EXPECT_EQ(m_Tree.Shown(), tree);
    EXPECT_TRUE(app->armed.empty());
    EXPECT_TRUE(app->disarmed.empty());

    // A write failing after the first leaves the first undone too.
    Raw("CREATE TRIGGER refuse BEFORE INSERT ON CFGDEVICEEVENT BEGIN SELECT RAISE(ABORT, 'no events'); END");
    // Here the old rows are already deleted and the new device row inserted when the first event
    // row is refused; all of it has to be rolled back together.
    EXPECT_FALSE(model.ReplaceDevice(*live, *copy));
    EXPECT_EQ(m_Boxes.texts.back().rfind("Database access error. AddDevice(2)  : ", 0), 0u) << m_Boxes.texts.back();
    EXPECT_EQ(Rows("SELECT DEVName FROM CFGDEVICE"), std::vector<std::string>{"Router1"});
    EXPECT_EQ(Rows("SELECT Type FROM CFGDEVICEEVENT"), std::vector<std::string>{"3"});
    EXPECT_EQ(model.FindDevice("Router1"), live);
    Raw("DROP TRIGGER refuse");

    // The same copy is used for the third time, so a failed attempt must leave it fit for another
    // one.
    EXPECT_TRUE(model.ReplaceDevice(*live, *copy));
    EXPECT_EQ(Rows("SELECT ClassName FROM CFGDEVICE"), std::vector<std::string>{"Servers"});
    EXPECT_EQ(Rows("SELECT Type FROM CFGDEVICEEVENT ORDER BY Type"), (std::vector<std::string>{"3", "5", "7"}));
    EXPECT_EQ(model.FindDevice("Router1"), copy);
    EXPECT_FALSE(live->IsValid());
    // The copy's three events replace the single one of the live object; four would mean that the
    // old one stayed.
    EXPECT_EQ(model.GetDeviceEvents().size(), 3u);
    EXPECT_EQ(app->armed, std::vector<std::string>(3, "Router1"));
    EXPECT_EQ(app->disarmed, std::vector<std::string>{"Router1"});
    EXPECT_EQ(m_Tree.Shown().back(), "Servers/Router1@7");
    // One message for each of the two refusals and none for the success.
    EXPECT_EQ(m_Boxes.texts.size(), 2u);
}

TEST_F(SystemDocTest, AnInterfaceCommitIsOneWriteToo) {
    auto app = MakeApp();
    ASSERT_TRUE(app->LoadConfiguration());
    COstrelixSystemDoc& model = app->GetSystemDoc();
    ExplorerInfo* live = model.CreateNewNetworkQuiet("Lan", nullptr, nullptr);
    ASSERT_NE(live, nullptr);
    model.AddNetwork(*live, true);
    ExplorerInfo* copy = app->GetObjectList().Create();
    copy->CopyFrom(*live);
    // The replacement also changes the name, so the commit has to delete the row of Lan and insert
    // one for Wan.
    copy->GetNetwork()->SetName("Wan");
    Raw("CREATE TRIGGER refuse BEFORE INSERT ON CFGNETWORK BEGIN SELECT RAISE(ABORT, 'full'); END");
    // The insert is refused after the old row was deleted. Lan must be back in the file and still
    // be found as the live object.
    EXPECT_FALSE(model.ReplaceNetwork(*live, *copy, true));
    EXPECT_EQ(Rows("SELECT NETWORKNAME FROM CFGNETWORK"), std::vector<std::string>{"Lan"});
    EXPECT_EQ(model.FindNetwork("Lan"), live);
    Raw("DROP TRIGGER refuse");
    EXPECT_TRUE(model.ReplaceNetwork(*live, *copy, true));
    EXPECT_EQ(Rows("SELECT NETWORKNAME FROM CFGNETWORK"), std::vector<std::string>{"Wan"});
    EXPECT_EQ(model.FindNetwork("Wan"), copy);
    EXPECT_EQ(model.FindNetwork("Lan"), nullptr);
    EXPECT_EQ(m_Tree.Shown().back(), "Network/Wan@1");
}

TEST_F(SystemDocTest, ACutDeviceLeavesItsRowsAndStaysTheSourceOfAPaste) {
    SaveClass("Servers", "Server");
    SaveClass("Routers", "Router");
    SaveDevice("Router1", "Servers");
    SaveDeviceEvent("Router1", 3);
    SaveDeviceEvent("Router1", 5);
    auto app = MakeApp();
    ASSERT_TRUE(app->LoadConfiguration());
    COstrelixSystemDoc& model = app->GetSystemDoc();
    ExplorerInfo* cut = model.FindDevice("Router1");
    // Kept from before the cut, because the record can no longer be found by name afterwards and
    // is needed for the paste.
    CCfgDevice* record = cut->GetDevice();

    // Unlike DeleteDevice this leaves the record and its events in memory. The record gets a
    // prefix in front of its name, which frees Router1 for the pasted device.
    EXPECT_TRUE(model.DeleteDeviceRows(record));
    EXPECT_TRUE(Rows("SELECT DEVName FROM CFGDEVICE").empty());
    EXPECT_TRUE(Rows("SELECT DEVICENAME FROM CFGDEVICEEVENT").empty());
    EXPECT_EQ(record->GetName(), "DELxxyyzzDELRouter1");
    EXPECT_EQ(model.FindDevice("Router1"), nullptr);
    EXPECT_FALSE(cut->IsValid());
    EXPECT_EQ(m_Tree.Shown().back(), "Device/Routers@8");
    // Once for each of the two events.
    EXPECT_EQ(app->disarmed, std::vector<std::string>(2, "Router1"));
    EXPECT_EQ(app->unpinned, std::vector<std::string>{"Router1"});

    // The cut record is the pattern, while name and class come from the first two arguments, so
    // the row is written under Routers and not under Servers.
    ExplorerInfo* pasted = model.CreateNewDeviceQuiet("Router1", "Routers", record);
    ASSERT_NE(pasted, nullptr);
    model.CopyDeviceEvents(*pasted, *cut);
    EXPECT_EQ(Rows("SELECT ClassName FROM CFGDEVICE WHERE DEVName = 'Router1'"), std::vector<std::string>{"Routers"});
    EXPECT_EQ(Rows("SELECT Type FROM CFGDEVICEEVENT WHERE DEVICENAME = 'Router1' ORDER BY Type"),
              (std::vector<std::string>{"3", "5"}));
    ASSERT_EQ(pasted->GetEventCount(), 2);
    // The copied event has to point to the new device's record; pointing to the cut one would tie
    // it to an object that is no longer valid.
    EXPECT_EQ(pasted->GetEventAt(0)->m_Object, pasted->GetDevice());
    // Each device has its own event record, so later changes to one cannot reach the other.
    EXPECT_NE(pasted->GetEventAt(0)->m_CfgEvent, cut->GetEventAt(0)->m_CfgEvent);
    EXPECT_EQ(model.GetDeviceEvents().size(), 4u) << "the cut record's events stay with it";

    // A cut class leaves its devices shown under the device root, not freed with its node.
    ExplorerInfo* routers = model.FindClass("Routers");
    // Puts the pasted device below the class node, so that cutting the class would take the
    // device's node along if it were not moved.
    model.InsertDeviceNode(*pasted->GetDevice(), *pasted, *routers);
    EXPECT_TRUE(model.DeleteClassRows(routers->GetClass()));
    EXPECT_EQ(routers->GetClass()->GetName(), "DELxxyyzzDELRouters");
    EXPECT_TRUE(Rows("SELECT CLASSNAME FROM CFGCLASS WHERE CLASSNAME = 'Routers'").empty());
    // The node appears again under Device at the end of the list, and the device remains valid.
    EXPECT_EQ(m_Tree.Shown().back(), "Device/Router1@7");
    EXPECT_TRUE(pasted->IsValid());
    EXPECT_TRUE(m_Boxes.texts.empty()) << m_Boxes.texts.front();
}

TEST_F(SystemDocTest, NewObjectsOpenTheirConfigurationWindows) {
    auto app = MakeApp();
    ASSERT_TRUE(app->LoadConfiguration());
    COstrelixSystemDoc& model = app->GetSystemDoc();
    int changes = 0;
    model.SetLogGroupsChangedHook([&] { ++changes; });
    EXPECT_TRUE(model.CreateDevice("Router1", ""));
    // The name is taken, so the result is false and no second window opens; the list below has one
    // entry for the device.
    EXPECT_FALSE(model.CreateDevice("Router1", ""));
    EXPECT_TRUE(model.CreateNetwork("Lan"));
    model.CreateLogGroup("G");
    EXPECT_EQ(app->opened, (std::vector<std::string>{"device Router1", "network Lan", "log group G"}));
    EXPECT_EQ(changes, 1);
}

TEST_F(SystemDocTest, AWriteOnAReadOnlyConnectionIsShownWithTheStoreText) {
    auto app = MakeApp();
    ASSERT_TRUE(app->LoadConfiguration());
    COstrelixSystemDoc& model = app->GetSystemDoc();
    // Opens the application's own store again for reading only, after the load, so everything is
    // in memory and just the writes can fail.
    ASSERT_TRUE(model.GetStore().Open(Path(), m_Dir.Path().string(), db::OpenMode::ReadOnly));
    EXPECT_EQ(model.CreateNewDeviceQuiet("Router1", "", nullptr), nullptr);
    ASSERT_EQ(m_Boxes.texts.size(), 1u);
    EXPECT_EQ(m_Boxes.texts[0].rfind("Database access error. CreateNewDeviceQuiet  : ", 0), 0u) << m_Boxes.texts[0];
    // The word comes from SQLite's own error text, so the box must pass that text on and not only
    // its label.
    EXPECT_NE(m_Boxes.texts[0].find("readonly"), std::string::npos) << m_Boxes.texts[0];
}

TEST(DeviceTypes, NamesAndCodes) {
    // Names are compared with their case: "printer" is unknown and gives 0. In the other direction
    // a code without a name, such as 5, gives "Default".
    EXPECT_EQ(DeviceTypeFromName("Printer"), 15);
    EXPECT_EQ(DeviceTypeFromName("WAN"), 19);
    EXPECT_EQ(DeviceTypeFromName("printer"), 0);
    EXPECT_EQ(DeviceTypeName(19), "WAN");
    EXPECT_EQ(DeviceTypeName(5), "Default");
    // "Default" reads back as 0, so 0 survives the round trip below, while 5 would come back as 0
    // and is left out of that list.
    EXPECT_EQ(DeviceTypeName(0), "Default");
    // What an editor stores reads back as the type it stored.
    for (int code : {0, 7, 8, 9, 12, 13, 14, 15, 16, 17, 18, 19})
        EXPECT_EQ(DeviceTypeFromName(DeviceTypeName(code)), code) << DeviceTypeName(code);
}

} // namespace
} // namespace vq
