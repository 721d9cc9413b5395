#pragma once

#include "editors/RecordEditorView.h"
#include "platform/classlib/ComboBox.h"
#include "platform/gui/GdiTypes.h"
#include "platform/time/OleDateTime.h"
#include "toolkit/controls/TkDateTimeCtrl.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vq {

class CCfgDevice;
class DeviceDoc;

// A typed maximum bandwidth: a whole or decimal number with an optional unit (KB, MB, GB, any
// case), at most 4,294,967,295 bits per second; none for any other text.
std::optional<std::uint32_t> ParseBandwidthText(std::string_view text);

// Fills the list with the device types a device or class may show, each with its type code as
// item data.
void FillDeviceTypeList(CComboBox& list);
// Four numbers 0-255 joined by dots, nothing around them.
bool IsDottedQuad(std::string_view text);

// The device editor: the form of one device's edit copy. OK checks the form (and an event editor
// it opened) before anything is stored, writes the record and has the document commit it; Cancel
// discards the copy.
class ConfigDeviceView : public RecordEditorView {
    VQ_DECLARE_RUNTIME_CLASS(ConfigDeviceView)
public:
    static constexpr int kTypeCount = 12;
    static constexpr int kSpeedCount = 28;

    ConfigDeviceView();
    ~ConfigDeviceView() override;

    void OnInitialUpdate() override;
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, CmdHandlerInfo* info) override;

    bool Store() override;
    void Cancel() override;
    // The bitmap the type picture shows.
    HBITMAP GetTypePicture() const;

private:
    DeviceDoc& Doc() const;
    ExplorerInfo* GetEditCopy() const override;
    // Every event command starts with the name check.
    void BeforeEventCommand() override { CheckName(); }
    void Load();
    void LoadBandwidth(std::int64_t speed);
    // False, with the message shown, for a text that names no bandwidth.
    bool ReadBandwidth(std::int64_t& speed);
    // The first step of the commands: a new name that another device has, or an empty one, is
    // refused with its message and the loaded name comes back; false when it was refused.
    bool CheckName();
    // False, after saying so with the address selected, when an IP address is not a dotted quad.
    bool CheckAddress();
    void ApplyDialUp();
    void ApplyAddressType();
    void ApplyActiveTest();
    void ShowType(int entry);
    void OnClassChange();

    CCfgDevice* m_Record = nullptr;
    std::string m_LoadedName;
    bool m_Initialized = false;

    std::string m_Name;
    std::string m_Description;
    std::string m_Address;
    int m_Type = 0;
    int m_Class = 0;
    int m_AddressType = 0;
    int m_DialUp = 0;
    int m_PerformTest = 0;
    int m_CsvLogging = 0;
    int m_IpConversations = 0;
    OleDateTime m_TestTime;

    // The entry the load added for a speed the list does not hold, and that speed: stored as it
    // was while the box still shows that text.
    std::string m_LoadedBandwidthText;
    std::int64_t m_LoadedBandwidth = 0;

    CComboBox m_TypeList;
    CComboBox m_ClassList;
    CComboBox m_AddressTypeList;
    CComboBox m_BandwidthList;
    TkDateTimeCtrl m_TestTimeCtrl;
    std::array<HBITMAP, kTypeCount> m_Pictures{};
};

} // namespace vq
