// The shell's shared functions in the running program: image sets, state images, the one form
// of database errors, event lists and the editors' combo boxes.
#include "config/CCfgDeviceEvent.h"
#include "config/CCfgLogGroupLevel.h"
#include "config/Schedule.h"
#include "platform/classlib/ComboBox.h"
#include "platform/classlib/ImageList.h"
#include "platform/classlib/ListCtrl.h"
#include "platform/gui/Gdi.h"
#include "shell/ShellFunctions.h"
#include "model/COstrelixSystemDoc.h"
#include "model/EventInfo.h"
#include "model/ExplorerInfo.h"
#include "tests/app/DesktopFixture.h"

namespace vq::test {
namespace {

// Runs the shell's shared helper functions inside a started desktop program and compares what they
// leave in image lists, message boxes, list controls and combo boxes with fixed tables. The
// fixture fills the database with classes, log groups and levels before a test starts the program,
// so the combo boxes have known rows to show. One test covers drawing, status and error texts; the
// other fills real child windows of the frame. Both end by closing the program and expecting exit
// code 0.
constexpr COLORREF kWhite = 0xFFFFFF;

class ShellFunctionsTest : public DesktopAppTest {
protected:
    // The base set-up has to come first, because the lines after it use its database. The records
    // are saved before the program starts.
    void SetUp() override {
        DesktopAppTest::SetUp();
        for (const char* name : {"Servers", "Printers"})
            ASSERT_TRUE(database->AddClass(name));
        ASSERT_TRUE(database->AddLogGroup("G"));
        ASSERT_TRUE(database->AddLogGroup("H"));
        // Only the first entry spells out the pair; the braced ones convert to its type. G gets
        // two levels and H one, which later give the combo rows "G:Low", "G:High" and "H:Any".
        for (const auto& [group, level] : {std::pair{"G", "Low"}, {"G", "High"}, {"H", "Any"}}) {
            CCfgLogGroupLevel record;
            record.SetGroupName(group);
            record.SetName(level);
            ASSERT_TRUE(database->Store().SaveLogGroupLevel(record));
        }
    }
    COstrelixApp& App() { return desktop->App(); }
};

TEST_F(ShellFunctionsTest, ImageSetsStateImagesAndDatabaseErrors) {
    ASSERT_TRUE(StartReplaying());
    // A refused combination, such as set 1 with size 3, must return false and leave the list
    // without images; an accepted one must add exactly the count in the last column.
    const struct {
        int set, size, width;
        bool loaded;
        int images;
    } sets[] = {{1, 1, 16, true, 21}, {1, 2, 32, true, 20}, {1, 3, 16, false, 0},
                {2, 0, 16, true, 16}, {3, 0, 16, true, 5},  {4, 0, 32, true, 2}, {5, 1, 16, false, 0}};
    for (const auto& c : sets) {
        SCOPED_TRACE(testing::Message() << "set " << c.set << " size " << c.size);
        CImageList list;
        ASSERT_TRUE(list.Create(c.width, c.width, ILC_COLOR | ILC_MASK, 20, 5));
        EXPECT_EQ(LoadObjectImages(list, c.set, c.size), c.loaded);
        EXPECT_EQ(list.GetImageCount(), c.images);
        // A refused set has nothing to draw, and the index c.images - 1 used below would be -1.
        if (c.images == 0) continue;
        // Drawn on white, the magenta corner lets the white through.
        HDC screen = GetDC(0);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP canvas = CreateCompatibleBitmap(screen, c.width, c.width);
        HGDIOBJ old = SelectObject(dc, canvas);
        HBRUSH white = CreateSolidBrush(kWhite);
        const RECT all{0, 0, c.width, c.width};
        FillRect(dc, &all, white);
        // ILD_TRANSPARENT draws through the mask, so a corner pixel that stays white shows that
        // the mask was made from the background colour.
        list.Draw(dc, 0, POINT{0, 0}, ILD_TRANSPARENT);
        EXPECT_EQ(GetPixel(dc, 0, 0), kWhite);
        // The picture itself is drawn: much of the last image is no background.
        FillRect(dc, &all, white);
        // The last index, 20 for a set of 21 images, shows that the far end of the set holds a
        // picture too, not only its first cell.
        list.Draw(dc, c.images - 1, POINT{0, 0}, ILD_TRANSPARENT);
        int drawn = 0;
        for (int y = 0; y < c.width; ++y)
            for (int x = 0; x < c.width; ++x)
                drawn += GetPixel(dc, x, y) != kWhite ? 1 : 0;
        // The bound is one full row of pixels: a 16 pixel image needs at least 17 of its 256
        // pixels to differ from white.
        EXPECT_GT(drawn, c.width);
        // GDI does not delete a bitmap that is still selected into a device context, so the old
        // one goes back in first.
        SelectObject(dc, old);
        DeleteObject(white);
        DeleteObject(canvas);
        DeleteDC(dc);
        ReleaseDC(0, screen);
    }

    // List and tree controls keep the state image index in bits 12 to 15 of an item's state.
    // Status 1 maps to image 4 (0x4000), statuses 2 to 4 to images 1 to 3, and status 0 to no
    // state image.
    const UINT states[] = {0, 4 << 12, 1 << 12, 2 << 12, 3 << 12};
    for (int status = 0; status <= 4; ++status)
        EXPECT_EQ(StatusToStateImage(status), states[status]) << status;
    EXPECT_EQ(StatusToStateImage(5), 0u);

    // The four rows cross a message id or 0 with an error text or none. With id 0 and a text, the
    // label and the text stand alone; with neither, the unspecified error wording appears.
    const struct {
        int id;
        const char* error;
        const char* label;
        const char* shown;
    } errors[] = {{579, "", "Load", "Database access error. Load "},
                  {579, "x", "Load", "Database access error. Load  : x"},
                  {0, "", "L", "Action not completed due to unspecified error. L "},
                  {0, "x", "L", "L x"}};
    for (const auto& e : errors) {
        // Cleared for each row, so that the comparison with a one-element vector also proves that
        // a call shows exactly one box.
        boxes.texts.clear();
        ShowDatabaseError(e.id, e.error, e.label);
        EXPECT_EQ(boxes.texts, std::vector<std::string>{e.shown});
    }
    EXPECT_EQ(desktop->Close(), 0);
}

TEST_F(ShellFunctionsTest, EventListsAndComboBoxesOfTheEditors) {
    ASSERT_TRUE(StartReplaying());
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | LVS_REPORT, RECT{0, 0, 400, 200}, &desktop->Frame(), 4001));
    InitEventListColumns(list);
    // Shares of the 400 pixels less the room of the vertical scroll bar that more rows bring.
    EXPECT_EQ((std::vector<int>{list.GetColumnWidth(0), list.GetColumnWidth(1), list.GetColumnWidth(2),
                                list.GetColumnWidth(3)}),
              (std::vector<int>{153, 96, 57, 76}));

