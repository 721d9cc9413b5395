#pragma once

#include "platform/classlib/ComboBox.h"
#include "platform/classlib/FormView.h"
#include "platform/classlib/ListCtrl.h"
#include "platform/gui/GdiTypes.h"
#include "platform/time/OleDateTime.h"
#include "toolkit/controls/TkDateTimeCtrl.h"
#include "toolkit/controls/TkMenuButton.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vq {

class CCfgDevice;
class COstrelixApp;
class DeviceDoc;
class EventInfo;

// A typed maximum bandwidth: a whole or decimal number with an optional unit (KB, MB, GB, any
// case), at most 4,294,967,295 bits per second; none for any other text.
std::optional<std::uint32_t> ParseBandwidthText(std::string_view text);

// The device editor: the form of one device's edit copy. OK checks the form (and an event editor
// it opened) before anything is stored, writes the record and has the document commit it; Cancel
// discards the copy.
class ConfigDeviceView : public CFormView {
    VQ_DECLARE_RUNTIME_CLASS(ConfigDeviceView)
public:
    static constexpr int kTypeCount = 12;
    static constexpr int kSpeedCount = 28;

    ConfigDeviceView();
    ~ConfigDeviceView() override;

    void OnInitialUpdate() override;
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, CmdHandlerInfo* info) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    // OK: false when the window stays open with nothing stored.
    bool Store();
    void Cancel();
    // The bitmap the type picture shows.
    HBITMAP GetTypePicture() const;

private:
    DeviceDoc& Doc() const;
    void Load();
    void LoadBandwidth(std::int64_t speed);
    // False, with the message shown, for a text that names no bandwidth.
    bool ReadBandwidth(std::int64_t& speed);
    // The first step of the commands: a new name that another device has, or an empty one, is
    // refused with its message and the loaded name comes back; false when it was refused.
    bool CheckName();
    void ApplyDialUp();
    void ApplyAddressType();
    void ShowType(int entry);
    void OnClassChange();
    void NewEvent(int type);
    EventInfo* SelectedEvent() const;
    void EditEvent();
    void DeleteEvent();
    void RefreshEvents();
    // Closes the event editor this view opened, storing nothing.
    void CloseEventEditor();

    COstrelixApp* m_App = nullptr;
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
    CListCtrl m_Events;
    TkDateTimeCtrl m_TestTimeCtrl;
    TkMenuButton m_NewButton;
    std::array<HBITMAP, kTypeCount> m_Pictures{};
};

} // namespace vq
