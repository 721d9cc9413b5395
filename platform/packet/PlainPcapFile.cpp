#include "platform/packet/PlainPcapFile.h"

#include "platform/packet/FrameTime.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace vq {
namespace {

constexpr uint32_t kMicrosecondMagic = 0xA1B2C3D4;
constexpr uint32_t kNanosecondMagic = 0xA1B23C4D;
// The link type's low bits; the high ones tell of a frame check sequence, which libpcap reads past.
constexpr uint32_t kLinkTypeMask = 0x03FFFFFF;
constexpr uint32_t kLinkTypeEthernet = 1;

uint32_t LoadNative(const uint8_t* bytes) {
    uint32_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

} // namespace

std::unique_ptr<PlainPcapFile> PlainPcapFile::Open(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), path);
    uint8_t header[kFileHeaderBytes];
    ssize_t got;
    while ((got = pread(fd, header, sizeof header, 0)) < 0 && errno == EINTR) {
    }
    const uint32_t magic = got == ssize_t(sizeof header) ? LoadNative(header) : 0;
    const bool swapped =
        magic == __builtin_bswap32(kMicrosecondMagic) || magic == __builtin_bswap32(kNanosecondMagic);
    if (!swapped && magic != kMicrosecondMagic && magic != kNanosecondMagic) {
        close(fd);
        return nullptr;
    }
    const auto field = [&](size_t at) {
        const uint32_t value = LoadNative(header + at);
        return swapped ? __builtin_bswap32(value) : value;
    };
    const uint32_t version = field(4);
    const uint16_t major = swapped ? uint16_t(version >> 16) : uint16_t(version);
    const uint16_t minor = swapped ? uint16_t(version) : uint16_t(version >> 16);
    const uint32_t snaplen = field(16);
    // Older versions may swap the two lengths of a record; libpcap sorts that out.
    if (major != 2 || minor != 4 || (field(20) & kLinkTypeMask) != kLinkTypeEthernet) {
        close(fd);
        return nullptr;
    }
    const bool nanoseconds = (swapped ? __builtin_bswap32(magic) : magic) == kNanosecondMagic;
    // A snapshot length of 0 or above the sane largest means "whole frames", as libpcap takes it.
    const uint32_t snapshot = snaplen == 0 || snaplen > kLargestCapture ? kLargestCapture : snaplen;
    if (lseek(fd, kFileHeaderBytes, SEEK_SET) < 0) {
        close(fd);
        return nullptr;
    }
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return std::unique_ptr<PlainPcapFile>(new PlainPcapFile(fd, swapped, nanoseconds, snapshot));
}

PlainPcapFile::~PlainPcapFile() {
    close(fd_);
}

size_t PlainPcapFile::Read(std::span<uint8_t> into) {
    for (;;) {
        const ssize_t got = read(fd_, into.data(), into.size());
        if (got >= 0) return size_t(got);
        if (errno != EINTR) return 0;
    }
}

uint32_t PlainPcapFile::Field(const uint8_t* bytes) const {
    const uint32_t value = LoadNative(bytes);
    return swapped_ ? __builtin_bswap32(value) : value;
}

PlainPcapFile::Parse PlainPcapFile::Next(std::span<const uint8_t> bytes, Record& record) const {
    if (bytes.size() < kRecordHeaderBytes) return Parse::NeedMore;
    const uint8_t* header = bytes.data();
    const uint32_t captured = Field(header + 8);
    if (captured > kLargestCapture) return Parse::Damaged;
    record.recordBytes = kRecordHeaderBytes + captured;
    if (bytes.size() < record.recordBytes) return Parse::NeedMore;
    // libpcap's stamps: both halves signed 32-bit, microseconds scaled up in 64 bits.
    const int64_t seconds = int32_t(Field(header));
    int64_t fraction = int32_t(Field(header + 4));
    if (!nanoseconds_) fraction *= 1000;
    RecordedFrame& frame = record.frame;
    frame.time = FrameTimeFromUnix(seconds, fraction);
    // Bytes beyond the snapshot length are read past, as libpcap does for a file whose header
    // understates it.
    frame.capturedLength = std::min(captured, snapshot_);
    frame.originalLength = Field(header + 12);
    frame.dropsBefore = 0;
    return Parse::Complete;
}

} // namespace vq
