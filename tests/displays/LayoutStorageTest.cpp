/*
 * Checks how a network document places its devices and keeps its drawing in the settings, by
 * writing entries and comparing the layout list after opening, or by saving a layout and reading
 * the entries back. The fixture saves a network named Lan; a test adds its devices, starts the
 * application, and only then touches settings or opens documents. Settings outlast a closed
 * document within a test, so a second open can show what the first one saved. Devices are stored
 * under their names and drawn elements under three-digit numbers.
 */
#include "displays/NetworkDoc.h"
#include "shell/CDisplayDoc.h"
#include "shell/LayoutElement.h"
#include "model/ExplorerInfo.h"
#include "tests/events/EventsFixture.h"
#include "tests/toolkit/controls/BmpFixtures.h"
#include "toolkit/controls/TkRasterImage.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <gtest/gtest.h>

namespace vq {
namespace {

// Passed as the default when an entry is read, so a missing entry cannot pass for a real value
// such as the 0 of a disabled device.
constexpr int kUnset = -987654;
constexpr const char* kSection = "Network\\";

struct Place {
    int x, y;
    friend bool operator==(const Place&, const Place&) = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Place;
// a failed comparison then shows (564,300) instead of raw bytes.
void PrintTo(const Place& p, std::ostream* out) {
    *out << "(" << p.x << "," << p.y << ")";
}

// The drawing of every interface, in a settings folder of the test's own.
class LayoutStorageTest : public test::EventsFixture {
protected:
    void SetUp() override {
        EventsFixture::SetUp();
        SaveNetwork("Lan", 0);
    }
    // Tests save their devices before this call. Start has to load Lan, because the network is
    // looked up and changed here straight away.
    void StartApp() {
        Start();
        m_App->SetRegistryKey(COstrelixApp::kRegistryKey);
        m_App->GetSystemDoc().FindNetwork("Lan")->GetNetwork()->SetAdapterIndex(0);
    }
    // A failed open deletes the document and gives null. After a successful one the test ends with
    // OnCloseDocument and does not use the pointer again.
    NetworkDoc* Open() {
        auto* document = new NetworkDoc;
        if (!document->OnOpenDocument("Lan")) {
            delete document;
            return nullptr;
        }
        return document;
    }
    int Setting(const std::string& section, const std::string& key) {
        return m_App->ReadSettingInt(section, key, kUnset);
    }
    void Set(const std::string& section, const std::string& key, int value) {
        m_App->WriteSettingInt(section, key, value);
    }
    void SetText(const std::string& section, const std::string& key, const std::string& value) {
        m_App->WriteProfileString(section.c_str(), key.c_str(), value.c_str());
    }
    // A stored element of that type at its index, from (x, 10) to (x + 5, 20).
    void StoreElement(int index, int type, int x) {
        char key[16];
        // Pads with zeros to three digits, so index 7 gives the section Network\007.
        std::snprintf(key, sizeof key, "%.3d", index);
        const std::string section = std::string(kSection) + key;
        Set(section, "Element Type", type);
        Set(section, "Start X", x);
        Set(section, "Start Y", 10);
        Set(section, "End X", x + 5);
        Set(section, "End Y", 20);
    }
    std::string WriteFile(const std::string& name, const std::string& bytes) {
        const std::string path = m_Dir.File(name);
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the path is handed out.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static std::vector<Place> DevicePlaces(CDisplayDoc& document) {
        std::vector<Place> places;
        for (const auto& element : document.GetLayoutList())
            if (element->IsDevice()) places.push_back({element->m_StartX, element->m_StartY});
        return places;
    }
};

TEST_F(LayoutStorageTest, DevicesWithoutAPlaceAreSetOutInRowsAfterTheLastStoredOne) {
    // Free places run 64 apart, six devices to a row, continuing from the last stored place. With
    // d2 at (500,300), d3 gets x 564 and d6 x 756; d7 opens a new row at x 32, y 300 + 64 = 364.
    // The break follows the device's position in the list, not its x: with d6 at (40,200), d7 goes
    // to (32,264), not (104,200).
    struct Case {
        const char* name;
        std::map<std::string, Place> stored;
        std::vector<Place> expected;
    };
    // Devices come in name order: d1 … d7.
    const Case cases[] = {
        {"none stored", {}, {{32, 32}, {96, 32}, {160, 32}, {224, 32}, {288, 32}, {352, 32}, {32, 96}}},
        {"d2 stored", {{"d2", {500, 300}}}, {{32, 32}, {500, 300}, {564, 300}, {628, 300}, {692, 300}, {756, 300}, {32, 364}}},
        {"d6 stored", {{"d6", {40, 200}}}, {{32, 32}, {96, 32}, {160, 32}, {224, 32}, {288, 32}, {40, 200}, {32, 264}}},
    };
    for (int i = 1; i <= 7; ++i)
        SaveDevice("d" + std::to_string(i), 2, "10.0.0." + std::to_string(i));
    StartApp();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 1; i <= 7; ++i) {
            // Zero in both coordinates counts as no stored place. The cases share one set of
            // settings, so without this reset d2's place would carry over into the d6 case.
            Set(kSection + ("d" + std::to_string(i)), "Start X", 0);
            Set(kSection + ("d" + std::to_string(i)), "Start Y", 0);
        }
        for (const auto& [name, place] : c.stored) {
            Set(kSection + name, "Start X", place.x);
            Set(kSection + name, "Start Y", place.y);
        }
        NetworkDoc* document = Open();
        ASSERT_TRUE(document);
        EXPECT_EQ(DevicePlaces(*document), c.expected);
        EXPECT_EQ(document->GetLayoutCount(), 7);
        const LayoutElement& first = *document->GetLayoutList().front();
        EXPECT_EQ(first.m_EndX, first.m_StartX + 32);
        // Compares addresses: the element must point at the fixture's own device, not at a copy.
        EXPECT_EQ(first.m_Device, &Device("d1"));
        document->OnCloseDocument();
    }
}

TEST_F(LayoutStorageTest, ElementsSaveAndReadBackEqualAndADeletionRenumbersFromOne) {
    SaveDevice("pc1", 2, "10.0.0.1");
    StartApp();
    const std::string picture = WriteFile("logo.bmp", test::MakeBmp({.width = 6, .height = 4}));
    NetworkDoc* document = Open();
    ASSERT_TRUE(document);
    auto& layout = document->GetLayoutList();
    // The returned reference is to the element itself, which stays put when a later push_back
    // moves the list's pointers.
    auto add = [&layout](int type, RECT r, const std::string& text) -> LayoutElement& {
        layout.push_back(std::make_unique<LayoutElement>(type));
        LayoutElement& e = *layout.back();
        e.m_StartX = r.left, e.m_StartY = r.top, e.m_EndX = r.right, e.m_EndY = r.bottom;
        e.m_Text = text;
        return e;
    };
    // The network's only device comes first in the list, ahead of the drawn elements added below.
    layout.front()->m_StartX = 300;
    layout.front()->m_StartY = 40;
    layout.front()->m_Enabled = 0;
    add(LayoutElement::kLine, {10, 20, 110, 20}, "");
    add(LayoutElement::kPicture, {0, 0, 6, 4}, picture).LoadPicture();
    LayoutElement& box = add(LayoutElement::kBox, {50, 60, 150, 120}, "Rack 1");
    box.m_FontName = "Serif";
    box.m_FontSize = -18;
    box.m_FontWeight = 700;
    box.m_FontItalic = 1;
    add(LayoutElement::kText, {5, 200, 60, 215}, "Second floor").m_FontName = "Monospace";
    document->SaveLayout();
    // The device is not counted: five entries in the list, four of them numbered 001 to 004.
    EXPECT_EQ(Setting(kSection, "Element Count"), 4);
    EXPECT_EQ(Setting("Network\\004", "Element Type"), LayoutElement::kText);
    EXPECT_EQ(Setting("Network\\pc1", "Enabled"), 0);
    document->OnCloseDocument();

    document = Open();
    ASSERT_TRUE(document);
    auto& read = document->GetLayoutList();
    ASSERT_EQ(read.size(), 5u);
    EXPECT_EQ(read[0]->m_StartX, 300);
    EXPECT_EQ(read[0]->m_Enabled, 0);
    const int types[] = {LayoutElement::kLine, LayoutElement::kPicture, LayoutElement::kBox, LayoutElement::kText};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(read[i + 1]->m_Type, types[i]);
    EXPECT_EQ(read[1]->m_EndX, 110);
    // Only the path is stored, as the element's text, so opening the document has to load the
    // picture again.
    ASSERT_TRUE(read[2]->m_Picture);
    EXPECT_EQ(read[2]->m_Picture->GetWidth(), 6);
    EXPECT_EQ(read[2]->m_Text, picture);
    const LayoutElement& boxRead = *read[3];
    EXPECT_EQ(boxRead.m_Text, "Rack 1");
    EXPECT_EQ(boxRead.m_FontName, "Serif");
    EXPECT_EQ(boxRead.m_FontSize, -18);
    EXPECT_EQ(boxRead.m_FontWeight, 700);
    EXPECT_EQ(boxRead.m_FontItalic, 1);
    EXPECT_EQ((RECT{boxRead.m_StartX, boxRead.m_StartY, boxRead.m_EndX, boxRead.m_EndY}), (RECT{50, 60, 150, 120}));
    EXPECT_EQ(read[4]->m_Text, "Second floor");
    EXPECT_EQ(read[4]->m_FontName, "Monospace");

    // Index 2 is the picture, after the device and the line. Box and text move down from 003 and
    // 004 to 002 and 003.
    read.erase(read.begin() + 2);
    document->SaveLayout();
    EXPECT_EQ(Setting(kSection, "Element Count"), 3);
    EXPECT_EQ(Setting("Network\\002", "Element Type"), LayoutElement::kBox);
    EXPECT_EQ(Setting("Network\\003", "Element Type"), LayoutElement::kText);
    document->OnCloseDocument();
    document = Open();
    ASSERT_TRUE(document);
    // One device and three elements; the text that used to be 004 must not turn up a second time.
    EXPECT_EQ(document->GetLayoutList().size(), 4u);
    EXPECT_EQ(document->GetLayoutList().back()->m_Text, "Second floor");
    document->OnCloseDocument();
}

// A count far past what was stored ends at the first index never written; a type that is no
// drawing element and a picture that is no picture are passed over.
TEST_F(LayoutStorageTest, StoredElementsEndAtTheFirstGapAndUnusableOnesAreSkipped) {
    StartApp();
    Set(kSection, "Element Count", 1000000000);
    // Each start x equals the element's index, so the list of starts tells which elements
    // survived.
    StoreElement(1, LayoutElement::kLine, 1);
    StoreElement(2, 0, 2);
    StoreElement(3, LayoutElement::kPicture, 3);
    SetText("Network\\003", "Text", WriteFile("broken.bmp", "BM not a picture"));
    StoreElement(4, LayoutElement::kPicture, 4);
    SetText("Network\\004", "Text", m_Dir.File("missing.bmp"));
    StoreElement(5, 9, 5);
    StoreElement(6, LayoutElement::kText, 6);
    StoreElement(7, LayoutElement::kBox, 7);
    StoreElement(9, LayoutElement::kLine, 9);
    NetworkDoc* document = Open();
    ASSERT_TRUE(document);
    std::vector<int> starts;
    for (const auto& element : document->GetLayoutList())
        starts.push_back(element->m_StartX);
    // Index 8 was never written, so reading stops there and the valid line at 9 is not reached.
    // Types 0 and 9 and both pictures drop out without ending the read.
    EXPECT_EQ(starts, (std::vector<int>{1, 6, 7}));
    // The layout count covers devices only, and this network has none, although the list holds
    // three elements.
    EXPECT_EQ(document->GetLayoutCount(), 0);
    document->OnCloseDocument();
}

} // namespace
} // namespace vq
