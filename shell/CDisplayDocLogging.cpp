/*
 * Writes a document's traffic to three log files: a summary, the conversations and the protocols.
 * OpenLogFiles opens the files, sets the protocol, host and trend requests to the log interval and
 * turns m_Logging on. From then on WriteLog picks the writer by the hint, and that writer turns
 * the changes held in m_Trend, m_Hosts or m_Protocols into comma-separated lines. The writers use
 * m_LogFiles without a check of their own, so they depend on WriteLog testing m_Logging first.
 */
#include "capture/ProtocolTable.h"
#include "config/CCfgDevice.h"
#include "events/CLogBaseFile.h"
#include "events/LogDoc.h"
#include "monitor/MonitorDataStatistic.h"
#include "netmodel/HostAddress.h"
#include "netmodel/IpAddress.h"
#include "netmodel/IpxAddress.h"
#include "netmodel/MacAddress.h"
#include "platform/core/OwnerOnly.h"
#include "platform/time/OleDateTime.h"
#include "shell/CDisplayDoc.h"
#include "shell/COstrelixApp.h"
#include "shell/ShellTexts.h"
#include "model/COstrelixSystemDoc.h"
#include "shell/res/VorquelIds.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>

namespace vq {

namespace {

// The order has to match kKinds and kHeaders in OpenLogFiles, since the loop index there becomes
// the index into m_LogFiles.
enum LogFile : std::size_t { kSummaryLog, kConversationLog, kProtocolLog };

std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// "octets,packets,percentage" of a change.
std::string Triple(const MonitorDataStatistic& change) {
    return Format("%.f", change.GetOctets()) + "," + Format("%.f", change.GetPackets()) + "," +
           Format("%.f", change.GetBandwidth() * 100);
}

// The folder is made when missing; anything else in its place, or a folder that cannot be made,
// fails.
bool EnsureFolder(const std::string& folder) {
    std::error_code error;
    const auto status = std::filesystem::status(folder, error);
    if (std::filesystem::is_directory(status)) return true;
    if (std::filesystem::exists(status)) return false;
    // Makes one level only, so the parent folder has to exist.
    return ::mkdir(folder.c_str(), kOwnerOnlyFolderMode) == 0;
}

} // namespace

bool CDisplayDoc::OpenLogFiles() {
    COstrelixApp* app = dynamic_cast<COstrelixApp*>(AfxGetApp());
    // A second call while logging returns true and leaves the open files alone; otherwise a
    // missing application or object gives false.
    if (!app || !m_Object || m_Logging) return m_Logging;
    const COstrelixSystemDoc& model = app->GetSystemDoc();
    const std::string folder = LogDoc::LogFolder(model.GetPath(), model.GetName());
    if (!EnsureFolder(folder)) return false;
    static constexpr const char* kKinds[] = {"Sum_", "Conv_", "Prot_"};
    static constexpr unsigned kHeaders[] = {IDS_LOG_SUMMARY_HEADER, IDS_LOG_CONVERSATION_HEADER,
                                            IDS_LOG_PROTOCOL_HEADER};
    // Held locally until all three are open, so a failure on the second or third leaves m_LogFiles
    // as it was.
    std::array<std::unique_ptr<CLogBaseFile>, 3> files;
    for (std::size_t i = 0; i < files.size(); ++i) {
        files[i] = std::make_unique<CLogBaseFile>();
        if (!files[i]->Open(folder + "/" + GetLogPrefix() + kKinds[i] + GetObjectName())) return false;
        // A file that already has content is continued without a second header.
        if (files[i]->GetLength() == 0) files[i]->WriteHeader(ResourceString(kHeaders[i]));
        files[i]->Suspend();
    }
    m_LogFiles = std::move(files);

    // Every request reports once per log interval and keeps whatever it has seen.
    const int interval = std::max(app->GetLogInterval(), 1);
    m_Protocols.m_Level = 1;
    m_Protocols.m_SampleRate = interval;
    m_Protocols.m_DataTimeout = 0;
    InstallProtocols(true, GetLogPrefix() == std::string("Net"));
    m_Hosts.m_SampleRate = interval;
    m_Hosts.m_DataTimeout = 0;
    InstallConversations(true);
    m_Trend.m_UpdateRate = interval;
    m_Trend.m_ViewType = 0;
    InstallTrend(true);
    // Set last, so WriteLog ignores a hint that arrives while the requests are being installed.
    m_Logging = true;
    return true;
}

void CDisplayDoc::WriteLog(CView*, LPARAM hint) {
    if (!m_Logging) return;
    // One time for the whole batch.
    const std::string time = CLogBaseFile::FormatDateTime(OleDateTime::GetCurrentTime());
    switch (hint) {
    case kHintTrend:
        WriteSummaryLine(time);
        break;
    case kHintHosts:
        WriteConversationLines(time);
        break;
    case kHintProtocols:
        WriteProtocolLines(time);
        break;
    default:
        break;
    }
}

std::string CDisplayDoc::FormatLogPercentage(const MonitorDataStatistic& sum) const {
    return Format("%.f", sum.GetBandwidth() * 100);
}

// Adds up the changes of all trend elements. Unlike the other two writers, this one also logs a
// line when nothing was transferred.
void CDisplayDoc::WriteSummaryLine(const std::string& time) {
    MonitorDataStatistic sum;
    sum.Reset();
    for (const auto& element : m_Trend.m_Elements)
        sum.Add(element->m_Change);
    CLogBaseFile& file = *m_LogFiles[kSummaryLog];
    file.WriteLine(time + Format("%.f", double(sum.Get(TrafficData::Octets))) + "," +
                   Format("%.f", double(sum.Get(TrafficData::Packets))) + "," + FormatLogPercentage(sum));
    file.Suspend();
}

void CDisplayDoc::WriteConversationLines(const std::string& time) {
    CLogBaseFile& file = *m_LogFiles[kConversationLog];
    const ConversationHostList& hosts = m_Hosts.m_Hosts;
    for (std::size_t i = 0; i < hosts.GetSize(); ++i) {
        const CConvData& record = hosts.Get(i);
        // The primary change alone decides: a host with traffic in the secondary direction only
        // gets no line.
        if (record.m_PrimaryChange.GetOctets() == 0 || !record.m_Host) continue;
        const HostAddress& host = *record.m_Host;
        std::string line = time;
        // An address the host lacks leaves an empty column, which keeps the columns after it in
        // place.
        line += (host.HasMac() ? host.GetMac().GetName(0) : std::string()) + ",";
        line += (host.HasIp() ? host.GetIp().GetText() : std::string()) + ",";
        // An IPX address text keeps its own comma.
        line += (host.HasIpx() ? host.GetIpx().GetName(0) : std::string()) + ",";
        line += (host.HasIp() ? host.GetIp().GetName(0) : std::string()) + ",";
        line += Triple(record.m_PrimaryChange);
        if (LogsBothDirections()) line += "," + Triple(record.m_SecondaryChange);
        file.WriteLine(line);
    }
    file.Suspend();
}

void CDisplayDoc::WriteProtocolLines(const std::string& time) {
    CLogBaseFile& file = *m_LogFiles[kProtocolLog];
    for (const ProtocolValues& row : m_Protocols.m_Rows) {
        if (!row.m_Shown) continue;
        // A row is logged when either direction changed; the two are then added up in a separate
        // sum, so the row itself stays untouched. The %.2f keeps small shares visible: 0.004 is
        // logged as 0.40.
        if (row.m_FirstChange.Get(TrafficData::Octets) == 0 &&
            row.m_SecondChange.Get(TrafficData::Octets) == 0)
            continue;
        MonitorDataStatistic sum;
        sum.Copy(row.m_SecondChange, true);
        sum.Add(row.m_FirstChange);
        file.WriteLine(time + GetProtocolName(row.m_Row) + "," + Format("%.f", sum.GetOctets()) + "," +
                       Format("%.f", sum.GetPackets()) + "," + Format("%.2f", sum.GetBandwidth() * 100));
    }
    file.Suspend();
}

} // namespace vq
