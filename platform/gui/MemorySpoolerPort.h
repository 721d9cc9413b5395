#pragma once

#include "platform/gui/Spooler.h"

#include <map>

namespace vq {

// A spooler for tests: printers of chosen page sizes, and every finished job's bytes in order.
// A job may be made to fail after a number of bytes.
class MemorySpoolerPort : public SpoolerPort {
public:
    struct Job {
        std::string printer;
        std::string title;
        std::string format;
        std::string bytes;
        bool finished = false;
    };

    void AddPrinter(const std::string& name, const PrinterPage& page = {}, bool isDefault = false);
    // Writes beyond this many bytes of a job are refused.
    void LimitJobBytes(std::size_t limit) { m_limit = limit; }
    const std::vector<Job>& Jobs() const { return m_jobs; }

    std::vector<std::string> Printers() override;
    std::string DefaultPrinter() override { return m_default; }
    bool FindPrinter(const std::string& name, PrinterPage& page) override;
    std::unique_ptr<SpoolerJob> StartJob(const std::string& printer, const std::string& title,
                                         const std::string& format, DWORD& error) override;

private:
    std::map<std::string, PrinterPage> m_printers;
    std::string m_default;
    std::size_t m_limit = std::size_t(-1);
    std::vector<Job> m_jobs;
};

} // namespace vq
