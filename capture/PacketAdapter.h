#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vq {

// What a packet asks of the adapter that received it while its layers decode: the medium that
// selects the data-link decoder, whether addresses belong to this or any adapter of the set, and
// the learning of the adapter's own IPv4 address from its outgoing frames. The medium, the number
// and whether an address is known are asked of every frame, so they are plain data the adapter
// sets whenever they change.
class PacketAdapter {
public:
    virtual ~PacketAdapter() = default;

    int32_t GetMedium() const { return medium_; }
    // mac: the six address bytes. anyAdapter also asks the other adapters of the set.
    virtual bool IsOwnAddress(std::span<const uint8_t, 6> mac, bool anyAdapter) const = 0;
    // address: the IPv4 address as a number, first octet most significant (10.0.0.1 is 0x0A000001).
    virtual bool IsOwnIpAddress(uint32_t address, bool anyAdapter) const = 0;
    bool HasIpAddress() const { return hasIpAddress_; }
    virtual void LearnIpAddress(const std::string& text) = 0;
    // The adapter's place in its set; a source outside any set (a file, a tool) counts as the first.
    int GetAdapterNumber() const { return number_; }

protected:
    explicit PacketAdapter(int32_t medium = 0, int number = 0) : medium_(medium), number_(number) {}
    void SetMedium(int32_t medium) { medium_ = medium; }
    void SetHasIpAddress(bool has) { hasIpAddress_ = has; }

private:
    int32_t medium_;
    int number_;
    bool hasIpAddress_ = false;
};

} // namespace vq
