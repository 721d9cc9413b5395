/*
 * Implements printer calls over a replaceable SpoolerPort. A handle is opened, then takes
 * documents one at a time through start, write and end, and is finally closed. The port is looked
 * up when opening and starting, while writes go straight to the job it returned.
 */
#include "platform/gui/Spooler.h"

#include "platform/gui/CupsSpoolerPort.h"

namespace vq {

// A non-null job means a document is open; the other calls test this to enforce their order.
struct PrinterHandle {
    std::string name;
    std::unique_ptr<SpoolerJob> job;
    DWORD jobId = 0;
};

namespace {

// Successful calls leave the previous error in place, so read it only after a failure.
thread_local DWORD lastError = 0;
// Not owned: an installed port must outlive its use here.
SpoolerPort* installed = nullptr;
DWORD nextJobId = 0;

BOOL Fail(DWORD error) {
    lastError = error;
    return FALSE;
}

} // namespace

SpoolerPort* SetSpoolerPort(SpoolerPort* port) {
    SpoolerPort* old = installed;
    installed = port;
    return old;
}

SpoolerPort& CurrentSpoolerPort() {
    static CupsSpoolerPort cups;
    return installed ? *installed : cups;
}

DWORD GetLastError() {
    return lastError;
}

void SetLastError(DWORD error) {
    lastError = error;
}

BOOL OpenPrinter(const char* name, HPRINTER* printer, const void*) {
    if (!name || !printer) return Fail(ERROR_INVALID_PARAMETER);
    PrinterPage page;
    if (!CurrentSpoolerPort().FindPrinter(name, page)) return Fail(ERROR_INVALID_PRINTER_NAME);
    *printer = new PrinterHandle{name, nullptr, 0};
    return TRUE;
}

DWORD StartDocPrinter(HPRINTER printer, DWORD level, const DOC_INFO_1* info) {
    if (!printer) return Fail(ERROR_INVALID_HANDLE);
    if (level != 1 || !info || printer->job) return Fail(ERROR_INVALID_PARAMETER);
    std::string format;
    // Only "RAW" is translated; other data types pass through as given.
    if (info->pDatatype) format = std::string(info->pDatatype) == "RAW" ? "application/vnd.cups-raw" : info->pDatatype;
    DWORD error = 0;
    printer->job = CurrentSpoolerPort().StartJob(printer->name, info->pDocName ? info->pDocName : "", format, error);
    if (!printer->job) return Fail(error);
    // Incremented before use, so the first id is 1 and 0 can mean failure.
    printer->jobId = ++nextJobId;
    return printer->jobId;
}

BOOL WritePrinter(HPRINTER printer, const void* data, DWORD size, DWORD* written) {
    if (written) *written = 0;
    if (!printer || !printer->job) return Fail(ERROR_INVALID_HANDLE);
    if (!data && size) return Fail(ERROR_INVALID_PARAMETER);
    const std::size_t taken = printer->job->Write(static_cast<const char*>(data), size);
    if (written) *written = DWORD(taken);
    // A short write still reports its count: 600 of 1000 bytes sets written to 600 and returns
    // FALSE, leaving the document open.
    return taken == size ? TRUE : Fail(ERROR_PRINT_CANCELLED);
}

BOOL EndDocPrinter(HPRINTER printer) {
    if (!printer || !printer->job) return Fail(ERROR_INVALID_HANDLE);
    const DWORD error = printer->job->Finish();
    // Dropped even when Finish fails, so the handle can start another document.
    printer->job.reset();
    return error ? Fail(error) : TRUE;
}

BOOL ClosePrinter(HPRINTER printer) {
    if (!printer) return Fail(ERROR_INVALID_HANDLE);
    const BOOL ended = printer->job ? EndDocPrinter(printer) : TRUE;
    // The handle is freed even if ending the document failed, so it must not be used again.
    delete printer;
    return ended;
}

} // namespace vq
