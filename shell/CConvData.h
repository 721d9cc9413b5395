#pragma once

#include "monitor/MonitorDataStatistic.h"
#include "netmodel/HostAddress.h"
#include "runtime/Timestamp.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace vq {

// One host of a display's conversation list: what the subject exchanged with it, cumulative and
// since the previous reply, in both directions. Primary is what the subject sends to the host.
class CConvData {
public:
    CConvData() : m_Serial(s_NextSerial.fetch_add(1, std::memory_order_relaxed)) {}

    // Names the record for as long as the program runs: a view keys its rows by it, so a row
    // never stands for a record that has gone or for a new one made at the same address.
    const std::uint64_t m_Serial;
    std::unique_ptr<HostAddress> m_Host;
    MonitorDataStatistic m_Primary;
    MonitorDataStatistic m_Secondary;
    MonitorDataStatistic m_PrimaryChange;
    MonitorDataStatistic m_SecondaryChange;
    Timestamp m_PrimaryChanged;
    Timestamp m_SecondaryChanged;
    bool m_Seen = false;
    // Already among the merge's changed records.
    bool m_Listed = false;

private:
    static inline std::atomic<std::uint64_t> s_NextSerial{1};
};

} // namespace vq
