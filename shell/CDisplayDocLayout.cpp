/*
 * Keeps the layout of a network or class display in the application's profile. LoadLayout picks
 * the profile section, then ReadLayout puts the devices and after them the drawn elements into
 * m_Layout; SaveLayout walks the same list. Devices are stored under their names, drawn elements
 * under running numbers. Reading appends to m_Layout, so FreeLayout has to come before a second
 * read, or the old elements stay beside the new ones.
 */
#include "config/CCfgDevice.h"
#include "shell/CDisplayDoc.h"
#include "shell/COstrelixApp.h"
#include "shell/LayoutElement.h"
#include "model/COstrelixSystemDoc.h"
#include "model/ExplorerInfo.h"

#include <strings.h>

#include <algorithm>
#include <climits>
#include <cstdio>

namespace vq {

namespace {

constexpr const char* kNetworkSection = "Network\\";
constexpr const char* kClassSection = "Class\\";
// Where devices without a stored position go, one icon cell apart.
constexpr int kPlacementStart = 32;
constexpr int kPlacementStep = 64;
constexpr int kDevicesPerLaterRow = 5;
constexpr int kIconSize = 32;
// An "Element Type" read back as this was never stored.
constexpr int kNoType = INT_MIN;

// The values of one element under its own profile key; without an application every read gives
// its default and writes go nowhere.
class LayoutKey {
public:
    LayoutKey(COstrelixApp* app, std::string name) : m_App(app), m_Name(std::move(name)) {}

    int Int(const char* entry, int defaultValue) const {
        return m_App ? m_App->ReadSettingInt(m_Name, entry, defaultValue) : defaultValue;
    }
    std::string Text(const char* entry) const {
        return m_App ? m_App->GetProfileString(m_Name.c_str(), entry, "") : std::string();
    }
    void Write(const char* entry, int value) const {
        if (m_App) m_App->WriteSettingInt(m_Name, entry, value);
    }
    void Write(const char* entry, const std::string& value) const {
        if (m_App) m_App->WriteProfileString(m_Name.c_str(), entry, value.c_str());
    }

