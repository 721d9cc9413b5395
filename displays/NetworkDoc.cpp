/*
 * Builds the monitor requests behind an interface's display and stores edits of the interface.
 * InstallProtocols and InstallSummary keep a running action unless forced; otherwise they retire
 * it, build a new one, narrow it to the interface and send it. If sending fails, the slot is
 * retired again with the notify flag off. A negative interface number means there is nothing to
 * narrow by, so the interface key is left out.
 */
#include "displays/NetworkDoc.h"

#include "config/CCfgNet.h"
#include "events/LogDoc.h"
#include "monitor/MonitorActionMessage.h"
#include "monitor/MonitorConversation.h"
#include "monitor/MonitorStatistic.h"
#include "monitor/MonitorSummary.h"
#include "netmodel/HostAddress.h"
#include "netmodel/Tuple.h"
#include "netmodel/TupleKey.h"
#include "runtime/TimeUnits.h"
#include "shell/COstrelixApp.h"
#include "shell/DisplayDocParts.h"
#include "model/COstrelixSystemDoc.h"
#include "model/ExplorerInfo.h"

#include <algorithm>

namespace vq {

VQ_IMPLEMENT_DYNCREATE(NetworkDoc, CDisplayDoc)

NetworkDoc::NetworkDoc() = default;
NetworkDoc::~NetworkDoc() = default;

bool NetworkDoc::StoreEdit(COstrelixApp& app, ExplorerInfo& live, ExplorerInfo& copy) {
    if (!app.GetSystemDoc().ReplaceNetwork(live, copy, true)) return false;
    // Runs only after the replacement succeeded, so a refused write leaves the log's events of the
    // live object alone.
    if (LogDoc* log = app.GetLogDoc()) log->ClearObjectEvents(live);
    return true;
}

void NetworkDoc::UpdateDocuments(COstrelixApp& app, ExplorerInfo* live, ExplorerInfo* copy) {
    app.UpdateNetworkDocuments(live, copy);
}

BOOL NetworkDoc::OnOpenDocument(const char* name) {
    if (!CDisplayDoc::OnOpenDocument(name)) return FALSE;
    // Tested on the object the base class found, before SetNetwork binds it. Opening still
    // succeeds here, since having no adapter does not count as a failure.
    if (const CCfgNet* record = m_Object->GetNetwork(); record && record->GetAdapterIndex() == -1) {
        m_Object = nullptr;
        return TRUE;
    }
    SetNetwork(m_Object);
    return ReadSettings();
}

int NetworkDoc::GetInterfaceNumber() const {
    // The answer is -1 for an unbound document as well as for a record without an adapter. Callers
    // must test for >= 0 before making a key of it, as the cast to 16 bits would turn -1 into
    // interface 65535.
    return m_Record ? m_Record->GetAdapterIndex() : -1;
}

std::string NetworkDoc::GetCaptureFault() const {
    const COstrelixApp* app = TheApp();
    return app && GetInterfaceNumber() >= 0 ? app->DescribeCaptureFault(GetInterfaceNumber()) : std::string();
}

namespace {

std::unique_ptr<Tuple> SendingHostTuple(int interfaceNumber) {
    auto tuple = std::make_unique<Tuple>(HostAddress::Invalid(), KEY_Source);
    if (interfaceNumber >= 0) tuple->SetKeyValue(std::uint16_t(interfaceNumber), KEY_Interface);
    return tuple;
}

} // namespace

void NetworkDoc::AddTrendTuples(MonitorAction& action) {
    // Without an interface a trend gets no selection at all, whereas conversations still get one
    // keyed on the sending host alone.
    if (GetInterfaceNumber() >= 0) action.AddSelection(SendingHostTuple(GetInterfaceNumber()));
}

void NetworkDoc::AddConversationTuples(MonitorAction& action) {
    action.AddSelection(SendingHostTuple(GetInterfaceNumber()));
}

ConversationRecord* NetworkDoc::InstallProtocols(bool force, bool expand) {
    // Stored ahead of the early return, so the flag is up to date even when the running action is
    // kept.
    m_Expand = expand;
    if (!force && m_ProtocolsInstalled) return &m_Protocols;
    if (!RunningMonitor()) {
        // With the flag down, the next call tries to install again even without force; the caller
        // still gets a valid record.
        m_ProtocolsInstalled = false;
        return &m_Protocols;
    }
    Retire<MonitorConversationCancelMessage>(kProtocolsSlot, true);
    // The record is reused for the new action, so rows of the retired one must go first.
    m_Protocols.ResetRows();
    auto protocols =
        std::make_unique<MonitorConversation>(NewOwner(kProtocolsSlot), m_Source, m_Scope, TARGET_TOTAL,
                                              DATA_CUMULATIVE, 0, Seconds(m_Protocols.m_SampleRate), 0);
    PrepareAction(*protocols, m_ProtocolsRange);
    auto tuple = std::make_unique<Tuple>(std::uint16_t(0), ProtocolKey());
    if (GetInterfaceNumber() >= 0) tuple->SetKeyValue(std::uint16_t(GetInterfaceNumber()), KEY_Interface);
    protocols->AddSelection(std::move(tuple));
    protocols->AddDiscreteElements();
    if (m_Protocols.m_DataTimeout != 0)
        protocols->GetItemDisplay().Assign(MonitorDataItemDisplay(
            TimeSpan(m_Protocols.m_DataTimeout, Unit::Minutes), m_Protocols.m_DataItems, -1));
    // release() gives up the action here, so it must not be used after this line.
    m_ProtocolsInstalled =
        SendRequest(new MonitorConversationRequestMessage(protocols.release(), false, true));
    if (!m_ProtocolsInstalled) Retire<MonitorConversationCancelMessage>(kProtocolsSlot, false);
    return &m_Protocols;
}

void NetworkDoc::CancelProtocols(bool notify) {
    Retire<MonitorConversationCancelMessage>(kProtocolsSlot, notify && m_ProtocolsInstalled);
}

bool NetworkDoc::InstallSummary(bool force, bool /*perTuple*/) {
    if (!force && m_SummaryInstalled) return true;
    // Lowered up front, so that each early return below leaves the summary marked as not
    // installed.
    m_SummaryInstalled = false;
    COstrelixApp* app = TheApp();
    if (!app || !RunningMonitor()) return false;
    Retire<MonitorSummaryCancelMessage>(kNetworkSummarySlot, true);
    m_Summaries.clear();
    auto summary = std::make_unique<MonitorSummary>(NewOwner(kNetworkSummarySlot), m_Source, m_Scope,
                                                    TimeSpan(5, Unit::Minutes), 0);
    PrepareAction(*summary, m_SummaryRange);
    if (GetInterfaceNumber() >= 0)
        summary->AddSelection(std::make_unique<Tuple>(std::uint16_t(GetInterfaceNumber()), KEY_Interface));
    if (IsLogging()) {
        // Shorter log intervals are raised to 300 seconds, the same five minutes the summary is
        // built with: 60 gives 300, while 900 stays 900.
        summary->AddPeriod(Seconds(std::max(app->GetLogInterval(), 300)));
    } else {
        // A display that isn't logging gets three periods instead: five minutes, one hour and
        // eight hours.
        for (const int minutes : {5, 60, 480})
            summary->AddPeriod(TimeSpan(minutes, Unit::Minutes));
    }
    summary->AddDefaultElement();
    m_SummaryInstalled = SendRequest(new MonitorSummaryRequestMessage(summary.release(), false, true));
    if (!m_SummaryInstalled) {
        Retire<MonitorSummaryCancelMessage>(kNetworkSummarySlot, false);
        return false;
    }
    // Added only once the request is sent, so a failed send leaves m_Summaries empty.
    auto record = std::make_unique<SummaryRecord>();
    record->m_Object = m_Object;
    m_Summaries.push_back(std::move(record));
    return true;
}

void NetworkDoc::CancelSummary(bool notify) {
    if (!m_SummaryInstalled || !notify) return;
    Retire<MonitorSummaryCancelMessage>(kNetworkSummarySlot, true);
    m_Summaries.clear();
    m_SummaryInstalled = false;
}

void NetworkDoc::FinishTrendAction(MonitorAction& action) {
    // The cast is unchecked, so this hook may only be given a MonitorStatistic.
    static_cast<MonitorStatistic&>(action).AddDefaultElement();
}

ExplorerInfo* NetworkDoc::FindObject(const std::string& name) const {
    COstrelixApp* app = TheApp();
    // Without an application the answer is null, which RebindRecord takes as the object being
    // gone, and it closes the views.
    return app ? app->GetSystemDoc().FindNetwork(name) : nullptr;
}

} // namespace vq
