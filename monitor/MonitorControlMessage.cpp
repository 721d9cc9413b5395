/*
 * Builds the monitor's command messages and, through their copy constructors, the answers to them.
 * An answer is a copy of the request, so what the monitor stores in the request before answering,
 * such as the ring geometry, travels back with it. Each copy constructor decides which payload the
 * answer keeps.
 */
#include "monitor/MonitorControlMessage.h"

namespace vq {

MonitorControlMessage::MonitorControlMessage(uint32_t messageId, bool wantsReply, bool receiverDeletes)
    : ThreadMessage(messageId, wantsReply, receiverDeletes) {}

MonitorControlMessage::MonitorControlMessage(const MonitorControlMessage& request)
    : ThreadMessage(request), m_Adapters(request.m_Adapters) {}

// The first index narrows a command from every adapter to that one. Indexes stay in the order
// added, duplicates included, and the result is true in each case.
bool MonitorControlMessage::AddAdapter(uint16_t index) {
    m_Adapters.push_back(index);
    return true;
}

MonitorControlStartMessage::MonitorControlStartMessage(bool wantsReply, bool receiverDeletes)
    : MonitorControlMessage(WM_Monitor_Start, wantsReply, receiverDeletes) {}

MonitorControlStartMessage::MonitorControlStartMessage(const MonitorControlStartMessage& request)
    : MonitorControlMessage(request), m_Geometry(request.m_Geometry) {}

MonitorControlStartCaptureMessage::MonitorControlStartCaptureMessage(bool wantsReply, bool receiverDeletes)
    : MonitorControlMessage(WM_Monitor_CaptureOn, wantsReply, receiverDeletes) {}

MonitorControlStartCaptureMessage::MonitorControlStartCaptureMessage(
    const MonitorControlStartCaptureMessage& request)
    : MonitorControlMessage(request), m_Files(request.m_Files) {}

MonitorControlResetMessage::MonitorControlResetMessage(bool wantsReply, bool receiverDeletes)
    : MonitorControlMessage(WM_Monitor_Reset, wantsReply, receiverDeletes) {}

// The 0 is set explicitly because the member's default would put kResetEverything into the answer:
// a request with flags 9 is answered with 0.
MonitorControlResetMessage::MonitorControlResetMessage(const MonitorControlResetMessage& request)
    : MonitorControlMessage(request), m_Flags(0) {}

// The switch is stored as a byte of 1 or 0, which GetEnable turns back into a bool.
MonitorControlLookupMessage::MonitorControlLookupMessage(bool enable, uint32_t tableMask, bool wantsReply,
                                                         bool receiverDeletes)
    : MonitorControlMessage(WM_Monitor_Lookup, wantsReply, receiverDeletes), m_TableMask(tableMask),
      m_Enable(enable ? 1 : 0) {}

MonitorControlLookupMessage::MonitorControlLookupMessage(const MonitorControlLookupMessage& request)
    : MonitorControlMessage(request), m_TableMask(request.m_TableMask), m_Enable(request.m_Enable) {}

} // namespace vq
