#pragma once

#include "platform/gui/WindowSystem.h"

#include <memory>
#include <string>
#include <vector>

namespace vq {

// A printer's page in device pixels: its whole size, the unprintable margin at the left and top,
// and its resolution.
struct PrinterPage {
    std::int32_t width = 2480;
    std::int32_t height = 3508;
    std::int32_t offsetX = 0;
    std::int32_t offsetY = 0;
    int dpi = 300;
};

// One document on its way to a printer. Its bytes go out as they are written.
class SpoolerJob {
public:
    virtual ~SpoolerJob() = default;
    // The bytes taken; fewer than asked is a failure.
    virtual std::size_t Write(const char* data, std::size_t size) = 0;
    // 0 when the printer accepted the whole document, else an error code.
    virtual DWORD Finish() = 0;
};

// The print service the spooler calls reach. The program's default talks to CUPS; tests install
// one that keeps each job's bytes in memory.
class SpoolerPort {
public:
    virtual ~SpoolerPort() = default;
    virtual std::vector<std::string> Printers() = 0;
    // Empty when there is no default printer.
    virtual std::string DefaultPrinter() = 0;
    // False when no printer of that name exists.
    virtual bool FindPrinter(const std::string& name, PrinterPage& page) = 0;
    // `format` is a MIME type; empty lets the port choose one for plain text. Null on failure,
    // with the reason in `error`.
    virtual std::unique_ptr<SpoolerJob> StartJob(const std::string& printer, const std::string& title,
                                                 const std::string& format, DWORD& error) = 0;
};

// Installs a port (null restores the default); answers the one it replaced.
SpoolerPort* SetSpoolerPort(SpoolerPort* port);
SpoolerPort& CurrentSpoolerPort();

inline constexpr DWORD ERROR_INVALID_HANDLE = 6;
inline constexpr DWORD ERROR_INVALID_PARAMETER = 87;
inline constexpr DWORD ERROR_INVALID_PRINTER_NAME = 1801;
inline constexpr DWORD ERROR_PRINT_CANCELLED = 63;

struct PrinterHandle;
using HPRINTER = PrinterHandle*;

struct DOC_INFO_1 {
    const char* pDocName = nullptr;
    // Ignored: documents always go to the printer.
    const char* pOutputFile = nullptr;
    // Null for text; "RAW" or a MIME type otherwise.
    const char* pDatatype = nullptr;
};

// The spooler calls. Failures leave their reason for GetLastError, on the calling thread.
BOOL OpenPrinter(const char* name, HPRINTER* printer, const void* defaults);
// Level 1 only; answers the job's id, 0 on failure.
DWORD StartDocPrinter(HPRINTER printer, DWORD level, const DOC_INFO_1* info);
BOOL WritePrinter(HPRINTER printer, const void* data, DWORD size, DWORD* written);
BOOL EndDocPrinter(HPRINTER printer);
// Ends a document still open, then frees the handle.
BOOL ClosePrinter(HPRINTER printer);
DWORD GetLastError();
void SetLastError(DWORD error);

} // namespace vq
