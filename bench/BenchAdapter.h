#pragma once

#include "capture/PacketAdapter.h"

#include <cstdint>
#include <span>
#include <string>

namespace vq::bench {

// An adapter for frames built in memory: it holds an IP address and owns none of the frames'.
class BenchAdapter : public PacketAdapter {
public:
    BenchAdapter() { SetHasIpAddress(true); }
    bool IsOwnAddress(std::span<const uint8_t, 6>, bool) const override { return false; }
    bool IsOwnIpAddress(uint32_t, bool) const override { return false; }
    void LearnIpAddress(const std::string&) override {}
};

} // namespace vq::bench
