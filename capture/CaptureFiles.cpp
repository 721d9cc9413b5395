/*
 * Keeps capture paths by adapter address and finds one by scanning the pairs in the order they
 * were added.
 */
#include "capture/CaptureFiles.h"

namespace vq {

void CaptureFiles::Add(std::string adapterAddress, std::string path) {
    m_Files.emplace_back(std::move(adapterAddress), std::move(path));
}

void CaptureFiles::SetFixedLength(bool fixedLength, uint32_t maximumSize, uint32_t recordLength) {
    m_FixedLength = fixedLength;
    m_MaximumSize = maximumSize;
    m_RecordLength = recordLength;
}

std::string CaptureFiles::GetCaptureFile(const std::string& adapterAddress) const {
    for (const auto& [address, path] : m_Files)
        if (address == adapterAddress) return path;
    // An address without an entry gets the any-adapter path, empty unless set.
    return m_AnyAdapter;
}

} // namespace vq
