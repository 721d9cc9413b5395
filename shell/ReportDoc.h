#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vq {

// The report document, standing in until reports are built: it records the steps it is told and
// counts the looks at its schedule.
class ReportDoc {
public:
    void StartReport(std::intptr_t report, int mode) {
        m_Steps.push_back("start " + std::to_string(report) + " " + std::to_string(mode));
    }
    void NextSubject() { m_Steps.push_back("next"); }
    void ScheduleDueReport() { ++m_ScheduleChecks; }

    std::vector<std::string> m_Steps;
    int m_ScheduleChecks = 0;
};

} // namespace vq
