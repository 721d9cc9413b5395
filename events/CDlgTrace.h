#pragma once

#include "platform/classlib/Dialog.h"
#include "platform/classlib/ListCtrl.h"
#include "platform/classlib/SpinButtonCtrl.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vq {

class TraceCancel;
struct TraceResult;

// The modeless trace-route window: the hops to its target, one row each, from a worker per
// trace whose reports the application thread hands to the dialog named in them. The dialog frees
// itself when its window is destroyed, whether a trace runs or not; closing cancels the trace.
class CDlgTrace : public CDialog {
public:
    // The dialog's template, also its help context.
    static constexpr UINT kTemplateId = 408;
    static constexpr UINT kListId = 1133;
    static constexpr UINT kHopsId = 1171;
    static constexpr UINT kRetriesId = 1172;
    static constexpr UINT kTimeoutId = 1173;
    static constexpr UINT kRetriesSpinId = 1237;
    static constexpr UINT kHopsSpinId = 1238;
    static constexpr UINT kTimeoutSpinId = 1239;
    static constexpr UINT kCancelId = 1240;
    static constexpr UINT kTargetId = 1187;
    static constexpr UINT kDeviceId = 1101;
    static constexpr UINT kDetailId = 1154;
    static constexpr int kColumns = 6;

    explicit CDlgTrace(CWnd* parent = nullptr);
    ~CDlgTrace() override;
    CDlgTrace(const CDlgTrace&) = delete;
    CDlgTrace& operator=(const CDlgTrace&) = delete;

    // Whether `dialog` names a dialog that exists now and has its window; decided by identity
    // first, so a report naming a deleted dialog never reads it.
    static bool HasWindow(const CDlgTrace* dialog);

    void OnHopResult(std::unique_ptr<TraceResult> report);
    void OnTraceFinished(std::unique_ptr<TraceResult> report);
    void OnTraceError(std::unique_ptr<TraceResult> report);
    void OnHopError(std::unique_ptr<TraceResult> report);
    void OnTraceCancelled(std::unique_ptr<TraceResult> report);

    BOOL OnInitDialog() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override;

    CListCtrl& GetList() { return m_List; }
    bool IsTracing() const { return m_Cancel != nullptr; }

    std::string m_Target;
    std::string m_Device;
    std::string m_Detail;

protected:
    void PostNcDestroy() override;

private:
    void StartTrace();
    void CancelTrace();
    // A final report ends the running trace only when it is that trace's own.
    void EndTrace(const TraceResult& report);
    int AppendRow(const std::string& first);
    void SetRowText(int row, int column, const std::string& text);

    CListCtrl m_List;
    CSpinButtonCtrl m_HopsSpin;
    CSpinButtonCtrl m_RetriesSpin;
    CSpinButtonCtrl m_TimeoutSpin;
    int m_Hops = 30;
    int m_Retries = 3;
    int m_Timeout = 3000;
    std::shared_ptr<TraceCancel> m_Cancel;
    std::uint64_t m_Trace = 0; // the running trace's number; reports carry theirs
    bool m_LayoutReady = false;
};

} // namespace vq
