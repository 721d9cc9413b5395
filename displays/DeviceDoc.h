#pragma once

#include "shell/CDisplayDoc.h"

#include <memory>

namespace vq {

class CCfgDevice;

// The device display document: bound to a device and its record, it asks the monitor for what the
// device sends and receives, keeps an edit copy for a configuration window, and logs to the
// device's CSV files as a logging document.
class DeviceDoc : public CDisplayDoc {
    VQ_DECLARE_RUNTIME_CLASS(DeviceDoc)
public:
    DeviceDoc();
    ~DeviceDoc() override;

    void SetDevice(ExplorerInfo* device);
    void Bind(ExplorerInfo* object) override { SetDevice(object); }
    void Rebind(ExplorerInfo* replacement) override;
    bool ShowsTraffic() const override { return true; }
    // Bound to a record, which it has only for a stored device.
    bool IsAttached() const override { return m_Record != nullptr; }
    CCfgDevice* GetCfgDevice() const { return m_Record; }
    // Makes the copy a configuration window edits; false without a device record.
    bool BeginEdit() override;
    ExplorerInfo* GetEditCopy() const { return m_EditCopy; }
    // Stores the copy in the live device's place, then lets everything that used the device
    // follow it; false, with nothing changed, when the database refused the write.
    bool CommitEdit();
    // Frees the copy and its records.
    bool DiscardEdit();
    // Takes the record (with none it keeps its own) and looks the device up again by the record's
    // name; the windows close when it is gone.
    void RebindDevice(CCfgDevice* record);
    // The model's removal of a device made on the fly comes with editing the model; until then
    // the request is noted.
    void RemoveDeviceConfig() override { m_RemoveRequested = true; }
    bool m_RemoveRequested = false;

    BOOL OnOpenDocument(const char* name) override;
    // The device's protocols as two one-way requests, what it sends and what it receives.
    ConversationRecord* InstallProtocols(bool force, bool expand) override;
    void CancelProtocols(bool notify) override;
    // Replies of the second trend land in the list's second part; hint 0 waits for both trends.
    void OnTrendInitialize(const MonitorDataReply& reply, int kind) override;
    void OnTrendUpdate(const MonitorDataReply& reply, int kind) override;

protected:
    ExplorerInfo* FindObject(const std::string& name) const override;
    std::string GetSectionPrefix() const override { return "Device\\"; }
    // The device's share of its own link when it has a maximum bandwidth.
    std::string FormatLogPercentage(const MonitorDataStatistic& sum) const override;
    void LoadViewSettings(const std::string& section) override { ReadTrendSettings(section, 0); }
    bool HasActiveTest() const override;
    std::string GetDeviceFilter() const override { return GetObjectName(); }
    // The first trend is the traffic the device sends, the second what it receives.
    void AddTrendTuples(MonitorAction& action) override;
    void AddConversationTuples(MonitorAction& action) override;
    void FinishTrendAction(MonitorAction& action) override;
    void InstallSecondTrend() override;
    void CancelSecondTrend(bool notify) override;
    void UpdateProtocolsSent(const MonitorConversationReply& reply) override;
    void UpdateProtocolsReceived(const MonitorConversationReply& reply) override;

private:
    // A view sees the rows once per pair of sent and received replies.
    void NotifyProtocolPair();
    bool SendProtocolRequest(OwnerSlot slot, int deviceSide);
    bool IsSecondTrendReply(const MonitorDataReply& reply) const;
    // Makes room for n series in the trend's part of the list; answers the part's first index.
    std::size_t FitTrendPart(bool second, std::size_t n);

    CCfgDevice* m_Record = nullptr;
    int m_SentReplies = 0;
    int m_ReceivedReplies = 0;
    bool m_FirstTrendDelivered = false;
    bool m_SecondTrendDelivered = false;
    ExplorerInfo* m_EditCopy = nullptr;
};

} // namespace vq
