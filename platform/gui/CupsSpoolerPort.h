#pragma once

#include "platform/gui/Spooler.h"

namespace vq {

// The spooler over the CUPS server the environment names (CUPS_SERVER, else the local one). Plain
// text goes as text/plain, whose filter honours form feeds, except to a raw queue, which takes
// the bytes as they are.
class CupsSpoolerPort : public SpoolerPort {
public:
    std::vector<std::string> Printers() override;
    std::string DefaultPrinter() override;
    bool FindPrinter(const std::string& name, PrinterPage& page) override;
    std::unique_ptr<SpoolerJob> StartJob(const std::string& printer, const std::string& title,
                                         const std::string& format, DWORD& error) override;
};

} // namespace vq
