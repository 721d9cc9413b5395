/*
 * Runs reports one at a time, subject by subject, and also backs the editing of a report. A run
 * moves from BeginRun to NextSubject and RequestSubject, which asks the monitor for summary, host
 * and protocol figures and marks each expected reply as a bit in m_Awaited. When the last bit
 * clears, or the wait grows too long, FinishSubject writes the section, cancels the requests and
 * posts a step for the next subject. EndRun saves and mails a scheduled report and starts the next
 * one waiting. Editing works on m_OpenedReport, while a run has its own report in m_Report.
 */
#include "shell/ReportDoc.h"

#include "capture/ProtocolTable.h"
#include "config/CCfgDevice.h"
#include "config/CCfgNet.h"
#include "config/CCfgReport.h"
#include "events/CTextPrint.h"
#include "events/EventMailer.h"
#include "events/LogDoc.h"
#include "monitor/MonitorActionMessage.h"
#include "monitor/MonitorConversation.h"
#include "monitor/MonitorConversationReply.h"
#include "monitor/MonitorSummary.h"
#include "netmodel/HostAddress.h"
#include "netmodel/Tuple.h"
#include "netmodel/TupleKey.h"
#include "platform/thread/MessageQueue.h"
#include "platform/thread/QueueRegistry.h"
#include "runtime/TimeUnits.h"
#include "shell/COstrelixApp.h"
#include "shell/ShellTexts.h"
#include "model/COstrelixSystemDoc.h"
#include "model/ExplorerInfo.h"
#include "model/ShellMessages.h"
#include "shell/res/VorquelIds.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sys/stat.h>

