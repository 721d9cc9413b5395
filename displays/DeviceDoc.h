#pragma once

#include "displays/EditableDisplayDoc.h"

#include <memory>

namespace vq {

class CCfgDevice;

// The device display document: bound to a device and its record, it asks the monitor for what the
// device sends and receives, keeps an edit copy for a configuration window, and logs to the
// device's CSV files as a logging document.
class DeviceDoc : public EditableDisplayDoc<CCfgDevice, &ExplorerInfo::GetDevice> {
    VQ_DECLARE_RUNTIME_CLASS(DeviceDoc)
public:
    DeviceDoc();
    ~DeviceDoc() override;

    void SetDevice(ExplorerInfo* device) { Bind(device); }
    bool ShowsTraffic() const override { return true; }
    CCfgDevice* GetCfgDevice() const { return m_Record; }
    // Frees the copy and its records.
    bool DiscardEdit();
    void RebindDevice(CCfgDevice* record) { RebindRecord(record); }
    // A device made on the fly leaves the model; every document that showed it lets go of its
    // record first.
    void RemoveDeviceConfig();

    // The record of a device the editor makes, not stored yet; it reports IP conversations.
    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(const char* name) override;
    // The last document of a device made on the fly takes the device along.
    void OnCloseDocument() override;
    // The device's protocols as two one-way requests, what it sends and what it receives.
    ConversationRecord* InstallProtocols(bool force, bool expand) override;
    void CancelProtocols(bool notify) override;
    // Replies of the second trend land in the list's second part; hint 0 waits for both trends.
    void OnTrendInitialize(const MonitorDataReply& reply, int kind) override;
    void OnTrendUpdate(const MonitorDataReply& reply, int kind) override;

protected:
    ExplorerInfo* FindObject(const std::string& name) const override;
    // The live device's record leaves its MAC filter entry and active test to the copy's.
    bool StoreEdit(COstrelixApp& app, ExplorerInfo& live, ExplorerInfo& copy) override;
    void UpdateDocuments(COstrelixApp& app, ExplorerInfo* live, ExplorerInfo* copy) override;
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
    // Whether a document other than this one shows the object.
    bool ShownElsewhere(const ExplorerInfo* object) const;

    std::unique_ptr<CCfgDevice> m_NewRecord;
    int m_SentReplies = 0;
    int m_ReceivedReplies = 0;
    bool m_FirstTrendDelivered = false;
    bool m_SecondTrendDelivered = false;
};

} // namespace vq