    ExplorerInfo* object = App().GetObjectList().Create();
    const OleDateTime daily(1900, 1, 1, 8, 30, 0);
    for (int type = 1; type <= 3; ++type) {
        auto* event = new EventInfo;
        event->m_Type = type;
        auto* record = new CCfgDeviceEvent;
        record->SetThreshold(type * 10);
        // 30 December 1899 is day zero of OLE dates, so the value is a time of day alone: type 2
        // gives 00:02:05.
        record->SetSampleTime(OleDateTime(1899, 12, 30, 0, type, 5));
        record->SetFrequency(daily);
        event->m_CfgEvent = record;
        object->AddEvent(event);
    }
    FillEventList(*object, list);
    ASSERT_EQ(list.GetItemCount(), 3);
    // The list shows the events in reverse order of adding. Row 0 holds event 2, which has type 3,
    // threshold 30 and sample time 00:03:05.
    for (int row = 0; row < 3; ++row) {
        const EventInfo* event = object->GetEventAt(2 - row);
        EXPECT_EQ(reinterpret_cast<const EventInfo*>(list.GetItemData(row)), event) << row;
        EXPECT_EQ(list.GetItemText(row, 0), event->GetTypeName());
        EXPECT_EQ(list.GetItemText(row, 1), std::to_string((3 - row) * 10));
        EXPECT_EQ(list.GetItemText(row, 2), "00:0" + std::to_string(3 - row) + ":05");
        EXPECT_EQ(list.GetItemText(row, 3), FormatSchedule(daily));
    }
    // The rows carry raw event pointers as item data, so the checks that follow those pointers all
    // come before this call.
    object->DeleteRecords();
    list.DestroyWindow();

    CComboBox classes;
    ASSERT_TRUE(classes.Create(WS_CHILD | CBS_DROPDOWNLIST, RECT{0, 0, 200, 100}, &desktop->Frame(), 4002));
    FillClassCombo(classes, App());
    ASSERT_EQ(classes.GetCount(), 3);
    EXPECT_EQ(classes.GetLBText(0), "- none -");
    EXPECT_EQ(classes.GetItemData(0), 0);
    EXPECT_EQ(classes.GetCurSel(), 0);
    // The order of the classes is left open: each item is looked up by its own text and must carry
    // the pointer the document finds for it.
    for (int item = 1; item < 3; ++item)
        EXPECT_EQ(classes.GetItemDataPtr(item), App().GetSystemDoc().FindClass(classes.GetLBText(item)));
    classes.DestroyWindow();

    // A known level selects its own row, here item 2. An empty name and an unknown one, "X:Y",
    // both fall back to the blank item 0.
    for (const auto& [current, selected] : {std::pair{"G:High", 2}, {"", 0}, {"X:Y", 0}}) {
        CComboBox levels;
        ASSERT_TRUE(levels.Create(WS_CHILD | CBS_DROPDOWNLIST, RECT{0, 0, 200, 100}, &desktop->Frame(), 4003));
        FillLogLevelCombo(levels, current, App());
        std::vector<std::string> texts;
        for (int item = 0; item < levels.GetCount(); ++item)
            texts.push_back(levels.GetLBText(item));
        EXPECT_EQ(texts, (std::vector<std::string>{"", "G:Low", "G:High", "H:Any"}));
        EXPECT_EQ(levels.GetCurSel(), selected) << current;
        EXPECT_EQ(levels.GetItemData(0), 0);
        levels.DestroyWindow();
    }
    EXPECT_EQ(desktop->Close(), 0);
}

} // namespace
} // namespace vq::test