    // Missing coordinates come back as 0, and a start of 0,0 is what ReadLayoutDevices takes as no
    // stored position. Enabled defaults to 1, so an element without a key starts enabled.
    void ReadPlace(LayoutElement& element) const {
        element.m_StartX = Int("Start X", 0);
        element.m_StartY = Int("Start Y", 0);
        element.m_EndX = Int("End X", 0);
        element.m_EndY = Int("End Y", 0);
        element.m_Enabled = Int("Enabled", 1);
    }
    void ReadFont(LayoutElement& element) const {
        element.m_FontName = Text("Font Name");
        element.m_FontSize = Int("Font Size", 0);
        element.m_FontWeight = Int("Font Weight", 0);
        element.m_FontItalic = Int("Font Italic", 0);
    }
    void WritePlaceAndFont(const LayoutElement& element) const {
        Write("Start X", element.m_StartX);
        Write("Start Y", element.m_StartY);
        Write("End X", element.m_EndX);
        Write("End Y", element.m_EndY);
        Write("Enabled", element.m_Enabled);
        Write("Font Name", element.m_FontName);
        Write("Font Size", element.m_FontSize);
        Write("Font Weight", element.m_FontWeight);
        Write("Font Italic", element.m_FontItalic);
    }

private:
    COstrelixApp* m_App;
    std::string m_Name;
};

std::string IndexKey(const std::string& section, int index) {
    char number[16];
    std::snprintf(number, sizeof number, "%.3d", index);
    return section + number;
}

bool IsStoredType(int type) {
    return type >= LayoutElement::kLine && type <= LayoutElement::kPicture;
}

bool BelongsToClass(const ExplorerInfo& device, const std::string& className) {
    if (className.empty()) return true;
    const CCfgDevice* record = device.GetDevice();
    return record && ::strcasecmp(record->GetClassName().c_str(), className.c_str()) == 0;
}

} // namespace

bool CDisplayDoc::HasLayout() const {
    const std::string prefix = GetSectionPrefix();
    return prefix == kNetworkSection || prefix == kClassSection;
}

// Gives each class its own section, so one device can have a different place in the network
// display and in a class display: filter Routers gives Class\Routers\.
void CDisplayDoc::LoadLayout() {
    if (!HasLayout()) return;
    m_LayoutSection = GetSectionPrefix();
    if (m_LayoutSection != kNetworkSection) m_LayoutSection += GetClassFilter() + "\\";
    ReadLayout();
}

void CDisplayDoc::ReadLayout() {
    m_LayoutCount = 0;
    COstrelixApp* app = TheApp();
    if (!app || m_LayoutSection.empty()) return;
    ReadLayoutDevices(*app);
    ReadLayoutElements(*app);
}

void CDisplayDoc::ReadLayoutDevices(COstrelixApp& app) {
    const std::string className = GetClassFilter();
    // Counts the whole map, not just the devices of the class, because IsLayoutCurrent compares it
    // with the whole map again.
    m_LayoutModelDevices = app.GetSystemDoc().m_DeviceMap.size();
    POINT place{kPlacementStart, kPlacementStart};
    for (const auto& [name, device] : app.GetSystemDoc().m_DeviceMap) {
        if (!device || !BelongsToClass(*device, className)) continue;
        auto element = std::make_unique<LayoutElement>(LayoutElement::kDevice);
        element->m_Device = device;
        LayoutKey(&app, m_LayoutSection + name).ReadPlace(*element);
        if (element->m_StartX == 0 && element->m_StartY == 0) {
            element->m_StartX = place.x;
            element->m_StartY = place.y;
            element->m_EndX = place.x + kIconSize;
            element->m_EndY = place.y + kIconSize;
        }
        // The next free cell follows from this device's final position, stored or not, so a new
        // device lands beside its predecessor in map order.
        place = {element->m_StartX, element->m_StartY};
        // Without stored positions, devices 0 to 5 get x = 32, 96, 160, 224, 288, 352 at y = 32;
        // count 5 then starts the next row at 32,96, which ends at count 10 after five devices.
        if (m_LayoutCount != 0 && m_LayoutCount % kDevicesPerLaterRow == 0)
            place = {kPlacementStart, place.y + kPlacementStep};
        else
            place.x += kPlacementStep;
        ++m_LayoutCount;
        m_Layout.push_back(std::move(element));
    }
}

// A device swapped for another leaves the map size equal, so the elements are also searched for a
// device that is gone or no longer valid. Without an application or section there is nothing to
// compare and the layout counts as current.
bool CDisplayDoc::IsLayoutCurrent() const {
    COstrelixApp* app = TheApp();
    if (!app || m_LayoutSection.empty()) return true;
    if (app->GetSystemDoc().m_DeviceMap.size() != m_LayoutModelDevices) return false;
    return std::none_of(m_Layout.begin(), m_Layout.end(), [](const auto& element) {
        return element->IsDevice() && (!element->m_Device || !element->m_Device->IsValid());
    });
}

// Saving writes the indexes without gaps, so the first one without a type ends the list whatever
// the stored count says; a type that is no drawing element is passed over.
void CDisplayDoc::ReadLayoutElements(COstrelixApp& app) {
    const int count = LayoutKey(&app, m_LayoutSection).Int("Element Count", 0);
    for (int index = 1; index <= count; ++index) {
        const LayoutKey key(&app, IndexKey(m_LayoutSection, index));
        const int type = key.Int("Element Type", kNoType);
        if (type == kNoType) break;
        if (!IsStoredType(type)) continue;
        auto element = std::make_unique<LayoutElement>(type);
        key.ReadPlace(*element);
        element->m_Text = key.Text("Text");
        key.ReadFont(*element);
        if (type == LayoutElement::kPicture && !element->LoadPicture()) continue;
        m_Layout.push_back(std::move(element));
    }
}

void CDisplayDoc::SaveLayout() {
    COstrelixApp* app = TheApp();
    if (!app || m_LayoutSection.empty()) return;
    int stored = 0;
    for (const auto& element : m_Layout) {
        if (element->IsDevice()) {
            if (!element->m_Device) continue;
            LayoutKey(app, m_LayoutSection + element->m_Device->m_Name).WritePlaceAndFont(*element);
            continue;
        }
        // The number rises for drawn elements alone, so devices in the list leave no gap that
        // would end ReadLayoutElements early.
        const LayoutKey key(app, IndexKey(m_LayoutSection, ++stored));
        key.Write("Element Type", element->m_Type);
        key.Write("Text", element->m_Text);
        key.WritePlaceAndFont(*element);
    }
    // The count limits later reads: after five elements shrink to three, numbers 004 and 005 may
    // remain in the profile but are not reached.
    LayoutKey(app, m_LayoutSection).Write("Element Count", stored);
}

// m_LayoutSection stays set, so ReadLayout can fill the list again without LoadLayout.
void CDisplayDoc::FreeLayout() {
    m_Layout.clear();
    m_LayoutCount = 0;
}

} // namespace vq
