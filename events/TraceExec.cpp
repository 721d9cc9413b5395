/*
 * Runs each trace on a thread of its own, which takes one request from its message queue, traces
 * the route and posts reports to the thread that asked. Requests and reports travel as raw
 * pointers in the message's first parameter, and ownership passes to the receiver once the post
 * succeeds. A mutex guards the list that keeps the workers until they are joined, while the cancel
 * object is shared by the worker and the caller of Launch.
 */
#include "events/TraceExec.h"

#include "events/CTraceRoute.h"
#include "events/IcmpRefusalNotice.h"
#include "events/ResourceText.h"
#include "events/TraceResult.h"
#include "platform/net/SocketFunctions.h"
#include "platform/thread/MessageQueue.h"
#include "platform/thread/PlatformThread.h"
#include "platform/thread/QueueRegistry.h"
#include "platform/thread/ThreadName.h"
#include "model/ShellMessages.h"

#include <atomic>
#include <cstring>
#include <list>
#include <mutex>

namespace vq {

namespace {

constexpr unsigned kHopErrorText = 134;
constexpr unsigned kTraceErrorText = 288;

void PostReport(ThreadId to, UINT message, std::unique_ptr<TraceResult> report) {
    // A receiver that has ended refuses the post; the report is then freed here.
    if (PostThreadMessage(to, message, WPARAM(report.get()), 0)) report.release();
}

// The router's name, or none.
std::string ReverseName(std::uint32_t address) {
    net::Ipv4Bytes bytes;
    std::memcpy(bytes.data(), &address, bytes.size());
    const net::HostEntry* host = net::LoadSocketFunctions().gethostbyaddr(bytes);
    return host ? host->name : std::string();
}

// Reports each hop to the thread that asked, while the trace is not cancelled.
class CMyTraceRoute : public CTraceRoute {
public:
    CMyTraceRoute(const TraceCancel& cancel, const TraceResult& request, ThreadId reportTo)
        : CTraceRoute(cancel), m_Request(request), m_ReportTo(reportTo) {}

protected:
    bool OnProbe(int, const TraceProbeOutcome&) override { return !m_Cancel.IsCancelled(); }

    bool OnHop(int hop, const CHostTraceMultiReply& reply) override {
        if (m_Cancel.IsCancelled()) return false;
        std::unique_ptr<TraceResult> report = m_Request.MakeReport();
        report->m_Hop = hop;
        // An unanswered hop is reported with its number and an error text only, and the method
        // returns true just as for an answered one.
        if (reply.status != 0) {
            report->m_Text = ResourceText(kHopErrorText, "Error");
            PostReport(m_ReportTo, WM_TRACE_HOP_ERROR, std::move(report));
            return true;
        }
        report->m_Answered = 1;
        report->m_Min = int(reply.min);
        report->m_Average = int(reply.average);
        report->m_Max = int(reply.max);
        report->m_HopAddress = reply.address;
        report->m_HopName = ReverseName(reply.address);
        PostReport(m_ReportTo, WM_TRACE_HOP, std::move(report));
        return true;
    }

private:
    const TraceResult& m_Request;
    ThreadId m_ReportTo;
};

void RunTrace(std::unique_ptr<TraceResult> request, const TraceCancel& cancel, ThreadId reportTo) {
    // The trace keeps references to the request and the cancel object, so the request may be
    // handed on only after Run has returned.
    CMyTraceRoute trace(cancel, *request, reportTo);
    std::vector<CHostTraceMultiReply> hops;
    const bool ran = trace.Run(request->m_Target, hops, std::uint8_t(request->m_Hop),
                               std::uint32_t(request->m_Timeout), request->m_Probes);
    // Cancellation is tested first, so a cancelled trace is reported as such whether Run succeeded
    // or failed. A cancelled or finished trace sends the request itself back; a failed one sends a
    // new report, and the request is freed on return.
    if (cancel.IsCancelled()) {
        PostReport(reportTo, WM_TRACE_CANCELLED, std::move(request));
    } else if (ran) {
        PostReport(reportTo, WM_TRACE_FINISHED, std::move(request));
    } else {
        std::unique_ptr<TraceResult> report = request->MakeReport();
        report->m_Refused = trace.WasRefused();
        report->m_Text = report->m_Refused ? IcmpRefusalNotice::kRowText
                                           : ResourceText(kTraceErrorText, "Error initializing trace function.");
        PostReport(reportTo, WM_TRACE_FAILED, std::move(report));
    }
}

// The thread refers to its Worker by address, so the list holds each one through a pointer and
// never moves it.
struct Worker {
    PlatformThread thread;
    std::shared_ptr<TraceCancel> cancel = std::make_shared<TraceCancel>();
    std::atomic<bool> ended{false};
};

// Every worker not yet joined; at process end the rest are cancelled and joined.
class Workers {
public:
    ~Workers() { CancelAndJoinAll(); }

