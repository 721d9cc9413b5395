#pragma once

#include "platform/classlib/Dialog.h"
#include "shell/TraceResult.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vq {

// The trace-route dialog, standing in until the dialog is built: a modeless window showing its
// target, device and detail texts, whose report handlers take each report and record which
// handler got which text. It deletes itself with its window.
class CDlgTrace : public CDialog {
public:
    explicit CDlgTrace(CWnd* parent = nullptr);
    ~CDlgTrace() override;
    CDlgTrace(const CDlgTrace&) = delete;
    CDlgTrace& operator=(const CDlgTrace&) = delete;

    // Whether `dialog` names a dialog that exists now and has its window; decided by identity
    // first, so a report naming a deleted dialog never reads it.
    static bool HasWindow(const CDlgTrace* dialog);

    void OnHopResult(std::unique_ptr<TraceResult> report) { Record("hop", std::move(report)); }
    void OnTraceFinished(std::unique_ptr<TraceResult> report) { Record("finished", std::move(report)); }
    void OnTraceError(std::unique_ptr<TraceResult> report) { Record("error", std::move(report)); }
    void OnHopError(std::unique_ptr<TraceResult> report) { Record("hop error", std::move(report)); }
    void OnTraceCancelled(std::unique_ptr<TraceResult> report) { Record("cancelled", std::move(report)); }

    BOOL OnInitDialog() override;

    std::string m_Target;
    std::string m_Device;
    std::string m_Detail;
    // Set by the view administration for a dialog that frees itself when its window goes.
    bool m_DeleteWithWindow = false;
    std::vector<std::pair<std::string, std::string>> m_Reports;

protected:
    void PostNcDestroy() override;

private:
    void Record(const char* handler, std::unique_ptr<TraceResult> report) {
        m_Reports.emplace_back(handler, report->m_Text);
    }
};

} // namespace vq