namespace vq {

VQ_IMPLEMENT_DYNCREATE(ReportDoc, CDisplayDoc)

namespace {

// Travels as the WPARAM of WM_REPORT_STEP. Start and run-now steps carry a report copy in the
// LPARAM; a next step carries null.
enum Step : WPARAM { kStepStart = 0, kStepNext = 1, kStepRunNow = 2 };

COstrelixApp* App() {
    return dynamic_cast<COstrelixApp*>(AfxGetApp());
}

// Posts a step to this thread; the message owns the report copy, and the application's handler
// or, at exit, FreeQueuedMessages frees it.
void PostStep(Step step, std::unique_ptr<CCfgReport> report) {
    // Ownership is given up only once the message is posted. If posting fails, the unique_ptr
    // still frees the copy.
    if (PostThreadMessage(CurrentThreadId(), WM_REPORT_STEP, step, LPARAM(report.get()))) report.release();
}

// Turns an owner kind into its flag in m_Awaited: kind 3 gives 8. Kinds must stay below 32, the
// width of the mask.
unsigned Bit(int kind) {
    return 1u << unsigned(kind);
}

std::string Format(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

const char* StatusName(int status) {
    switch (status) {
    case 1:
        return "??";
    case 2:
        return "OK";
    case 3:
        return "Warning";
    case 4:
        return "Fault";
    default:
        return "Undefined";
    }
}

// Types count from 1, so type 2 reads names[1], "IP". A new name needs the upper bound raised too.
const char* AddressTypeName(int type) {
    static const char* const names[] = {"MAC", "IP", "Domain", "IPX", "NetBEUI"};
    return type >= 1 && type <= 5 ? names[type - 1] : "Undefined";
}

// States count from 0, unlike the address types: 2 is "OK" and 3 is "Failed".
const char* TestStateName(int state) {
    static const char* const names[] = {"Invalid", "Not scheduled", "OK", "Failed", "No result", "Not permitted"};
    return state >= 0 && state <= 5 ? names[state] : "????";
}

// The folder holds the reports unless something else is in its place; it is made when missing.
bool EnsureReportFolder(const std::string& folder) {
    struct stat status {};
    if (::stat(folder.c_str(), &status) == 0) return S_ISDIR(status.st_mode);
    // Only the last folder of the path is made; with its parent missing, mkdir fails and so does
    // this function.
    if (errno == ENOENT) return ::mkdir(folder.c_str(), 0777) == 0;
    // A folder we may not look into may still take a file.
    return errno == EACCES;
}

// The column count follows the number of cells, so each row sets its own layout: two for a label
// and value, three for a host or protocol.
void AddRow(CTextPrint& text, std::initializer_list<std::string> cells) {
    text.SetColumns(int(cells.size()));
    for (const std::string& cell : cells)
        text.AddColumn(cell);
}

} // namespace

ReportDoc::ReportDoc() {
    m_Hosts.m_SampleRate = 10;
    m_Hosts.m_DataTimeout = 30;
    m_Protocols.m_SampleRate = 10;
    m_Protocols.m_DataTimeout = 30;
    m_Protocols.m_Level = 1;
}

ReportDoc::~ReportDoc() {
    // Requests may still be out during a run. They are cancelled here, while this class's own
    // CancelSummary and CancelProtocols can still be reached; the base destructor would be too
    // late.
    if (m_Busy) CancelSubject();
}

// Posts one due report per call, the first in the model's order. The others wait for a later tick
// or for the call at the end of a scheduled run. The copy keeps the run apart from later edits of
// the model's report.
void ReportDoc::ScheduleDueReport() {
    COstrelixApp* app = App();
    if (!app || app->GetMonitorState() != 1) return;
    for (const auto& report : app->GetSystemDoc().GetReports())
        if (report->IsDue()) {
            PostStep(kStepStart, report->Copy());
            return;
        }
}

// A subject whose replies do not all come in time is finished with what has arrived, so one lost
// reply cannot hold up the run. m_Requested is empty between subjects, which keeps the check from
// finishing the same one twice.
void ReportDoc::OnScheduleTick() {
    ++m_ScheduleTicks;
    // Dates count in days, so the wait is measured with half a second to spare for rounding.
    if (m_Busy && m_Requested &&
        (OleDateTime::GetCurrentTime() - *m_Requested).GetTotalSeconds() >= kReplyTimeoutSeconds - 0.5)
        FinishSubject();
    // Runs during a busy spell too; a report that starts then is queued by StartReport.
    ScheduleDueReport();
}

void ReportDoc::StartReport(std::unique_ptr<CCfgReport> report, bool runNow) {
    if (!report) return;
    // Waiting here rather than re-posting keeps the loop from spinning and the order of arrival.
    if (m_Busy) {
        // The flag is queued with its report, because m_RunNow belongs to the run in progress.
        m_Waiting.emplace_back(std::move(report), runNow);
        return;
    }
    BeginRun(std::move(report), runNow);
}

// NextSubject does nothing unless m_Busy and m_Report are set, so both come before it. The text
// and file name of the previous run are kept until this point.
void ReportDoc::BeginRun(std::unique_ptr<CCfgReport> report, bool runNow) {
    m_Busy = true;
    m_RunNow = runNow;
    m_ReportText.clear();
    m_SavedFile.clear();
    m_Report = std::move(report);
    BuildSubjects(*m_Report);
    m_NextSubject = 0;
    NextSubject();
}

// Fills the report's subjects, devices first and then networks, each in map order. The pointers
// are borrowed from the system document. Without an application both lists stay empty.
void ReportDoc::BuildSubjects(CCfgReport& report) {
    std::vector<ExplorerInfo*>& subjects = report.GetItems();
    subjects.clear();
    m_Excluded.clear();
    COstrelixApp* app = App();
    if (!app) return;
    // With content 1, objects marked as members of this report become subjects and the others go
    // to m_Excluded. With any other content all of them become subjects and m_Excluded stays
    // empty.
    const bool selected = report.GetContent() == 1;
    const int id = report.GetId();
    const auto place = [&](ExplorerInfo* object, bool member) {
        (!selected || member ? subjects : m_Excluded).push_back(object);
    };
    const COstrelixSystemDoc& system = app->GetSystemDoc();
    for (const auto& [name, object] : system.m_DeviceMap)
        if (const CCfgDevice* record = object->GetDevice()) place(object, record->IsReportMember(id));
    for (const auto& [name, object] : system.m_NetworkMap)
        if (const CCfgNet* record = object->GetNetwork()) place(object, record->IsReportMember(id));
}

void ReportDoc::NextSubject() {
    if (!m_Busy || !m_Report) return;
    const std::vector<ExplorerInfo*>& subjects = m_Report->GetItems();
    // A subject deleted since the list was made is passed over.
    while (m_NextSubject < subjects.size() && !subjects[m_NextSubject]->IsValid())
        ++m_NextSubject;
    if (m_NextSubject < subjects.size()) {
        // The index moves past the subject at once, so the next call starts with the one after it.
        m_Object = subjects[m_NextSubject++];
        RequestSubject();
        return;
    }
    // An empty list comes straight here, and a scheduled report is then still saved or mailed if
    // it asks for that, with empty text.
    EndRun();
}

// False also when there is no object. Callers treat a subject that is not a device as a network,
// which holds because BuildSubjects admits only these two kinds.
bool ReportDoc::IsDevice() const {
    return m_Object && m_Object->GetDevice();
}

// Clears what the previous subject left before anything is sent, since the replies add to these
// records and the requests add bits to m_Awaited.
void ReportDoc::RequestSubject() {
    m_Awaited = 0;
    m_Summary.reset();
    m_Hosts.m_Hosts.Clear();
    m_Protocols.ResetRows();
    if (IsDevice()) {
        m_DeviceName = m_Object->GetDevice()->GetName();
        // A bit is set only for a request that went out; a bit for an unsent one would keep the
        // subject waiting until the timeout.
        if (CDisplayDoc::InstallSummary(true, true)) m_Awaited |= Bit(kDeviceSummaryOwner);
    } else {
        m_DeviceName.clear();
        if (InstallSummary(true, false)) m_Awaited |= Bit(kNetworkSummaryOwner);
    }
    // Sets its own bits in m_Awaited, as a device needs two protocol requests and a network one.
    InstallProtocols(true, false);
    if (InstallConversations(true); m_ConversationsInstalled) m_Awaited |= Bit(kHostsOwner);
    // Nothing could be sent, for instance because no monitor is running. The section is then
    // written at once, without figures.
    if (m_Awaited == 0) {
        FinishSubject();
        return;
    }
    m_Requested = OleDateTime::GetCurrentTime();
}

// The network version; RequestSubject calls the base class for devices. Returns false for an
// object without a network record. Without force, an installed summary is kept as it is.
bool ReportDoc::InstallSummary(bool force, bool /*perTuple*/) {
    if (!force && m_SummaryInstalled) return true;
    m_SummaryInstalled = false;
    const CCfgNet* record = m_Object ? m_Object->GetNetwork() : nullptr;
    if (!record || !RunningMonitor()) return false;
    auto summary = std::make_unique<MonitorSummary>(NewOwner(kNetworkSummarySlot), m_Source, SCOPE_TUPLES,
                                                    TimeSpan(5, Unit::Minutes), 0);
    PrepareAction(*summary, m_SummaryRange);
    const int number = record->GetAdapterIndex();
    auto tuple = std::make_unique<Tuple>(HostAddress::Invalid(), KEY_Source);
    // A negative adapter index leaves the interface key out, so the request is not tied to one
    // interface.
    if (number >= 0) tuple->SetKeyValue(std::uint16_t(number), KEY_Interface);
    summary->AddSelection(std::move(tuple));
    // The order matters: replies are matched by position, and WriteSummaryTable heads its columns
    // "5 Min.", "1 Hour" and "8 Hour" in the same order.
    for (const int minutes : {5, 60, 480})
        summary->AddPeriod(TimeSpan(minutes, Unit::Minutes));
    summary->AddDefaultElement();
    m_SummaryInstalled = SendRequest(new MonitorSummaryRequestMessage(summary.release(), false, true));
    // The owner made for this slot is given up again, with notify false as the request was not
    // sent.
    if (!m_SummaryInstalled) Retire<MonitorSummaryCancelMessage>(kNetworkSummarySlot, false);
    return m_SummaryInstalled;
}

// One flag covers both kinds of summary and does not tell which was installed, so both slots are
// retired.
void ReportDoc::CancelSummary(bool notify) {
    if (!m_SummaryInstalled) return;
    Retire<MonitorSummaryCancelMessage>(kNetworkSummarySlot, notify);
    Retire<MonitorSummaryCancelMessage>(kDeviceSummarySlot, notify);
    m_SummaryInstalled = false;
}

// Asks for cumulative protocol totals. For a device, deviceSide chooses whether its address is
// matched as source or destination; for a network it is not used.
bool ReportDoc::SendProtocolRequest(OwnerSlot slot, int deviceSide) {
    auto protocols = std::make_unique<MonitorConversation>(NewOwner(slot), m_Source, m_Scope, TARGET_TOTAL,
                                                           DATA_CUMULATIVE, 0, TimeSpan(5, Unit::Seconds), 0);
    PrepareAction(*protocols, m_ProtocolsRange);
    std::unique_ptr<Tuple> tuple;
    if (const CCfgDevice* device = m_Object->GetDevice()) {
        tuple = AddressTuple(*device, deviceSide);
    } else if (const int number = m_Object->GetNetwork()->GetAdapterIndex(); number >= 0) {
        tuple = std::make_unique<Tuple>(std::uint16_t(0), ProtocolKey());
        tuple->SetKeyValue(std::uint16_t(number), KEY_Interface);
    }
    // A network with a negative adapter index has no tuple here, and its request goes out without
    // a selection.
    if (tuple) {
        tuple->SetKey(ProtocolKey());
        tuple->SetKeyValue(0, ProtocolKey());
        protocols->AddSelection(std::move(tuple));
    }
    protocols->AddDiscreteElements();
    if (SendRequest(new MonitorConversationRequestMessage(protocols.release(), false, true))) return true;
    Retire<MonitorConversationCancelMessage>(slot, false);
    return false;
}

// Ignores both arguments and always asks anew. The record is returned even if nothing was sent, so
// the pointer says nothing about success; m_Awaited does.
ConversationRecord* ReportDoc::InstallProtocols(bool, bool) {
    m_ProtocolsInstalled = false;
    if (!m_Object || !RunningMonitor()) return &m_Protocols;
    m_Protocols.ResetRows();
    if (IsDevice()) {
        if (SendProtocolRequest(kProtocolsSentSlot, KEY_Source)) m_Awaited |= Bit(kProtocolsSentOwner);
        if (SendProtocolRequest(kProtocolsReceivedSlot, KEY_Destination))
            m_Awaited |= Bit(kProtocolsReceivedOwner);
        m_ProtocolsInstalled = (m_Awaited & Bit(kProtocolsReceivedOwner)) != 0;
    } else {
        m_ProtocolsInstalled = SendProtocolRequest(kProtocolsSlot, 0);
        if (m_ProtocolsInstalled) m_Awaited |= Bit(kProtocolsOwner);
    }
    return &m_Protocols;
}

// Retires all three slots without testing m_ProtocolsInstalled. For a device that flag follows the
// received request only, so it can be false while the sent one is still out.
void ReportDoc::CancelProtocols(bool notify) {
    Retire<MonitorConversationCancelMessage>(kProtocolsSlot, notify);
    Retire<MonitorConversationCancelMessage>(kProtocolsSentSlot, notify);
    Retire<MonitorConversationCancelMessage>(kProtocolsReceivedSlot, notify);
    m_ProtocolsInstalled = false;
}

// Narrows the request to the subject: a device by its address as source, a network by its
// interface key when the adapter index is not negative.
void ReportDoc::AddConversationTuples(MonitorAction& action) {
    if (!m_Object) return;
    if (const CCfgDevice* device = m_Object->GetDevice()) {
        if (auto tuple = AddressTuple(*device, KEY_Source)) action.AddSelection(std::move(tuple));
        return;
    }
    auto tuple = std::make_unique<Tuple>(HostAddress::Invalid(), KEY_Source);
    if (const int number = m_Object->GetNetwork()->GetAdapterIndex(); number >= 0)
        tuple->SetKeyValue(std::uint16_t(number), KEY_Interface);
    action.AddSelection(std::move(tuple));
}

void ReportDoc::UpdateHosts(const MonitorConversationReply& reply) {
    if (IsDevice())
        CDisplayDoc::UpdateHosts(reply);
    else
        UpdateHostsAggregated(reply);
}

// The sent and received replies are merged into the same rows under different pair modes;
// WriteProtocolsSection later adds m_First and m_Second of each row.
void ReportDoc::UpdateProtocolsSent(const MonitorConversationReply& reply) {
    MergeProtocolRows(reply, ProtocolPairs::SecondFromPrimary);
}

void ReportDoc::UpdateProtocolsReceived(const MonitorConversationReply& reply) {
    MergeProtocolRows(reply, ProtocolPairs::FirstFromPrimary);
}

void ReportDoc::OnSummaryInitialize(const MonitorDataReply& reply, int kind) {
    // Drops a reply that is no longer awaited, such as a repeated one or one that comes after the
    // timeout cleared the mask.
    if (!m_Busy || !(m_Awaited & Bit(kind))) return;
    const auto* summary = dynamic_cast<const MonitorSummaryReply*>(&reply);
    if (summary && summary->GetArray()) {
        // A device's elements are its traffic as source, then as destination; an interface has one.
        Summary values{};
        // For a device, even elements count as out and odd ones as in: element 1, period 2 adds to
        // values[2].m_OctetsIn. For a network everything goes to the out fields. Bandwidth is
        // summed over all elements, and periods beyond the size of the table are ignored.
        const SummaryArray& elements = *summary->GetArray();
        for (std::size_t e = 0; e < elements.GetSize(); ++e) {
            const SummaryList& list = elements.GetAt(e).GetList();
            const bool in = kind == kDeviceSummaryOwner && e % 2 == 1;
            for (std::size_t p = 0; p < list.GetCount() && p < values.size(); ++p) {
                const SummaryStatistic& statistic = list.GetAt(p).GetStatistic();
                (in ? values[p].m_OctetsIn : values[p].m_OctetsOut) += statistic.GetOctets(EVALUATE_RAW);
                (in ? values[p].m_PacketsIn : values[p].m_PacketsOut) += statistic.GetPackets(EVALUATE_RAW);
                values[p].m_Bandwidth += statistic.GetValue(MODE_BANDWIDTH);
            }
        }
        m_Summary = values;
    }
    // Reached even when the reply held no summary, so the subject goes on and only its table is
    // left out.
    ReplyArrived(kind);
}

void ReportDoc::OnConversationInitialize(const MonitorDataReply& reply, int kind) {
    if (!m_Busy || !(m_Awaited & Bit(kind))) return;
    // The base class must store the data first, because ReplyArrived may write the section
    // straight away.
    CDisplayDoc::OnConversationInitialize(reply, kind);
    ReplyArrived(kind);
}

// With everything sent, a device waits for four replies and a network for three; the last one to
// clear its bit finishes the subject, in whatever order they come.
void ReportDoc::ReplyArrived(int kind) {
    m_Awaited &= ~Bit(kind);
    if (m_Awaited == 0) FinishSubject();
}

void ReportDoc::FinishSubject() {
    // Cleared first, so that a late reply is ignored and the next tick does not find the subject
    // overdue.
    m_Awaited = 0;
    m_Requested.reset();
    // A subject deleted during the wait gets no section, but the run goes on.
    if (m_Object && m_Object->IsValid() && m_Report) {
        // The argument below asks for text only: a run-now report is printed, a scheduled one only
        // when its print setting is on.
        CTextPrint text;
        // A failed printer start still gives the text, laid out as a text-only one.
        if (!text.BeginReport(!m_RunNow && !m_Report->GetPrint())) text.BeginReport(true);
        if (IsDevice())
            WriteDeviceSection(text);
        else
            WriteNetworkSection(text);
        m_ReportText += text.GetText();
        text.EndPrint();
    }
    // Frees the owner slots before the next subject uses them again.
    CancelSubject();
    // Posted rather than called: RequestSubject can come straight back here when nothing is sent,
    // and direct calls would nest deeper with each such subject.
    PostStep(kStepNext, nullptr);
}

void ReportDoc::CancelSubject() {
    CancelSummary(true);
    CancelConversations(true);
    CancelProtocols(true);
}

// FinishReport needs m_Report, so it runs before the reset, and the flag is copied before m_RunNow
// is cleared.
void ReportDoc::EndRun() {
    const bool scheduled = !m_RunNow;
    if (scheduled) FinishReport();
    m_Busy = false;
    m_RunNow = false;
    m_Object = nullptr;
    m_Report.reset();
    if (!m_Waiting.empty()) {
        // The entry is moved out before it is popped. Reports already waiting go ahead of a search
        // for newly due ones.
        auto [report, runNow] = std::move(m_Waiting.front());
        m_Waiting.pop_front();
        BeginRun(std::move(report), runNow);
        return;
    }
    // Looks for the next due report at once, since ScheduleDueReport posts one at a time. After a
    // run-now report the next tick does it.
    if (scheduled) ScheduleDueReport();
}

// Reached for scheduled runs only; a run-now report is neither saved nor mailed.
void ReportDoc::FinishReport() {
    if (m_Report->GetPrintToFile()) SaveToFile();
    if (m_Report->GetSendEmail()) MailReport();
}

void ReportDoc::SaveToFile() {
    COstrelixApp* app = App();
    if (!app) return;
    const std::string folder = app->GetSystemDoc().GetPath() + "/" + kReportFolder;
    if (!EnsureReportFolder(folder)) return;
    std::string name = m_Report->GetName();
    // A name is not a path: a slash in it would leave the folder.
    std::replace(name.begin(), name.end(), '/', '-');
    // The time goes down to the minute: a run at 14:07 ends in "1407.txt", and a second run of the
    // same report in that minute replaces the file.
    const std::string path =
        folder + "/" + name + OleDateTime::GetCurrentTime().Format(" %d%B%Y %H%M") + ".txt";
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) return;
    file << m_ReportText;
    // Set only once the file was opened, so an empty m_SavedFile after a run means that no file
    // was made.
    m_SavedFile = path;
}

void ReportDoc::MailReport() {
    COstrelixApp* app = App();
    if (!app || !app->GetLogDoc()) return;
    EventMail mail;
    mail.address = m_Report->GetEmailAddress();
    mail.subject = m_Report->GetName();
    // A line break would end the subject's header line early, and the rest of the name would be
    // read as further headers.
    std::erase_if(mail.subject, [](char c) { return c == '\r' || c == '\n'; });
    mail.body = m_ReportText;
    app->GetLogDoc()->PostMail(std::move(mail));
}

void ReportDoc::WriteTitle(CTextPrint& text) {
    text.PrintTitle(m_Report->GetName() + " -" + OleDateTime::GetCurrentTime().Format("  %B %d %Y, %H:%M "));
}

void ReportDoc::WriteStatusRows(CTextPrint& text) {
    AddRow(text, {"Status:", StatusName(m_Object->GetDisplayStatus())});
}

void ReportDoc::WriteEventRows(CTextPrint& text) {
    const int events = m_Object->GetEventCount();
    COstrelixApp* app = App();
    const int active = app && app->GetLogDoc() ? app->GetLogDoc()->CountObjectEvents(*m_Object) : 0;
    AddRow(text, {"# Events:", std::to_string(events)});
    AddRow(text, {"# Active:", std::to_string(active)});
}

void ReportDoc::WriteDeviceSection(CTextPrint& text) {
    const CCfgDevice& device = *m_Object->GetDevice();
    WriteTitle(text);
    AddRow(text, {"Device Name:", device.GetName()});
    AddRow(text, {"Description:", device.GetDescription()});
    AddRow(text, {"Class Name:", device.GetClassName()});
    AddRow(text, {"Address:", device.GetAddress()});
    AddRow(text, {"Type:", AddressTypeName(device.GetAddressType())});
    WriteStatusRows(text);
    text.PrintBlankLines(1);
    WriteEventRows(text);
    std::uint32_t roundTrip = 0;
    OleDateTime testTime;
    std::string testText;
    const int state = m_Object->GetActiveTestResult(roundTrip, testTime, testText);
    AddRow(text, {"Active Test Response:", TestStateName(state)});
    // Only the states "OK" and "Failed" have a test time to show; the others get an empty cell.
    AddRow(text, {"Time:", state == 2 || state == 3 ? testTime.Format(ResourceString(IDS_REPORT_TEST_TIME).c_str())
                                                    : std::string()});
    WriteSummaryTable(text, true);
    WriteSectionEnd(text);
}

void ReportDoc::WriteNetworkSection(CTextPrint& text) {
    const CCfgNet& network = *m_Object->GetNetwork();
    WriteTitle(text);
    AddRow(text, {"Network Interface:", network.GetName()});
    AddRow(text, {"Description:", network.GetDescription()});
    AddRow(text, {"Address:", network.GetAdapterAddress()});
    AddRow(text, {"Type:", "MAC"});
    WriteStatusRows(text);
    text.PrintBlankLines(1);
    WriteEventRows(text);
    WriteSummaryTable(text, false);
    WriteSectionEnd(text);
}

// Without a summary the table is left out altogether, rather than shown with zeros.
void ReportDoc::WriteSummaryTable(CTextPrint& text, bool device) {
    if (!m_Summary) return;
    const Summary& values = *m_Summary;
    std::string bandwidth = ResourceString(IDS_REPORT_BANDWIDTH);
    // Drops leading blanks; a text of blanks only becomes empty, as npos erases it all.
    bandwidth.erase(0, bandwidth.find_first_not_of(' '));
    // Four columns are the label and three periods, so the size of Summary must stay in step.
    // "%.9g" keeps nine digits: 1234567890 prints as 1.23456789e+09.
    const auto row = [&](const std::string& label, auto value, const char* format) {
        text.SetColumns(4);
        text.AddColumn(label);
        for (const PeriodValues& period : values)
            text.AddColumn(Format(format, value(period)));
    };
    text.PrintBlankLines(1);
    AddRow(text, {"Interval", "5 Min.", "1 Hour", "8 Hour"});
    text.PrintBlankLines(1);
    if (device) {
        row("Bytes In:", [](const PeriodValues& p) { return p.m_OctetsIn; }, "%.9g");
        row("Bytes Out:", [](const PeriodValues& p) { return p.m_OctetsOut; }, "%.9g");
        row("Total", [](const PeriodValues& p) { return p.m_OctetsIn + p.m_OctetsOut; }, "%.9g");
        text.PrintBlankLines(1);
        row("Packets In:", [](const PeriodValues& p) { return p.m_PacketsIn; }, "%.9g");
        row("Packets Out:", [](const PeriodValues& p) { return p.m_PacketsOut; }, "%.9g");
        row("Total", [](const PeriodValues& p) { return p.m_PacketsIn + p.m_PacketsOut; }, "%.9g");
        text.PrintBlankLines(1);
    } else {
        // A network's traffic is all in the out fields, so the sum gives its total without a
        // direction.
        row("Bytes", [](const PeriodValues& p) { return p.m_OctetsIn + p.m_OctetsOut; }, "%.9g");
        row("Packets", [](const PeriodValues& p) { return p.m_PacketsIn + p.m_PacketsOut; }, "%.9g");
    }
    row(bandwidth, [](const PeriodValues& p) { return p.m_Bandwidth; }, "%.2f%%");
}

void ReportDoc::WriteHostsSection(CTextPrint& text) {
    AddRow(text, {"Host", "Bytes", "Packets"});
    // Packs the three address kinds into one value, eight bits apart.
    constexpr std::uint32_t kFamilies =
        HostAddress::MacValid | (HostAddress::IpValid << 8) | (HostAddress::IpxValid << 16);
    const ConversationHostList& hosts = m_Hosts.m_Hosts;
    for (std::size_t i = 0; i < hosts.GetSize(); ++i) {
        const CConvData& host = hosts.Get(i);
        const double octets = host.m_Primary.GetOctets() + host.m_Secondary.GetOctets();
        const double packets = host.m_Primary.GetPackets() + host.m_Secondary.GetPackets();
        AddRow(text, {host.m_Host ? host.m_Host->GetPreferredName(true, kFamilies) : std::string(),
                      Format("%9.9g", octets), Format("%9.9g", packets)});
    }
    text.PrintBlankLines(2);
}

void ReportDoc::WriteProtocolsSection(CTextPrint& text) {
    AddRow(text, {"Protocol", "Bytes", "Packets"});
    const std::vector<ProtocolValues>& rows = m_Protocols.m_Rows;
    // The row's index is the protocol number passed to GetProtocolName, so hidden rows are skipped
    // here rather than removed.
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const ProtocolValues& row = rows[index];
        if (!row.m_Shown) continue;
        const double octets = row.m_First.GetOctets() + row.m_Second.GetOctets();
        const double packets = row.m_First.GetPackets() + row.m_Second.GetPackets();
        AddRow(text, {GetProtocolName(std::int32_t(index)), Format("%9.9g", octets), Format("%9.9g", packets)});
    }
    text.PrintBlankLines(2);
}

