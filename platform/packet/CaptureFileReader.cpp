/*
 * Chooses a capture reader by the file's first bytes and adapts libpcap to the frame-by-frame
 * interface. Open probes the file through a handle of its own and closes it, so the chosen reader
 * starts again from the path at offset zero. Frames from libpcap are passed on without a copy.
 */
#include "platform/packet/CaptureFileReader.h"

#include "platform/packet/FrameTime.h"
#include "platform/packet/SnoopReader.h"

#include <cerrno>
#include <cstdio>
#include <pcap/pcap.h>
#include <system_error>

namespace vq {
namespace {

// pcap and pcapng files through libpcap, Ethernet only.
class PcapFileReader : public CaptureFileReader {
public:
    explicit PcapFileReader(const std::string& path) : buffer_(std::make_unique<char[]>(kReadBuffer)) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (!file) throw std::system_error(errno, std::generic_category(), path);
        // The standard buffer of a few kilobytes costs a system call every few frames.
        setvbuf(file, buffer_.get(), _IOFBF, kReadBuffer);
        char error[PCAP_ERRBUF_SIZE] = {};
        pcap_ = pcap_fopen_offline_with_tstamp_precision(file, PCAP_TSTAMP_PRECISION_NANO, error);
        // A throwing constructor runs no destructor, so each failure closes by hand: here libpcap
        // has not taken the file yet, further down pcap_close closes both.
        if (!pcap_) {
            std::fclose(file);
            throw std::system_error(EINVAL, std::generic_category(), error);
        }
        if (pcap_datalink(pcap_) != DLT_EN10MB) {
            pcap_close(pcap_);
            throw std::system_error(EINVAL, std::generic_category(), path + ": not an Ethernet capture");
        }
    }
    ~PcapFileReader() override { pcap_close(pcap_); }

    bool Next(RecordedFrame& frame) override {
        pcap_pkthdr* header = nullptr;
        const u_char* data = nullptr;
        // Only 1 means a frame; the end of the file (-2) and a read error (-1) both end the
        // replay.
        if (pcap_next_ex(pcap_, &header, &data) != 1) return false;
        // Opened with nanosecond precision, libpcap puts nanoseconds in tv_usec: half a second
        // reads 500000000.
        frame.time = FrameTimeFromUnix(header->ts.tv_sec, header->ts.tv_usec);
        frame.capturedLength = header->caplen;
        frame.originalLength = header->len;
        frame.dropsBefore = 0;
        frame.data = data;
        return true;
    }

private:
    static constexpr size_t kReadBuffer = 256 * 1024;
    // Outlives the file, which pcap_close closes.
    std::unique_ptr<char[]> buffer_;
    pcap_t* pcap_ = nullptr;
};

} // namespace

std::unique_ptr<CaptureFileReader> CaptureFileReader::Open(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) throw std::system_error(errno, std::generic_category(), path);
    uint8_t start[8] = {};
    // A file under 8 bytes, even an empty one, gives a smaller size, which goes along to the
    // signature test.
    size_t size = std::fread(start, 1, sizeof start, file);
    std::fclose(file);
    if (SnoopReader::HasSignature(start, size)) return std::make_unique<SnoopReader>(path);
    return std::make_unique<PcapFileReader>(path);
}

} // namespace vq
