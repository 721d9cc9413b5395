#pragma once

#include "config/CCfgEvent.h"
#include "editors/EventPage.h"
#include "platform/classlib/ImageList.h"
#include "platform/classlib/SpinButtonCtrl.h"
#include "toolkit/lists/TkTreeCtrl.h"

#include <array>
#include <cstdint>

namespace vq {

class EventPSFilter;

// The Filter page's protocol tree: a click on a layer opens or closes it, a click on a protocol's
// icon selects or clears the protocol, and the context menu of a layer or a protocol clears it.
class EventPSFilterTreeCtrl : public TkTreeCtrl {
public:
    explicit EventPSFilterTreeCtrl(EventPSFilter& page) : m_Page(page) {}

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    bool OnLeftButtonUp(LPARAM lParam);
    void FinishClick(LPARAM lParam);
    bool OnContextMenu(LPARAM lParam);

    EventPSFilter& m_Page;
    // The item the context menu was opened on, and whether it is a layer.
    HTREEITEM m_MenuItem = nullptr;
    bool m_MenuOnLayer = false;
};

// The Filter page of every event: the direction, how many times the condition must hold before it
// is reported, and the protocols the event counts, as one bit per protocol in the eight filter
// words (all zero: every frame).
class EventPSFilter : public EventPage {
    VQ_DECLARE_RUNTIME_CLASS(EventPSFilter)
public:
    // A protocol-table row that would stay out of the tree: it names another row, which gathers
    // its traffic and stands for it there.
    static constexpr std::int32_t kHiddenInFilterTree = 0x100;
    static constexpr int kLayerCount = 6;

    EventPSFilter();

    void DoDataExchange(CDataExchange* exchange) override;
    void Store() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    bool IsLayer(HTREEITEM item) const;
    bool IsRow(HTREEITEM item) const;
    void ToggleRow(HTREEITEM item);
    // Clears the protocol's bit, or the bits of every row of the layer, shown or not.
    void Clear(HTREEITEM item, bool layer);
    bool IsRowSelected(int row) const;
    EventPSFilterTreeCtrl& GetTree() { return m_Tree; }
    HTREEITEM GetRowItem(int row) const;
    HTREEITEM GetLayerItem(int kind) const;
    HTREEITEM GetRootItem() const { return m_Root; }

protected:
    void Load() override;

private:
    void BuildTree();
    void RefreshLayer(int kind);
    void ShowAllPackets();
    void SetRowBit(int row, bool selected);
    int LayerKindOf(HTREEITEM item) const;

    EventPSFilterTreeCtrl m_Tree;
    CImageList m_Images;
    CSpinButtonCtrl m_LimitSpin;
    std::array<std::uint32_t, CCfgEvent::kFilterWords> m_Words{};
    std::array<HTREEITEM, 200> m_RowItems{};
    // By layer kind, 1 (application) to 6 (data link); index 0 unused.
    std::array<HTREEITEM, kLayerCount + 1> m_LayerItems{};
    HTREEITEM m_Root = nullptr;
    int m_Direction = 0;
    int m_Limit = 0;
    int m_AllPackets = 0;
};

} // namespace vq
