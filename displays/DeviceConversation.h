#pragma once

#include "displays/CDisplayConversations.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace vq {

class CConvData;

// The Conversations tab of a device display: one row per host the device talks with, or one per
// MAC address or per domain when the name type shares rows. Over 100 hosts the list is built
// again at every reply and the charts stay empty.
//
// Each update visits only the records the document's last merge changed; the rows keep running
// sums, so a period with few changes among many hosts costs little. A record the view has not
// seen, a merge it missed, or a host that went away makes it visit every record again.
class DeviceConversation : public CDisplayConversations {
    VQ_DECLARE_RUNTIME_CLASS(DeviceConversation)
    VQ_DECLARE_MESSAGE_MAP()
public:
    static constexpr int kRowLimit = 100;
    static constexpr int kContextPopup = 7;

    DeviceConversation();

    int GetNameType() const;
    void SetNameType(int type);

    // The commands of the context menu; those on a host act on the row under the last right click.
    void OnActiveTest();
    void OnTrace();
    void OnAddressDetails();
    void OnQuickDeviceView();
    void OnCreateDevice();
    void OnNameMac() { SetNameType(0); }
    void OnNameNetwork() { SetNameType(1); }
    void OnNameDomain() { SetNameType(2); }
    void OnNameVorquel() { SetNameType(4); }
    void OnPause() { m_Paused = !m_Paused; }

protected:
    int ColumnLayoutSet() const override { return 1; }
    int ColumnCount() const override;
    std::string ColumnTitle(int index) const override;
    void UpdateRows(LPARAM hint, bool force) override;
    void CancelAction(bool notify) override;
    ConversationRecord* InstallAction(bool force) override;
    UINT HelpId() const override { return 157; }
    int ActiveTab() const override { return 2; }
    bool PrepareContextMenu(HMENU popup, POINT client) override;
    int ContextPopup() const override { return kContextPopup; }
    bool& Ascending() override { return s_Ascending; }
    int CompareRows(const Row& a, const Row& b, int column) const override;
    void ClearRows() override;

    // Whether more than kRowLimit hosts turn the charts off and rebuild the list every time.
    virtual bool HasRowLimit() const { return true; }
    // The cells after the label.
    virtual void FillCells(Row& row);
    // Those of them that show a value or its share of a total: all that a move of the totals
    // changes.
    virtual void FillShares(Row& row);
    // The row's current and cumulative value as the charts show them.
    virtual void ChartValues(const Row& row, double& current, double& cumulative) const;

    static std::string TimeText(const Timestamp& time);
    static const Timestamp& Later(const Timestamp& a, const Timestamp& b);
    double CurrentTotal() const { return double(m_CurrentTotal); }
    double CumulativeTotal() const { return double(m_CumulativeTotal); }

private:
    // The trace or active-test dialog for the clicked row's host, which needs an IP address.
    void OpenHostTool(bool trace);
    // What one record last added into its row.
    struct Member {
        Row* row = nullptr;
        std::int64_t currentIn = 0;
        std::int64_t currentOut = 0;
        std::int64_t totalIn = 0;
        std::int64_t totalOut = 0;
    };

    void TakeRecord(const CConvData& record);
    // What records share a row by under the name type; empty when each has its own.
    std::string SharedKey(const HostAddress& host) const;
    void Relabel(Row& row);
    void Refresh(Row& row);
    void RefreshShares(Row& row);
    void ShowChartValues(Row& row);
    bool CreateDevice(bool withView);

    static bool s_Ascending;

    std::unordered_map<std::uint64_t, Member> m_Members;
    std::unordered_map<std::string, Row*> m_ByKey;
    // The rows the update at hand changed. Kept from update to update: growing a fresh list each
    // period made a large allocation, which had the allocator first consolidate every small block
    // the document's merge had just freed, a cost of all the hosts rather than the changed ones.
    std::vector<Row*> m_Touched;
    std::int64_t m_CurrentTotal = 0;
    std::int64_t m_CumulativeTotal = 0;
    // The number of the document's merge the rows follow; 0 for none.
    std::uint64_t m_SeenMerge = 0;
    bool m_ChartsOff = false;
};

} // namespace vq
