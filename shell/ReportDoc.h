#pragma once

#include "platform/classlib/Document.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vq {

// The report document, standing in until reports are built: it records the steps it is told,
// counts the looks at its schedule, and as a report configuration window's document keeps the
// name of the report it was opened for.
class ReportDoc : public CDocument {
    VQ_DECLARE_RUNTIME_CLASS(ReportDoc)
public:
    void StartReport(std::intptr_t report, int mode) {
        m_Steps.push_back("start " + std::to_string(report) + " " + std::to_string(mode));
    }
    void NextSubject() { m_Steps.push_back("next"); }
    void ScheduleDueReport() { ++m_ScheduleChecks; }
    void OpenReport(const std::string& name) { m_ReportName = name; }
    const std::string& GetReportName() const { return m_ReportName; }

    std::vector<std::string> m_Steps;
    int m_ScheduleChecks = 0;

private:
    std::string m_ReportName;
};

} // namespace vq
