/*
 * Edits one device through its document's edit copy. OnInitialUpdate fills the lists and then
 * loads the record, as loading selects entries by position; Store validates name, address and
 * bandwidth, writes the record, commits it and starts CSV logging if asked. Most fields travel
 * through the data exchange, but the bandwidth box accepts free text and has its own pair,
 * LoadBandwidth and ReadBandwidth. The dial-up box governs the address fields, the address type
 * governs the active test, and the test governs its interval, so the Apply methods call each other
 * in that order.
 */
#include "editors/ConfigDeviceView.h"

#include "config/CCfgDevice.h"
#include "config/CCfgDeviceEvent.h"
#include "config/CfgName.h"
#include "displays/DeviceDoc.h"
#include "editors/ConfigFrm.h"
#include "editors/RefuseField.h"
#include "editors/SwitchedControls.h"
#include "platform/classlib/DataExchange.h"
#include "platform/classlib/WinApp.h"
#include "platform/gui/DialogManager.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/Static.h"
#include "platform/gui/SystemColours.h"
#include "runtime/CBandwidth.h"
#include "shell/COstrelixApp.h"
#include "shell/ShellFunctions.h"
#include "shell/ShellTexts.h"
#include "shell/ViewAdmin.h"
#include "model/COstrelixSystemDoc.h"
#include "model/EventInfo.h"
#include "model/ExplorerInfo.h"
#include "shell/res/VorquelIds.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace vq {
namespace {

constexpr SIZE kFormSize{321, 189};
constexpr SIZE kFrameAllowance{15, 25};
constexpr int kDeviceEventsPopup = 1;
constexpr RecordEditorView::EventControls kEventControls{
    IDC_DEVICE_EVENTS, IDC_DEVICE_EVENT_NEW, IDC_DEVICE_EVENT_EDIT, IDC_DEVICE_EVENT_DELETE,
    kDeviceEventsPopup, false, &NewDeviceEvent};
// These are positions in kAddressTypes and also the values kept in the record. Reordering that
// table would change what stored devices mean.
constexpr int kAddressIp = 2;
constexpr int kAddressDomain = 3;
constexpr int kAddressMac = 1;
constexpr COLORREF kTransparent = RGB(255, 0, 255);
// ApplyDialUp puts this in place of whatever address a device had once it is marked as dial-up.
constexpr const char* kDialUpAddress = "53:45:4e:44:00:00";
constexpr const char* kAddressTypes[] = {"", "MAC", "IP", "Domain", "IPX", "NETBEUI"};

// The code is what the list keeps as item data, and the bitmap is the resource ShowType loads.
// Load and ShowType use a position in kTypes as a position in the list, so the list has to keep
// the table's order.
struct DeviceType {
    const char* text;
    int code;
    UINT bitmap;
};

// "Switch" has no picture of its own and shows the gateway's.
constexpr DeviceType kTypes[ConfigDeviceView::kTypeCount] = {
    {"Default", 0, 146},   {"Server", 7, 211},         {"Workstation", 9, 213}, {"Router", 8, 212},
    {"Laptop", 12, 404},   {"Gateway", 13, 406},       {"Switch", 14, 406},     {"Printer", 15, 411},
    {"LAN Disk", 16, 413}, {"Personal Assistant", 17, 415}, {"Wireless LAN", 18, 417}, {"WAN", 19, 419},
};

// The speed is unsigned because the largest entry, 2,500,000,000, is beyond a signed 32-bit
// number.
struct Speed {
    const char* text;
    std::uint32_t bits;
};

// The list keeps its own speeds: it offers one more than the standard table, and out of order.
constexpr Speed kSpeeds[ConfigDeviceView::kSpeedCount] = {
    {"Use network settings", 0},
    {"9.6 KB (Dial Up Modem)", 9'600},
    {"14.4 KB (Dial Up Modem)", 14'400},
    {"28.8 KB (Dial Up Modem)", 28'800},
    {"33.3 KB (Dial Up Modem)", 33'000},
    {"56 KB (Dial Up Modem V.90)", 56'000},
    {"128 KB (ISDN)", 128'000},
    {"256 KB (DS1)", 256'000},
    {"384 KB (DSL Modem)", 384'000},
    {"512 KB (DS1)", 512'000},
    {"768 KB (DS1)", 768'000},
    {"1 MB", 1'000'000},
    {"1.5 MB (DSL/Cable Modem)", 1'500'000},
    {"1.544 MB (DS1/T1)", 1'544'000},
    {"3 MB (IMA)", 3'000'000},
    {"4.5 MB (IMA)", 4'500'000},
    {"6 MB (DSL Modem/IMA)", 6'000'000},
    {"10 MB (Ethernet)", 10'000'000},
    {"12 MB (IMA)", 12'000'000},
    {"20 MB (DS3)", 20'000'000},
    {"40 MB (DS3)", 40'000'000},
    {"37 MB (Frame Relay)", 37'000'000},
    {"45 MB (T3)", 45'000'000},
    {"50 MB (OC-3c)", 50'000'000},
    {"100 MB (OC-3c/Fast Ethernet)", 100'000'000},
    {"148 MB (OC-3c)", 148'000'000},
    {"1 GB ", 1'000'000'000},
    {"2.5 GB (SONET)", 2'500'000'000u},
};

std::string Trimmed(std::string_view text) {
    // The cast matters for characters above 127: where char is signed they would reach isspace as
    // negative numbers, which it does not accept.
    const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return std::string(text);
}

std::string Upper(std::string text) {
    for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

void ShowText(HWND owner, const std::string& text, UINT type) {
    MessageBox(owner, text.c_str(), ResourceString(IDS_APP_TITLE).c_str(), type);
}

std::string WindowText(HWND window) {
    // Room for the terminator GetWindowText writes; the returned length then cuts it off again.
    std::string text(std::size_t(GetWindowTextLength(window)) + 1, '\0');
    text.resize(std::size_t(GetWindowText(window, text.data(), int(text.size()))));
    return text;
}

// The type pictures are drawn on magenta, their transparent colour: the face they stand on shows
// through instead. Once per picture, so pixel by pixel is cheap enough.
void ShowOnFace(HBITMAP picture) {
    BITMAP info{};
    if (!GetObject(picture, int(sizeof info), &info)) return;
    HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, picture);
    // The colour is painted into the pixels, so a picture keeps the face colour that was in force
    // when it was loaded.
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    for (int y = 0; y < info.bmHeight; ++y)
        for (int x = 0; x < info.bmWidth; ++x)
            if (GetPixel(dc, x, y) == kTransparent) SetPixel(dc, x, y, face);
    // The picture has to leave this context before others can use it, as a bitmap can be selected
    // into one context at a time.
    SelectObject(dc, old);
    DeleteDC(dc);
}

} // namespace

bool IsDottedQuad(std::string_view text) {
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (text.empty() || text.front() != '.') return false;
            text.remove_prefix(1);
        }
        std::size_t digits = 0;
        unsigned value = 0;
        // A long run of digits may wrap the value, which does no harm: the limit of three digits
        // below refuses it whatever the value became.
        while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits])))
            value = value * 10 + unsigned(text[digits++] - '0');
        // A leading zero reads as octal to some tools: "010" would not name the host it seems to.
        if (digits == 0 || digits > 3 || value > 255 || (digits > 1 && text.front() == '0')) return false;
        text.remove_prefix(digits);
    }
    return text.empty();
}

// Checks the form itself, then leaves the conversion to CBandwidth::Parse. Allowed are digits, an
// optional fraction and an optional KB, MB or GB, with case and outer spaces ignored: "1.5 mb"
// becomes "1.5 MB" and passes, while "10 MBit" is refused for its unit.
std::optional<std::uint32_t> ParseBandwidthText(std::string_view typed) {
    const std::string text = Upper(Trimmed(typed));
    std::size_t at = 0;
    // Moves past a run of digits and tells whether there was one, so both ".5" and "1." are
    // refused.
    const auto digits = [&text, &at] {
        const std::size_t from = at;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
        return at > from;
    };
    if (!digits()) return std::nullopt;
    if (at < text.size() && text[at] == '.') {
        ++at;
        if (!digits()) return std::nullopt;
    }
    const std::string unit = Trimmed(std::string_view(text).substr(at));
    if (!unit.empty() && unit != "KB" && unit != "MB" && unit != "GB") return std::nullopt;
    const std::int64_t speed = CBandwidth::Parse(text);
    // The parser answers 0 for a number too large for it; a text with a digit other than 0 says so.
    const bool zero = text.find_first_of("123456789") == std::string::npos;
    // A zero is believed only if the text has no other digit: "0 KB" may be 0, but a large number
    // that comes back as 0 is refused. The upper limit is 4,294,967,295, so "5 GB" is refused as
    // well.
    if ((speed == 0 && !zero) || speed < 0 || speed > std::int64_t(std::numeric_limits<std::uint32_t>::max()))
        return std::nullopt;
    return std::uint32_t(speed);
}

// Shared with the class editor. The code is attached to the index AddString returns, so text and
// code stay together.
void FillDeviceTypeList(CComboBox& list) {
    for (const DeviceType& type : kTypes)
        list.SetItemData(list.AddString(type.text), type.code);
}

VQ_IMPLEMENT_DYNCREATE(ConfigDeviceView, RecordEditorView)

ConfigDeviceView::ConfigDeviceView() : RecordEditorView(IDD_CONFIG_DEVICE, kEventControls) {}

// The view owns the pictures it loaded; entries whose type was not shown are still null.
ConfigDeviceView::~ConfigDeviceView() {
    for (HBITMAP picture : m_Pictures)
        if (picture) DeleteObject(picture);
}

DeviceDoc& ConfigDeviceView::Doc() const {
    return *static_cast<DeviceDoc*>(GetDocument());
}

ExplorerInfo* ConfigDeviceView::GetEditCopy() const {
    return Doc().GetEditCopy();
}

void ConfigDeviceView::OnInitialUpdate() {
    // Running twice would subclass the controls again and double the lists.
    if (m_Initialized) return;
    m_Initialized = true;
    CFormView::OnInitialUpdate();
    InitEventControls();
    m_Record = Doc().GetCfgDevice();

    m_TypeList.SubclassDlgItem(IDC_DEVICE_TYPE, this);
    FillDeviceTypeList(m_TypeList);
    m_ClassList.SubclassDlgItem(IDC_DEVICE_CLASS, this);
    FillClassCombo(m_ClassList, *m_App);
    m_AddressTypeList.SubclassDlgItem(IDC_DEVICE_ADDRESS_TYPE, this);
    for (const char* type : kAddressTypes)
        m_AddressTypeList.AddString(type);
    m_BandwidthList.SubclassDlgItem(IDC_DEVICE_BANDWIDTH, this);
    for (const Speed& speed : kSpeeds)
        m_BandwidthList.SetItemData(m_BandwidthList.AddString(speed.text), std::intptr_t(speed.bits));
    m_TestTimeCtrl.ReplaceDlgItem(IDC_DEVICE_TEST_TIME, this, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0,
                                  WS_EX_CLIENTEDGE);
    m_TestTimeCtrl.SetFormat(std::string("HH:mm"));
    // A valid time for the control when there is no record; Load replaces it.
    m_TestTime = OleDateTime(1899, 1, 1, 0, 0, 0);
    if (m_Record) Load();
    SizeEditorFrame(*this, kFormSize, kFrameAllowance);
    FixFrameSize();
}

// The bandwidth is left out on purpose: its box may hold typed text that is no entry, so Store
// reads it through ReadBandwidth.
void ConfigDeviceView::DoDataExchange(CDataExchange* exchange) {
    DDX_Text(exchange, IDC_DEVICE_NAME, m_Name);
    DDV_MaxChars(exchange, m_Name, kCfgNameWidth);
    DDX_Text(exchange, IDC_DEVICE_DESCRIPTION, m_Description);
    DDV_MaxChars(exchange, m_Description, kCfgDescriptionWidth);
    DDX_CBIndex(exchange, IDC_DEVICE_TYPE, m_Type);
    DDX_CBIndex(exchange, IDC_DEVICE_CLASS, m_Class);
    DDX_CBIndex(exchange, IDC_DEVICE_ADDRESS_TYPE, m_AddressType);
    DDX_Text(exchange, IDC_DEVICE_ADDRESS, m_Address);
    DDX_Check(exchange, IDC_DEVICE_DIAL_UP, m_DialUp);
    DDX_Check(exchange, IDC_DEVICE_ACTIVE_TEST, m_PerformTest);
    DDX_Check(exchange, IDC_DEVICE_CSV_LOGGING, m_CsvLogging);
    DDX_Check(exchange, IDC_DEVICE_IP_CONVERSATIONS, m_IpConversations);
    if (!m_TestTimeCtrl.m_hWnd) return;
    if (exchange->m_bSaveAndValidate)
        m_TestTime = m_TestTimeCtrl.GetDateTime();
    else
        m_TestTimeCtrl.SetDateTime(m_TestTime);
}

void ConfigDeviceView::Load() {
    const CCfgDevice& record = *m_Record;
    // The loaded name is kept apart because CheckName lets a device keep its own name, and Store
    // uses it to recognise a rename.
    m_Name = m_LoadedName = record.GetName();
    m_Description = record.GetDescription();
    m_CsvLogging = record.GetCsvLogging();
    m_IpConversations = record.GetIpConversations();

    // A type code the table does not have shows as the first entry, "Default", and no picture is
    // set.
    m_Type = 0;
    const int code = DeviceTypeFromName(record.GetBitmap());
    const auto type = std::find_if(std::begin(kTypes), std::end(kTypes),
                                   [code](const DeviceType& entry) { return entry.code == code; });
    if (type != std::end(kTypes)) {
        m_Type = int(type - std::begin(kTypes));
        ShowType(m_Type);
    }
    m_Class = std::max(0, m_ClassList.FindStringExact(-1, record.GetClassName().c_str()));
    // FindStringExact ignores case; the class must match exactly.
    if (m_ClassList.GetLBText(m_Class) != record.GetClassName()) m_Class = 0;

    m_DialUp = record.GetDialUp();
    m_Address = record.GetAddress();
    // Keeps the selection inside the list whatever the record holds: a stored 9 shows as entry 5,
    // "NETBEUI".
    m_AddressType = std::clamp(record.GetAddressType(), 0, int(std::size(kAddressTypes)) - 1);
    m_PerformTest = record.GetPerformTest();
    m_TestTime = record.GetTestTime();
    LoadBandwidth(record.GetMaxBandwidth());
    RefreshEvents();
    // The Apply methods read the controls and not the members, so the form must show the record
    // before they run.
    UpdateData(FALSE);
    ApplyDialUp();
    // Needed for devices that are not dial-up, since ApplyDialUp passes on to the address type
    // only when its box is ticked.
    ApplyAddressType();
}

// Selects the entry with exactly this speed, so 1,544,000 shows "1.544 MB (DS1/T1)". Any other
// speed gets an entry of its own at the end, labelled by CBandwidth::Format. If that gives no
// text, the first entry, "Use network settings", is shown.
void ConfigDeviceView::LoadBandwidth(std::int64_t speed) {
    m_LoadedBandwidthText.clear();
    m_LoadedBandwidth = speed;
    for (int entry = 0; entry < kSpeedCount; ++entry)
        if (kSpeeds[entry].bits == speed) {
            m_BandwidthList.SetCurSel(entry);
            return;
        }
    const std::string text = CBandwidth::Format(speed);
    if (text.empty()) {
        m_BandwidthList.SetCurSel(0);
        return;
    }
    // Text and number are remembered as a pair, so that an untouched entry gives back the loaded
    // number and not one parsed from its label.
    m_LoadedBandwidthText = text;
    const int entry = m_BandwidthList.AddString(text.c_str());
    m_BandwidthList.SetItemData(entry, std::intptr_t(speed));
    m_BandwidthList.SetCurSel(entry);
}

// Goes by the text in the box, which may be typed, and not by the selection. The labels must be
// tried before the parser: "10 MB (Ethernet)" would fail there, as "MB (ETHERNET)" is no unit. On
// refusal the user is told and put back in the box, and the caller's speed stays as it was.
bool ConfigDeviceView::ReadBandwidth(std::int64_t& speed) {
    const std::string text = WindowText(m_BandwidthList.m_hWnd);
    for (const Speed& entry : kSpeeds)
        if (text == entry.text) {
            speed = entry.bits;
            return true;
        }
    if (!m_LoadedBandwidthText.empty() && text == m_LoadedBandwidthText) {
        speed = m_LoadedBandwidth;
        return true;
    }
    if (const std::optional<std::uint32_t> typed = ParseBandwidthText(text)) {
        speed = *typed;
        return true;
    }
    ShowText(m_hWnd, ResourceString(IDS_BANDWIDTH_FORM), MB_OK | MB_ICONEXCLAMATION);
    ::vq::SetFocus(m_BandwidthList.m_hWnd);
    return false;
}

// An address not typed yet is let through: the device is stored, just not reachable by address.
bool ConfigDeviceView::CheckAddress() {
    if (m_AddressType != kAddressIp || m_Address.empty() || IsDottedQuad(m_Address)) return true;
    RefuseField(m_hWnd, IDC_DEVICE_ADDRESS, IDS_IP_ADDRESS_FORM);
    return false;
}

// Takes the whole form into the members, then refuses an empty name or one that another device
// has. A refused name is replaced by the loaded one after the message, so callers that ignore the
// answer go on with the old name.
bool ConfigDeviceView::CheckName() {
    UpdateData(TRUE);
    const std::string name = CfgObjectName(m_Name);
    UINT refused = 0;
    if (name.empty())
        refused = IDS_NAME_NEEDED;
    else if (name != m_LoadedName && m_App->GetSystemDoc().FindDevice(name))
        refused = IDS_NAME_TAKEN;
    if (!refused) return true;
    std::string text = ResourceString(refused);
    if (const std::size_t at = text.find("%1"); at != std::string::npos) text.replace(at, 2, name);
    ShowText(m_hWnd, text, MB_OK | (refused == IDS_NAME_TAKEN ? UINT(MB_ICONSTOP) : 0U));
    // Only this one control is written, so the other fields keep what the user typed.
    m_Name = m_LoadedName;
    ::vq::SetWindowText(::vq::GetDlgItem(m_hWnd, IDC_DEVICE_NAME), m_Name.c_str());
    return false;
}

// Ticking overwrites the address type and address in members and controls alike and locks both
// fields. Unticking only unlocks them: the fixed address stays until the user changes it.
void ConfigDeviceView::ApplyDialUp() {
    const bool dialUp =
        ::vq::SendMessage(::vq::GetDlgItem(m_hWnd, IDC_DEVICE_DIAL_UP), BM_GETCHECK, 0, 0) == BST_CHECKED;
    if (dialUp) {
        m_AddressType = kAddressMac;
        m_Address = kDialUpAddress;
        m_AddressTypeList.SetCurSel(m_AddressType);
        ::vq::SetWindowText(::vq::GetDlgItem(m_hWnd, IDC_DEVICE_ADDRESS), m_Address.c_str());
        // Selecting an entry from code sends no CBN_SELCHANGE, so the follow-up has to be called
        // here.
        ApplyAddressType();
    }
    ::vq::EnableWindow(::vq::GetDlgItem(m_hWnd, IDC_DEVICE_ADDRESS), !dialUp);
    ::vq::EnableWindow(m_AddressTypeList.m_hWnd, !dialUp);
}

void ConfigDeviceView::ApplyAddressType() {
    // The active test is offered for IP and domain addresses only; choosing "MAC", for example,
    // greys its box.
    const int type = m_AddressTypeList.GetCurSel();
    ::vq::EnableWindow(::vq::GetDlgItem(m_hWnd, IDC_DEVICE_ACTIVE_TEST), type == kAddressIp || type == kAddressDomain);
    ApplyActiveTest();
}

// The test's interval matters only while the device is tested.
void ConfigDeviceView::ApplyActiveTest() {
    FollowSwitch(m_hWnd, IDC_DEVICE_ACTIVE_TEST, {IDC_DEVICE_TEST_TIME});
}

// Loads a type's picture on first use and keeps it for the life of the view. An entry out of
// range, such as the -1 of an empty selection, leaves the current picture. After a failed load the
// slot stays null and the next call tries again.
void ConfigDeviceView::ShowType(int entry) {
    if (entry < 0 || entry >= kTypeCount) return;
    HBITMAP& picture = m_Pictures[std::size_t(entry)];
    if (!picture) {
        picture = LoadBitmap(kTypes[entry].bitmap);
        if (picture) ShowOnFace(picture);
    }
    ::vq::SendMessage(::vq::GetDlgItem(m_hWnd, IDC_DEVICE_PICTURE), STM_SETIMAGE, IMAGE_BITMAP, LPARAM(picture));
}

// The picture still belongs to the view, whose destructor deletes it; a caller must not.
HBITMAP ConfigDeviceView::GetTypePicture() const {
    return reinterpret_cast<HBITMAP>(
        ::vq::SendMessage(::vq::GetDlgItem(m_hWnd, IDC_DEVICE_PICTURE), STM_GETIMAGE, IMAGE_BITMAP, 0));
}

void ConfigDeviceView::OnClassChange() {
    const int entry = m_ClassList.GetCurSel();
    if (entry <= 0) return;
    ExplorerInfo* copy = Doc().GetEditCopy();
    ExplorerInfo* cfgClass = m_App->GetSystemDoc().FindClass(m_ClassList.GetLBText(entry));
    // The offer is made only when the device has no events yet and the class has some, so the copy
    // cannot double or mix with existing ones.
    if (!copy || copy->GetEventCount() > 0 || !cfgClass || cfgClass->GetEventCount() == 0) return;
    std::string text = ResourceString(IDS_COPY_CLASS_EVENTS);
    if (const std::size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, cfgClass->m_Name);
    if (MessageBox(m_hWnd, text.c_str(), ResourceString(IDS_APP_TITLE).c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // The events go into the edit copy, so Cancel drops them with the rest.
    m_App->GetSystemDoc().CopyClassEventsToDevice(*cfgClass, *copy);
    RefreshEvents();
}

bool ConfigDeviceView::Store() {
    // Every check runs before the record is written, so a refusal leaves it unchanged and the
    // editor open.
    if (!m_Record || !UpdateData(TRUE)) return false;
    // An empty name stops here; a taken one is replaced by the loaded name and the store goes on.
    const bool unnamed = CfgObjectName(m_Name).empty();
    CheckName();
    if (unnamed) return false;
    if (!CheckAddress()) return false;
    std::int64_t bandwidth = 0;
    if (!ReadBandwidth(bandwidth)) return false;
    if (!SettleEventEditor()) return false;

    ExplorerInfo* copy = Doc().GetEditCopy();
    const std::string name = CfgObjectName(m_Name);
    // The device's events carry its name as their owner and have to follow a rename. Events of
    // another kind fail the cast and are passed over.
    if (copy && name != m_LoadedName)
        for (int index = 0; index < copy->GetEventCount(); ++index)
            if (auto* event = dynamic_cast<CCfgDeviceEvent*>(copy->GetEventAt(index)->m_CfgEvent))
                event->SetOwnerName(name);
    CCfgDevice& record = *m_Record;
    record.SetAddressType(m_AddressType);
    record.SetAddress(m_Address);
    record.SetDialUp(m_DialUp != 0);
    record.SetName(name);
    if (copy) copy->m_Name = record.GetName();
    record.SetDescription(m_Description);
    // Entry 0 stands for no class and is stored as an empty name.
    record.SetClassName(m_Class > 0 ? m_ClassList.GetLBText(m_Class) : std::string());
    record.SetSpareFlag(false);
    record.SetPerformTest(m_PerformTest != 0);
    record.SetTestTime(m_TestTime);
    record.SetCsvLogging(m_CsvLogging != 0);
    // Text that matches no entry leaves m_Type at -1, and the device is then stored with the first
    // type.
    record.SetBitmap(DeviceTypeName(int(m_TypeList.GetItemData(std::max(m_Type, 0)))));
    record.SetMaxBandwidth(bandwidth);
    record.SetIpConversations(m_IpConversations != 0);
    // Must come before the look-up by name below, which is made with the new name.
    if (!Doc().CommitEdit()) return false;
    // The device map finds it inside a class as well, where the explorer's root would not.
    if (ExplorerInfo* device = m_App->GetSystemDoc().FindDevice(name); device && m_CsvLogging)
        m_App->GetViewAdmin().StartDeviceLogging(device);
    CloseFrame();
    return true;
}

void ConfigDeviceView::Cancel() {
    // The event editor works on the copy, so it has to be gone before the copy is.
    CloseEventEditor();
    Doc().DiscardEdit();
    CloseFrame();
}

BOOL ConfigDeviceView::OnCmdMsg(UINT id, int code, void* extra, CmdHandlerInfo* info) {
    if (code == CN_COMMAND && (id == IDC_DEVICE_DIAL_UP || id == IDC_DEVICE_ACTIVE_TEST)) {
        if (!info) {
            // Called for its exchange as much as for the name: it brings the typed time into
            // m_TestTime, which is written back to the control below.
            CheckName();
            if (id == IDC_DEVICE_DIAL_UP) {
                ApplyDialUp();
            } else {
                m_TestTimeCtrl.SetDateTime(m_TestTime);
                ApplyActiveTest();
            }
        }
        return TRUE;
    }
    // These notifications are acted on only when info is null, as a real event; a mere query goes
    // to the base class.
    if (code == CBN_SELCHANGE && !info) {
        if (id == IDC_DEVICE_TYPE) {
            // Asks the list itself, since m_Type still has the earlier choice until the next
            // exchange.
            ShowType(m_TypeList.GetCurSel());
            return TRUE;
        }
        if (id == IDC_DEVICE_ADDRESS_TYPE) {
            CheckName();
            ApplyAddressType();
            return TRUE;
        }
        if (id == IDC_DEVICE_CLASS) {
            OnClassChange();
            return TRUE;
        }
    }
    return RecordEditorView::OnCmdMsg(id, code, extra, info);
}

} // namespace vq
