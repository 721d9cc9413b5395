#pragma once

#include "platform/packet/CaptureFileReader.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace vq {

// A pcap file of version 2.4 with Ethernet frames, in either byte order, with micro- or
// nanosecond stamps: the plain file most captures are, read without a copy per frame. The file's
// bytes go in large reads straight into the caller's memory and its records are parsed where they
// lie. Every record is checked as libpcap checks it, so that a damaged file yields the same frames
// and ends at the same record as libpcap's reading of it would.
class PlainPcapFile {
public:
    // Where a record of the file starts and what it holds; the data lies `kRecordHeaderBytes` into
    // the record.
    struct Record {
        RecordedFrame frame;   // `data` is left to the caller
        size_t recordBytes = 0; // header, captured bytes and any bytes beyond the snapshot length
    };
    enum class Parse { Complete, NeedMore, Damaged };

    static constexpr size_t kFileHeaderBytes = 24;
    static constexpr size_t kRecordHeaderBytes = 16;
    // libpcap's largest sane captured length for Ethernet: a record above it ends the file.
    static constexpr uint32_t kLargestCapture = 262144;
    static constexpr size_t kLargestRecord = kRecordHeaderBytes + kLargestCapture;

    // Null when the file is not one this reader takes (another format, version or link type, or
    // too short to tell); libpcap reads those. Throws std::system_error as CaptureFileReader::Open
    // says when the file cannot be opened.
    static std::unique_ptr<PlainPcapFile> Open(const std::string& path);
    ~PlainPcapFile();

    PlainPcapFile(const PlainPcapFile&) = delete;
    PlainPcapFile& operator=(const PlainPcapFile&) = delete;

    // Reads the next bytes of the file into `into`; 0 at its end or at a read error, which ends the
    // file as libpcap ends it.
    size_t Read(std::span<uint8_t> into);
    // The record at the start of `bytes`: Complete with its frame, NeedMore when `bytes` ends inside
    // it (at the end of the file that is a truncated record), Damaged when it ends the file.
    Parse Next(std::span<const uint8_t> bytes, Record& record) const;

private:
    PlainPcapFile(int fd, bool swapped, bool nanoseconds, uint32_t snapshot)
        : fd_(fd), swapped_(swapped), nanoseconds_(nanoseconds), snapshot_(snapshot) {}

    uint32_t Field(const uint8_t* bytes) const;

    const int fd_;
    const bool swapped_;
    const bool nanoseconds_;
    const uint32_t snapshot_;
};

} // namespace vq
