#include "platform/gui/MemorySpoolerPort.h"

namespace vq {

namespace {

class MemoryJob : public SpoolerJob {
public:
    MemoryJob(std::vector<MemorySpoolerPort::Job>& jobs, std::size_t index, std::size_t limit)
        : m_jobs(jobs), m_index(index), m_limit(limit) {}
    std::size_t Write(const char* data, std::size_t size) override {
        std::string& bytes = m_jobs[m_index].bytes;
        const std::size_t room = bytes.size() < m_limit ? m_limit - bytes.size() : 0;
        const std::size_t taken = std::min(size, room);
        bytes.append(data, taken);
        return taken;
    }
    DWORD Finish() override {
        m_jobs[m_index].finished = true;
        return 0;
    }

private:
    std::vector<MemorySpoolerPort::Job>& m_jobs;
    std::size_t m_index;
    std::size_t m_limit;
};

} // namespace

void MemorySpoolerPort::AddPrinter(const std::string& name, const PrinterPage& page, bool isDefault) {
    m_printers[name] = page;
    if (isDefault) m_default = name;
}

std::vector<std::string> MemorySpoolerPort::Printers() {
    std::vector<std::string> names;
    for (const auto& [name, page] : m_printers)
        names.push_back(name);
    return names;
}

bool MemorySpoolerPort::FindPrinter(const std::string& name, PrinterPage& page) {
    const auto it = m_printers.find(name);
    if (it == m_printers.end()) return false;
    page = it->second;
    return true;
}

std::unique_ptr<SpoolerJob> MemorySpoolerPort::StartJob(const std::string& printer, const std::string& title,
                                                        const std::string& format, DWORD& error) {
    if (!m_printers.count(printer)) {
        error = ERROR_INVALID_PRINTER_NAME;
        return nullptr;
    }
    m_jobs.push_back(Job{printer, title, format.empty() ? "text/plain" : format, {}, false});
    return std::make_unique<MemoryJob>(m_jobs, m_jobs.size() - 1, m_limit);
}

} // namespace vq
