#pragma once

#include "platform/thread/ThreadId.h"

#include <memory>

namespace vq {

class TraceCancel;
struct TraceResult;

// The trace workers: one thread per trace, which takes its request with WM_TRACE_START, posts a
// report per hop (WM_TRACE_HOP, WM_TRACE_HOP_ERROR) to the thread that asked and ends the request
// with exactly one of WM_TRACE_FINISHED, WM_TRACE_FAILED and WM_TRACE_CANCELLED. Once cancelled a
// worker posts no more hops and wakes from the probe in flight. It never touches a window.
class TraceExec {
public:
    // Starts a worker on `request`; what cancels it, or null (request freed) when the system
    // gives no thread. Workers that have ended are joined here.
    static std::shared_ptr<TraceCancel> Launch(std::unique_ptr<TraceResult> request, ThreadId reportTo);
    // Cancels every running trace and waits for its worker: at program end, and in tests.
    static void CancelAndJoinAll();
    // Workers started and not yet joined.
    static int Count();
};

} // namespace vq
