#pragma once

#include "displays/CDisplayString.h"
#include "platform/classlib/ImageList.h"
#include "shell/SummaryRecord.h"
#include "toolkit/lists/TkTreeCtrl.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vq {

class CDisplayDoc;
class CDisplaySummary;

// The record behind one row of the summary tree: the label and four columns.
struct SummaryRow {
    static constexpr int kCells = 5;
    std::array<CDisplayString, kCells> m_Cells;
    HTREEITEM m_Item = nullptr;

    void ClearColumns() {
        for (int cell = 1; cell < kCells; ++cell)
            m_Cells[std::size_t(cell)].Clear();
    }
};

// The tree under a summary's bar charts: the subject's bandwidth, packets and bytes per interval,
// its top hosts and protocols (or a class's devices), its event counts and its last active test.
// The rows keep their texts; the tree asks for them as it paints.
class CSummaryTreeCtrl : public TkTreeCtrl {
    VQ_DECLARE_RUNTIME_CLASS(CSummaryTreeCtrl)
public:
    enum Kind : int { kNetwork = 0, kDevice = 1, kClass = 2 };
    static constexpr int kTopRows = 5;
    static constexpr int kColumns = 5;
    // Toolkit style: tips for labels wider than their column.
    static constexpr DWORD kTreeExTips = 0x800000;
    static constexpr UINT kControlId = 1;

    CSummaryTreeCtrl();
    ~CSummaryTreeCtrl() override;

    void SetOwnerView(CDisplaySummary* view) { m_View = view; }
    // Made on the first call, once the owner is known; then the lower two thirds of the view.
    void Place(int width, int height);
    bool IsBuilt() const { return m_Built; }
    int GetKind() const { return m_Kind; }

    void UpdateCurrentSample();
    void UpdateIntervals();
    void UpdateTopHosts();
    void UpdateTopProtocols();
    void UpdateClassDevices(const std::vector<std::unique_ptr<SummaryRecord>>& summaries);
    void AddClassDevice(const SummaryRecord& device);
    bool HasClassDevices() const { return m_ClassRowsBuilt; }
    void SetHeaderRows(const std::string& title, int events, int activeEvents);
    // The title row says how many frames the subject's adapter lost in the open interval, when any.
    void SetLostFrames(std::uint64_t frames);
    void SetSampleLabel(const std::string& text);
    void Refresh();
    void ExpandAllRows();
    // Every row in tree order, shown or not; row 0 is the title.
    std::vector<SummaryRow*> GetRowsInOrder() const;
    // A cell of a row in tree order; empty outside the rows.
    std::string GetCellText(int row, int column) const;

protected:
    void NotifyTreeGetDispInfo(TVITEM* record) override;
    void NotifyGetDispInfo(LV_ITEM* record) override;

private:
    struct Slot {
        double value = -1.0;
        int index = -1;
    };
    using Slots = std::array<Slot, kTopRows>;

    CDisplayDoc* Document() const;
    void Initialize();
    void BuildRows();
    SummaryRow& AddRow(HTREEITEM parent, const std::string& label, int image);
    void SetColumnTexts(SummaryRow& row, std::array<unsigned, 4> strings);
    void AddEmptyRows(HTREEITEM parent, std::vector<SummaryRow*>& rows);
    static void ResetSlots(Slots& slots);
    static void Enter(Slots& slots, double value, int index);
    // The text a cell shows: the group rows show their captions only while open.
    const std::string& ShownCell(SummaryRow& row, int column);
    bool IsGroupRow(const SummaryRow& row) const;
    // The columns over the room the control has: each its share, but a figure column no narrower
    // than its widest figure, which the label column gives up.
    void FitColumns();

    CDisplaySummary* m_View = nullptr;
    int m_Kind = kClass;
    double m_MaxBandwidth = 0;
    CImageList m_Images;
    // Where the control was last put in the view.
    RECT m_Placed{};
    std::vector<std::unique_ptr<SummaryRow>> m_Rows;
    SummaryRow* m_Title = nullptr;
    SummaryRow* m_Bandwidth = nullptr;
    SummaryRow* m_CurrentSample = nullptr;
    std::array<SummaryRow*, SummaryRecord::kPeriods> m_Intervals{};
    SummaryRow* m_Second = nullptr;
    SummaryRow* m_Protocols = nullptr;
    SummaryRow* m_Events = nullptr;
    SummaryRow* m_ActiveTest = nullptr;
    std::vector<SummaryRow*> m_HostRows;
    std::vector<SummaryRow*> m_ProtocolRows;
    // The class's device rows by device.
    std::map<const ExplorerInfo*, SummaryRow*> m_DeviceRows;
    bool m_HasActiveTest = false;
    bool m_ClassRowsBuilt = false;
    bool m_Built = false;
    bool m_FirstHostUpdatePassed = false;
    Slots m_HostSlots;
    Slots m_ProtocolSlots;
    std::string m_SampleLabel;
    std::string m_TestTimeFormat;
    const std::string m_Empty;
};

} // namespace vq
