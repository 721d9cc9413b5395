/*
 * Lists the CUPS queues, finds the default one and turns a print request into a CUPS job that is
 * fed piece by piece. StartJob looks the queue up, creates the job and opens its one document; the
 * CupsJob it returns sends bytes through Write until Finish closes the document. Everything runs
 * over the shared CUPS_HTTP_DEFAULT connection, so the steps of a job must come in that order. A
 * job dropped before Finish is cancelled.
 */
#include "platform/gui/CupsSpoolerPort.h"

#include <cups/cups.h>

#include <cstring>

namespace vq {

namespace {

// The server is read from the environment anew on every call, so a changed CUPS_SERVER is
// honoured; the shared connection follows it.
void FollowEnvironment() {
    cupsSetServer(nullptr);
}

struct DestDeleter {
    void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};
using DestPtr = std::unique_ptr<cups_dest_t, DestDeleter>;

DestPtr NamedDest(const char* name) {
    // StartJob relies on this reset too: it makes its later CUPS calls without one of its own.
    FollowEnvironment();
    return DestPtr(cupsGetNamedDest(CUPS_HTTP_DEFAULT, name, nullptr));
}

bool IsRawQueue(const cups_dest_t& dest) {
    const char* model = cupsGetOption("printer-make-and-model", dest.num_options, dest.options);
    // A queue that reports no model counts as not raw; the match is case-sensitive.
    return model && std::strstr(model, "Raw");
}

DWORD ErrorFromCups() {
    return DWORD(cupsLastError());
}

class CupsJob : public SpoolerJob {
public:
    CupsJob(std::string printer, int id) : m_printer(std::move(printer)), m_id(id) {}
    ~CupsJob() override {
        if (m_id) cupsCancelJob2(CUPS_HTTP_DEFAULT, m_printer.c_str(), m_id, 0);
    }
    std::size_t Write(const char* data, std::size_t size) override {
        if (!m_id || !size) return m_id ? size : 0;
        return cupsWriteRequestData(CUPS_HTTP_DEFAULT, data, size) == HTTP_STATUS_CONTINUE ? size : 0;
    }
    DWORD Finish() override {
        if (!m_id) return ERROR_INVALID_HANDLE;
        // Cleared before the document is closed, so the destructor leaves the job alone even when
        // closing fails, and later writes give 0.
        m_id = 0;
        return cupsFinishDocument(CUPS_HTTP_DEFAULT, m_printer.c_str()) == IPP_STATUS_OK ? 0 : ErrorFromCups();
    }

private:
    std::string m_printer;
    int m_id;
};

} // namespace

std::vector<std::string> CupsSpoolerPort::Printers() {
    FollowEnvironment();
    std::vector<std::string> names;
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-name");
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    // A failed request gives the same empty list as a server without printers.
    if (!response) return names;
    for (ipp_attribute_t* a = ippFindAttribute(response, "printer-name", IPP_TAG_NAME); a;
         a = ippFindNextAttribute(response, "printer-name", IPP_TAG_NAME))
        names.emplace_back(ippGetString(a, 0, nullptr));
    ippDelete(response);
    return names;
}

std::string CupsSpoolerPort::DefaultPrinter() {
    const DestPtr dest = NamedDest(nullptr);
    return dest ? dest->name : "";
}

bool CupsSpoolerPort::FindPrinter(const std::string& name, PrinterPage& page) {
    if (!NamedDest(name.c_str())) return false;
    // Every queue is taken as A4 at 300 dots per inch with no unprintable margin.
    page = PrinterPage{};
    return true;
}

std::unique_ptr<SpoolerJob> CupsSpoolerPort::StartJob(const std::string& printer, const std::string& title,
                                                      const std::string& format, DWORD& error) {
    const DestPtr dest = NamedDest(printer.c_str());
    if (!dest) {
        error = ERROR_INVALID_PRINTER_NAME;
        return nullptr;
    }
    // The caller's format wins; the queue is examined only when none was given.
    const std::string type = !format.empty() ? format : IsRawQueue(*dest) ? CUPS_FORMAT_RAW : CUPS_FORMAT_TEXT;
    const int id = cupsCreateJob(CUPS_HTTP_DEFAULT, printer.c_str(), title.c_str(), 0, nullptr);
    if (!id) {
        error = ErrorFromCups();
        return nullptr;
    }
    // Owning the job before its document opens means a refusal cancels it on return. The error is
    // read before that, since cancelling is another CUPS call.
    auto job = std::make_unique<CupsJob>(printer, id);
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, printer.c_str(), id, title.c_str(), type.c_str(), 1) !=
        HTTP_STATUS_CONTINUE) {
        error = ErrorFromCups();
        return nullptr;
    }
    return job;
}

} // namespace vq
