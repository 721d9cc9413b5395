#pragma once

#include "displays/EditableDisplayDoc.h"

#include <memory>

namespace vq {

class CCfgNet;

// The network display document: bound to an interface and its record, it asks the monitor for the
// traffic of every host sending on the interface, keeps an edit copy for a configuration window,
// and logs to the interface's CSV files as a logging document.
class NetworkDoc : public EditableDisplayDoc<CCfgNet, &ExplorerInfo::GetNetwork> {
    VQ_DECLARE_RUNTIME_CLASS(NetworkDoc)
public:
    NetworkDoc();
    ~NetworkDoc() override;

    void SetNetwork(ExplorerInfo* network) { Bind(network); }
    bool ShowsTraffic() const override { return true; }
    int GetAdapterIndex() const override { return GetInterfaceNumber(); }
    CCfgNet* GetCfgNet() const { return m_Record; }
    void RebindNetwork(CCfgNet* record) { RebindRecord(record); }

    // An interface without an adapter opens unbound, without settings.
    BOOL OnOpenDocument(const char* name) override;
    int GetInterfaceNumber() const;
    std::string GetCaptureFault() const override;
    ConversationRecord* InstallProtocols(bool force, bool expand) override;
    void CancelProtocols(bool notify) override;
    // One summary of the whole interface; a logging document's single period is its log interval.
    bool InstallSummary(bool force, bool perTuple) override;
    void CancelSummary(bool notify) override;

protected:
    ExplorerInfo* FindObject(const std::string& name) const override;
    bool StoreEdit(COstrelixApp& app, ExplorerInfo& live, ExplorerInfo& copy) override;
    void UpdateDocuments(COstrelixApp& app, ExplorerInfo* live, ExplorerInfo* copy) override;
    std::string GetSectionPrefix() const override { return "Network\\"; }
    const char* GetLogPrefix() const override { return "Net"; }
    bool LogsBothDirections() const override { return false; }
    void LoadViewSettings(const std::string& section) override { ReadTrendSettings(section, 1); }
    // Every selection is keyed on the sending host, on the interface when it has an adapter.
    void AddTrendTuples(MonitorAction& action) override;
    void AddConversationTuples(MonitorAction& action) override;
    void FinishTrendAction(MonitorAction& action) override;
    // One record per sending host, with the sums of all its conversations.
    void UpdateHosts(const MonitorConversationReply& reply) override { UpdateHostsAggregated(reply); }
};

} // namespace vq