void ReportDoc::WriteSectionEnd(CTextPrint& text) {
    text.PrintBlankLines(2);
    WriteHostsSection(text);
    WriteProtocolsSection(text);
    AddRow(text, {ResourceString(IDS_REPORT_NOTICE)});
    text.PrintBlankLines(2);
}

BOOL ReportDoc::OnOpenDocument(const char* name) {
    return CDocument::OnOpenDocument(name);
}

// m_OpenedReport only points: to the model's report when the name is known, otherwise to a new one
// owned by m_EditedReport until it is saved.
void ReportDoc::OpenReport(const std::string& name) {
    m_ReportName = name;
    COstrelixApp* app = App();
    m_OpenedReport = app ? app->GetSystemDoc().FindReport(name) : nullptr;
    if (!m_OpenedReport) {
        m_EditedReport = std::make_unique<CCfgReport>();
        m_EditedReport->SetName(name);
        m_OpenedReport = m_EditedReport.get();
    }
}

// Builds the subject lists anew on each call, so changed member marks show up. GetSubjectList
// returns the list as last built.
CCfgReport* ReportDoc::GetReport() {
    if (m_OpenedReport) BuildSubjects(*m_OpenedReport);
    return m_OpenedReport;
}

std::vector<ExplorerInfo*>& ReportDoc::GetSubjectList() {
    // The function returns a reference, so it needs a list that outlives the call when no report
    // is open.
    static std::vector<ExplorerInfo*> none;
    return m_OpenedReport ? m_OpenedReport->GetItems() : none;
}

