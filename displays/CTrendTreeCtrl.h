#pragma once

#include "displays/CDisplayString.h"
#include "platform/classlib/ImageList.h"
#include "toolkit/lists/TkTreeCtrl.h"

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace vq {

class CDisplayTrend;
struct CTrendDataSum;

// The legend under the trend chart: a row per label with its series colour, a row per packet-size
// class and one for the last active test, each with its current and total value. The rows keep
// their texts; the tree asks for them as it paints.
class CTrendTreeCtrl : public TkTreeCtrl {
public:
    static constexpr int kColumns = 4;
    static constexpr UINT kControlId = 2;
    enum Image : int {
        kBlankImage = 32,
        kDeviceImage = 34,
        kNetworkImage = 35,
        kActiveTestImage = 36,
        kDevicesImage = 37,
        kSizesImage = 38,
        kTotalPacketsImage = 39,
        kBroadcastImage = 48,
    };

    explicit CTrendTreeCtrl(CDisplayTrend& view);
    ~CTrendTreeCtrl() override;

    BOOL CreateTree();
    // The columns over the window's width, the pictures, and the fixed rows.
    void SetupColumns();
    void AddHostRow(CTrendDataSum& sum);
    void AddSizeRow(CTrendDataSum& sum, int sizeClass);
    void SetHostRowIcon(const CTrendDataSum& sum);
    void RefreshHostRows();
    void RefreshSizeRows();
    // Drops the host rows; the size rows get their first pictures back.
    void ResetRows();
    void RefreshIcons();
    // The sum of the selected host row; null for no selection or another row.
    CTrendDataSum* GetSelectedSum();
    void ResizeColumns(int cx);
    int GetRowCount() const { return int(m_HostRows.size() + m_SizeRows.size()); }
    // Host rows first, then size rows; empty out of range.
    std::string GetCellText(int row, int column) const;
    static std::string GetColumnTitle(int column);
    HTREEITEM GetDevicesItem() const { return m_Devices; }
    HTREEITEM GetSizesItem() const { return m_Sizes; }
    int GetHostRowCount() const { return int(m_HostRows.size()); }
    HTREEITEM GetActiveTestItem() const { return m_ActiveTest; }
    // The row of a label, null when it has none.
    HTREEITEM FindHostRow(const std::string& label) const;
    std::string GetItemCell(HTREEITEM item, int column) const;

protected:
    void NotifyTreeGetDispInfo(TVITEM* record) override;
    void NotifyGetDispInfo(LV_ITEM* record) override;

private:
    struct Row {
        std::array<CDisplayString, kColumns> cells;
        CTrendDataSum* sum = nullptr;
        int sizeClass = -1;
        HTREEITEM item = nullptr;
    };

    void CreateRoots();
    Row& AddRow(HTREEITEM parent, CTrendDataSum* sum, const std::string& label, int image);
    Row* FindRow(HTREEITEM item) const;
    void SetRowIcon(const Row& row);
    int SizeImage(int sizeClass) const;
    int DataType() const;
    int RootImage() const;
    void Fill(Row& row) const;
    void CopyText(const Row* row, int column, char* text, int capacity) const;

    CDisplayTrend& m_View;
    HTREEITEM m_Root = nullptr;
    HTREEITEM m_Devices = nullptr;
    HTREEITEM m_Sizes = nullptr;
    HTREEITEM m_ActiveTest = nullptr;
    bool m_RootsMade = false;
    // Whether "Devices" shows its host rows once it has some.
    bool m_DevicesOpen = false;
    std::string m_TestTimeFormat;
    // The fixed rows, then the host and size rows.
    std::vector<std::unique_ptr<Row>> m_FixedRows;
    std::vector<std::unique_ptr<Row>> m_HostRows;
    std::vector<std::unique_ptr<Row>> m_SizeRows;
    // The host row of each sum: a scan lists thousands of hosts, and each reply sets their icons.
    std::unordered_map<const CTrendDataSum*, Row*> m_HostRowOfSum;
    CImageList m_Images;
};

} // namespace vq
