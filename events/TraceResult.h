#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vq {

class CDlgTrace;

// A trace request from the dialog, and each report about it that the application thread hands
// back to that dialog. Whoever takes a report frees it.
struct TraceResult {
    CDlgTrace* m_Dialog = nullptr;
    std::string m_Text;       // the error text of a failed hop or trace
    std::uint8_t m_Answered = 0;
    bool m_Refused = false;   // the trace could not run: the system refuses this user ICMP
    int m_Timeout = 0;        // request: ms per probe
    int m_Probes = 0;         // request: probes per hop
    int m_Hop = 0;            // request: the largest hop; report: the hop's number
    std::string m_DeviceText;
    std::string m_Target;
    int m_Average = 0;
    int m_Min = 0;
    int m_Max = 0;
    std::uint32_t m_HopAddress = 0; // network order: its bytes in memory order are the dotted form
    std::string m_HopName;
    std::uint64_t m_Trace = 0; // which of the dialog's traces this is about

    // A report about this request: the dialog, device text and target carried over.
    std::unique_ptr<TraceResult> MakeReport() const {
        auto report = std::make_unique<TraceResult>();
        report->m_Dialog = m_Dialog;
        report->m_DeviceText = m_DeviceText;
        report->m_Target = m_Target;
        report->m_Trace = m_Trace;
        return report;
    }
};

} // namespace vq
