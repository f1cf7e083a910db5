#include "link/transfer_hex_file.h"

#include "link/download_progress.h"
#include "link/hex_record_reader.h"
#include "link/target_link.h"

#include <cstdio>
#include <memory>

namespace zandrel {

namespace {
constexpr std::uint8_t kCmdDownload = 0x87;
constexpr LinkResult kRecordAck = 0x31; // "1"

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
} // namespace

LinkResult TransferHexFile(DownloadProgress* window, CTargetLink& link, const std::string& path) {
    if (window != nullptr) {
        window->SetTotal(0);
    }
    const std::unique_ptr<std::FILE, FileCloser> file(HexRecordReader::OpenObjectFile(path));
    if (!file) {
        return link_code::kCannotOpenFile;
    }
    HexRecordReader reader(file.get());

    // The counting pass reads every record to the end record, so a malformed file is refused
    // before its first byte reaches the board.
    std::uint32_t total = 0;
    if (reader.CountDataBytes(total) != 1) {
        return link_code::kNotIntelHex;
    }
    if (window != nullptr) {
        window->SetTotal(total);
        window->SetSent(0);
    }
    std::rewind(file.get());

    std::uint32_t sent = 0;
    int records = 0;
    HexRecord record;
    for (;;) {
        // Only a file changed between the passes can fail here.
        if (reader.Next(record) != HexRecordReader::kRecord) {
            return link_code::kNotIntelHex;
        }
        if (record.m_type == HexRecord::kEndType) {
            return 1;
        }
        // Between two records nothing is half sent: the only place a download stops cleanly.
        if (records++ > 0 && link.DownloadCancelRequested()) {
            return link_code::kDownloadCancelled;
        }
        link.SendByte(kCmdDownload);
        link.SendByte(record.m_count);
        link.SendByte(record.m_addressHigh);
        link.SendByte(record.m_addressLow);
        for (int i = 0; i < record.m_count; ++i) {
            link.SendByte(record.m_data[static_cast<std::size_t>(i)]);
        }
        link.SendByte(record.m_checksum);
        const std::size_t onLine = 5U + static_cast<std::size_t>(record.m_count);
        if (link.ReceiveByteWait(link.RecordAckTimeoutMs(onLine)) != kRecordAck) {
            return link_code::kChecksumError;
        }
        sent += record.m_count;
        if (window != nullptr) {
            window->SetSent(sent);
            window->RepaintNow();
        }
    }
}

} // namespace zandrel
