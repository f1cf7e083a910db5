#include "e2e_support.h"

#include "symbol_table.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <unistd.h>

namespace zandrel {

const std::vector<BoardImage>& AllBoardImages() {
    static const std::vector<BoardImage> images = {
        {"mon5112", "8051", "1200", 1, 128},  {"mon5124", "8031", "2400", 2, 128},
        {"mon5148", "8052", "4800", 3, 256},  {"mon5196", "8051", "9600", 4, 128},
        {"mon5119", "8032", "19200", 5, 256}, {"mon535", "80535", "9600", 4, 256},
        {"mon5157", "8051", "57600", 6, 128}, {"mon5211", "8052", "115200", 7, 256},
    };
    return images;
}

const BoardImage& DefaultBoardImage() {
    static const BoardImage image{"mon5196", "8052", "9600", 4, 256};
    return image;
}

std::vector<std::string> BoardOptionsFor(const BoardImage& image,
                                         const std::vector<std::string>& extra) {
    std::vector<std::string> options{
        "--type",       image.type,  "--baud",
        image.baud,     "--monitor", std::string(ZANDREL_BIN_DIR) + "/" + image.name + ".hex",
        "--unthrottled"};
    options.insert(options.end(), extra.begin(), extra.end());
    return options;
}

std::string ExampleHex(const std::string& name) {
    return std::string(ZANDREL_EXAMPLES_DIR) + "/" + name + ".hex";
}

int ExampleSymbol(const std::string& example, const std::string& label) {
    // SDCC's own .sym of a C program holds unrelocated values: its map comes first.
    const std::string base = std::string(ZANDREL_EXAMPLES_BUILD_DIR) + "/" + example;
    const int mapped = SymbolTableValue(base + ".map", label, true);
    return mapped >= 0 ? mapped : SymbolTableValue(base + ".sym", label);
}

std::map<std::uint16_t, std::uint8_t> HexFileBytes(const std::string& path) {
    std::map<std::uint16_t, std::uint8_t> bytes;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() < 11 || line[0] != ':') {
            continue;
        }
        auto at = [&](std::size_t i) {
            return static_cast<unsigned>(std::stoul(line.substr(1 + 2 * i, 2), nullptr, 16));
        };
        const unsigned count = at(0);
        const unsigned address = at(1) * 256 + at(2);
        if (at(3) == 1) {
            break;
        }
        for (unsigned i = 0; i < count; ++i) {
            bytes[static_cast<std::uint16_t>(address + i)] = static_cast<std::uint8_t>(at(4 + i));
        }
    }
    return bytes;
}

std::string WriteTempFile(const std::string& text) {
    char pattern[] = "/tmp/zandrel-e2e-file-XXXXXX";
    const int fd = mkstemp(pattern);
    if (fd < 0) {
        return {};
    }
    const ssize_t written = write(fd, text.data(), text.size());
    close(fd);
    return written == static_cast<ssize_t>(text.size()) ? pattern : "";
}

LinkResult WaitForBreakReport(CTargetLink& link, std::uint16_t& pc, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (link.ReadBreakReport(pc) == 1) {
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return 0;
}

void PrintTo(const BoardImage& image, std::ostream* os) {
    *os << image.name << " on " << image.type;
}

} // namespace zandrel