bool ReportDoc::SaveReport() {
    COstrelixApp* app = App();
    if (!app || !m_OpenedReport) return false;
    COstrelixSystemDoc& system = app->GetSystemDoc();
    bool stored = false;
    if (m_EditedReport) {
        stored = system.AddReport(m_EditedReport);
    } else {
        // m_ReportName is the name last stored. If "Daily" was renamed to "Weekly", "Daily" is
        // passed along so that the old row can be found.
        const bool renamed = m_OpenedReport->GetName() != m_ReportName;
        stored = system.SaveReport(*m_OpenedReport, renamed ? std::optional(m_ReportName) : std::nullopt);
    }
    // A second save after a rename looks for the row under the name it has now.
    if (stored) m_ReportName = m_OpenedReport->GetName();
    return stored;
}

// A new report not yet in the model is simply dropped. Clearing m_OpenedReport makes later calls
// to RunNow and SaveReport do nothing.
void ReportDoc::DeleteReport() {
    COstrelixApp* app = App();
    if (m_EditedReport)
        m_EditedReport.reset();
    else if (app && m_OpenedReport)
        app->GetSystemDoc().DeleteReport(m_OpenedReport);
    m_OpenedReport = nullptr;
}

void ReportDoc::RunNow() {
    if (m_OpenedReport) PostStep(kStepRunNow, m_OpenedReport->Copy());
}

} // namespace vq
