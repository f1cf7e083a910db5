#include "support/data_file_fuzz_harness.h"

#include "files/config_record.h"
#include "files/sfr_file.h"
#include "link/file_calls.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace zandrel {

namespace {
// The failures of one input, for the plain function pointers of FileCalls.
long g_readsLeft = -1; // reads (of one byte each) before the error; -1: none
long g_writeBudget = -1;

long Read(int fd, void* data, std::size_t size) {
    if (g_readsLeft == 0) {
        errno = EIO;
        return -1;
    }
    if (g_readsLeft > 0) {
        --g_readsLeft;
        size = size > 0 ? 1 : 0;
    }
    return SystemFileCalls().m_read(fd, data, size);
}

long Write(int fd, const void* data, std::size_t size) {
    if (g_writeBudget == 0) {
        errno = ENOSPC;
        return -1;
    }
    if (g_writeBudget > 0 && static_cast<long>(size) > g_writeBudget) {
        size = static_cast<std::size_t>(g_writeBudget);
    }
    if (g_writeBudget > 0) {
        g_writeBudget -= static_cast<long>(size);
    }
    return SystemFileCalls().m_write(fd, data, size);
}

int Fsync(int fd) {
    return SystemFileCalls().m_fsync(fd);
}

constexpr FileCalls kCalls{Read, Write, Fsync};

// One directory for the whole run, removed at exit.
const std::string& Dir() {
    // Never destroyed, so the removal at exit still finds the name.
    static const std::string* const dir = [] {
        char name[] = "/tmp/zandrel-fuzz-XXXXXX";
        const char* made = ::mkdtemp(name);
        auto* path = new std::string(made != nullptr ? made : "/tmp/zandrel-fuzz-none");
        std::atexit([] { ::rmdir(Dir().c_str()); }); // each input removes its own file
        return path;
    }();
    return *dir;
}

void Put(const std::string& path, std::span<const std::uint8_t> bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::string Get(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int Entries(const std::string& dir) {
    int n = 0;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            n += e->d_name[0] != '.';
        }
        ::closedir(d);
    }
    return n;
}

bool Same(const ConfigRecord& a, const ConfigRecord& b) {
    return a.m_port == b.m_port && a.m_baudIndex == b.m_baudIndex &&
           a.m_controllerType == b.m_controllerType && a.m_extension == b.m_extension;
}
} // namespace

std::string FuzzDataFiles(std::span<const std::uint8_t> data) {
    if (data.size() < 4) {
        return {};
    }
    const bool sfr = (data[0] & 1) != 0;
    const long readError = (data[0] & 2) != 0 ? data[1] : -1;
    const long writeBudget = data[2] % 40;
    const std::uint8_t salt = data[3];
    const auto contents = data.subspan(4);

    if (sfr) {
        const std::string path = Dir() + "/k8031.sfr";
        Put(path, contents);
        SfrTable fromMemory;
        std::int16_t memoryLine = 0;
        const SfrLoadResult parsed =
            ParseSfrText(std::span(reinterpret_cast<const char*>(contents.data()), contents.size()),
                         fromMemory, memoryLine);
        g_readsLeft = readError;
        SfrTable table;
        std::int16_t line = 0;
        const SfrLoadResult loaded = LoadSfrFile(path, table, line, kCalls);
        g_readsLeft = -1;
        ::unlink(path.c_str());
        // The first block read takes the whole file and the look for its end.
        const bool errorMet = readError >= 0 && readError <= static_cast<long>(contents.size());
        if (!errorMet && (loaded != parsed || line != memoryLine)) {
            return "the file and its bytes in memory parse apart";
        }
        if (errorMet && loaded != sfr_code::kCannotOpen) {
            return "a read error went unnoticed: " + std::to_string(loaded);
        }
        for (std::size_t i = 0; !errorMet && i < table.size(); ++i) {
            if (table[i].m_name != fromMemory[i].m_name ||
                table[i].m_address != fromMemory[i].m_address) {
                return "the file and its bytes in memory give other tables";
            }
        }
        return {};
    }

    const std::string path = Dir() + "/zandrel.cfg";
    Put(path, contents);
    g_readsLeft = readError;
    ConfigRecord record;
    const std::int16_t loaded = LoadConfigFile(path, record, kCalls);
    g_readsLeft = -1;
    const bool errorMet = readError >= 0 && readError <= static_cast<long>(contents.size()) &&
                          readError < static_cast<long>(kConfigRecordSize);
    if (errorMet ? loaded != -1 || !Same(record, ConfigRecord{})
                 : loaded != 1 || !Same(record, DecodeConfigRecord(contents))) {
        return "the load does not give what the file holds";
    }
    ConfigRecord next = record;
    next.m_port = static_cast<std::int16_t>(1 + salt % 4);
    next.m_extension = std::string(salt % 4, static_cast<char>('a' + salt % 26));
    const std::string old = Get(path);
    g_writeBudget = writeBudget == 0 ? 0 : (writeBudget >= 30 ? -1 : writeBudget);
    const std::int16_t saved = SaveConfigFile(path, next, kCalls);
    g_writeBudget = -1;
    if (Entries(Dir()) != 1) {
        return "the save left a file beside the settings";
    }
    ConfigRecord back;
    LoadConfigFile(path, back);
    if (saved == 1 ? !Same(back, DecodeConfigRecord(EncodeConfigRecord(next))) : Get(path) != old) {
        return saved == 1 ? "the saved settings do not read back"
                          : "a failed save changed the old settings";
    }
    if (saved != 1 && writeBudget >= 30) {
        return "a save on a working disk failed";
    }
    ::unlink(path.c_str());
    return {};
}

} // namespace zandrel