    Worker& Add() {
        std::lock_guard lock(m_Guard);
        // Dropping an ended worker joins its thread. The flag is the last thing the thread sets,
        // so that wait under the lock is short.
        m_Workers.remove_if([](const std::unique_ptr<Worker>& worker) { return worker->ended.load(); });
        return *m_Workers.emplace_back(std::make_unique<Worker>());
    }

    void Remove(Worker& gone) {
        std::lock_guard lock(m_Guard);
        m_Workers.remove_if([&](const std::unique_ptr<Worker>& worker) { return worker.get() == &gone; });
    }

    void CancelAndJoinAll() {
        std::list<std::unique_ptr<Worker>> taken;
        {
            std::lock_guard lock(m_Guard);
            // The workers are taken out under the lock but joined outside it, so other callers can
            // use the list during the wait.
            taken.swap(m_Workers);
        }
        // Every worker is cancelled before the first is joined, so they wind down together instead
        // of one after another.
        for (const std::unique_ptr<Worker>& worker : taken)
            worker->cancel->Cancel();
        taken.clear();
    }

    int Count() {
        std::lock_guard lock(m_Guard);
        return int(m_Workers.size());
    }

private:
    std::mutex m_Guard;
    std::list<std::unique_ptr<Worker>> m_Workers;
};

Workers& AllWorkers() {
    // Created at first use and destroyed at process end, when its destructor cancels and joins
    // what is left.
    static Workers workers;
    return workers;
}

} // namespace

std::shared_ptr<TraceCancel> TraceExec::Launch(std::unique_ptr<TraceResult> request, ThreadId reportTo) {
    Worker& worker = AllWorkers().Add();
    const bool started = worker.thread.Start([&worker, cancel = worker.cancel, reportTo] {
        NameCurrentThread("Trace");
        QueueEntry entry;
        while (MessageQueue::Current().Get(entry)) {
            // Other messages are skipped; the first start message is the only one handled, since
            // the loop ends after it.
            if (entry.message != WM_TRACE_START) continue;
            // Ownership is taken at once, so the request is freed on every path that does not post
            // it back.
            std::unique_ptr<TraceResult> taken(reinterpret_cast<TraceResult*>(entry.wParam));
            if (taken) RunTrace(std::move(taken), *cancel, reportTo);
            break;
        }
        worker.ended = true;
    });
    if (!started) {
        // Without a thread nothing will ever set the ended flag, so the entry has to be removed
        // here.
        AllWorkers().Remove(worker);
        return nullptr;
    }
    // Copied before the post, because once the worker has its request it may end, and another
    // Launch may then destroy it.
    std::shared_ptr<TraceCancel> cancel = worker.cancel;
    // The worker may already be using the request, or have freed it, when release() runs; that
    // call only gives up the pointer and does not touch the object.
    if (PostThreadMessage(worker.thread.GetId(), WM_TRACE_START, WPARAM(request.get()), 0)) request.release();
    return cancel;
}

void TraceExec::CancelAndJoinAll() {
    AllWorkers().CancelAndJoinAll();
}

int TraceExec::Count() {
    return AllWorkers().Count();
}

} // namespace vq
