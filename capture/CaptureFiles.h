#pragma once

#include "capture/PacketDump.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vq {

// The capture settings as they stood when capture was switched on: the file of each network
// interface with capture on, by its adapter's address, and the record-length and wrap settings.
// A copy travels with the command to the monitor, which alone reads it from then on.
class CaptureFiles final : public CaptureSettings {
public:
    // The first file added for an address is the one taken.
    void Add(std::string adapterAddress, std::string path);
    // The file of a run that captures on one adapter only, whatever its address.
    void SetFileOfAnyAdapter(std::string path) { m_AnyAdapter = std::move(path); }
    void SetFixedLength(bool fixedLength, uint32_t maximumSize, uint32_t recordLength);

    std::string GetCaptureFile(const std::string& adapterAddress) const override;
    bool GetFixedLength() const override { return m_FixedLength; }
    uint32_t GetMaximumSize() const override { return m_MaximumSize; }
    uint32_t GetRecordLength() const override { return m_RecordLength; }

private:
    std::vector<std::pair<std::string, std::string>> m_Files;
    std::string m_AnyAdapter;
    bool m_FixedLength = false;
    uint32_t m_MaximumSize = 0;
    uint32_t m_RecordLength = 0;
};

} // namespace vq
