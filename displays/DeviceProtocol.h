#pragma once

#include "displays/CDisplayConversations.h"

#include <unordered_map>

namespace vq {

// The Protocols tab of a device display: one row per protocol seen at the chosen level, with what
// the device received and sent of it. The level and the expansion of sessions are the tab's own;
// changing either asks the monitor again.
class DeviceProtocol : public CDisplayConversations {
    VQ_DECLARE_RUNTIME_CLASS(DeviceProtocol)
    VQ_DECLARE_MESSAGE_MAP()
public:
    // The program's context popup of the protocol tabs.
    static constexpr int kContextPopup = 17;
    static constexpr int kSessionLevel = 1;

    int GetLevel() const;
    bool IsExpanded() const { return m_Expand; }
    // A new level re-installs the action; the same level does nothing.
    void SetLevel(int level);

    void OnPresentation() { SetLevel(0); }
    void OnSession() { SetLevel(1); }
    void OnTransport() { SetLevel(2); }
    void OnNetwork() { SetLevel(3); }
    void OnDataLink() { SetLevel(4); }
    void OnExpand();

protected:
    int ColumnLayoutSet() const override { return 2; }
    int ColumnCount() const override;
    std::string ColumnTitle(int index) const override;
    void UpdateRows(LPARAM hint, bool force) override;
    void CancelAction(bool notify) override;
    ConversationRecord* InstallAction(bool force) override;
    UINT HelpId() const override { return 158; }
    int ActiveTab() const override { return 3; }
    bool PrepareContextMenu(HMENU popup, POINT client) override;
    int ContextPopup() const override { return kContextPopup; }
    bool& Ascending() override { return m_Ascending; }
    int CompareRows(const Row& a, const Row& b, int column) const override;
    void ClearRows() override;

    // The cells after the name.
    virtual void FillCells(Row& row);
    double CurrentTotal() const { return m_CurrentTotal; }
    double CumulativeTotal() const { return m_CumulativeTotal; }

private:
    std::unordered_map<int, Row*> m_ByProtocol;
    double m_CurrentTotal = 0;
    double m_CumulativeTotal = 0;
    bool m_Expand = false;
    bool m_Ascending = true;
};

} // namespace vq
