/*
 * Turns the per-address counts and cycles of a simulated run into two text reports, one for lcov
 * and one for callgrind. Both look up the source line of an address, preferring the C line to the
 * assembly line, and gather the numbers in sorted maps before any text is made, so the output
 * order is stable. The finished text then goes to disk in one step through a temporary file.
 */
#include "debug/coverage_report.h"

#include "debug/debug_info.h"
#include "sim/sim_profile.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

namespace {

using LineCounts = std::map<int, std::uint64_t>;

// An address outside the known functions gets its own name from its four hex digits, such as
// "0003h", so its cost still shows up in the profile.
std::string FunctionName(const CDebugInfo& info, std::uint16_t pc) {
    if (const CdbFunction* f = info.FunctionAt(pc)) {
        return f->name;
    }
    char text[8];
    std::snprintf(text, sizeof text, "%04Xh", pc);
    return text;
}

/// The source line of an address: C line, else assembly line, else none (line 0).
const CdbLine* LineOf(const CDebugInfo& info, std::uint16_t pc) {
    const CdbLine* c = info.LineAt(pc);
    return c != nullptr ? c : info.AsmLineAt(pc);
}

std::string FileOf(const CdbLine* line, const std::string& sourceDir) {
    if (line == nullptr) {
        return "??";
    }
    // An assembly line names its module; the listing's source is the module's .asm.
    const bool assembly = line->file.find('.') == std::string::npos;
    return sourceDir + line->file + (assembly ? ".asm" : "");
}

// The text goes to a ".part" file first and takes the real name only when complete, so a failed
// write leaves an earlier report untouched. An empty return means success.
std::string WriteFile(const std::string& path, const std::string& text) {
    const std::string part = path + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << text;
        // Closing flushes the buffer, so a full disk may show only now; the stream is therefore
        // tested after it.
        out.close();
        if (!out) {
            std::remove(part.c_str());
            return "Die Datei " + path + " kann nicht geschrieben werden";
        }
    }
    if (std::rename(part.c_str(), path.c_str()) != 0) {
        std::remove(part.c_str());
        return "Die Datei " + path + " kann nicht geschrieben werden";
    }
    return {};
}

} // namespace

std::string WriteLcov(const CSimProfile& profile, const CDebugInfo& info,
                      const std::string& sourceDir, const std::string& path) {
    std::map<std::string, LineCounts> lines;
    for (const std::vector<CdbLine>* records : {&info.cLines, &info.asmLines}) {
        for (const CdbLine& record : *records) {
            // A line can have several records, and the highest count wins instead of the sum:
            // addresses run 1 and 10 times give 10. The entry is created even for a count of 0, so
            // that lines that never ran are listed and lower the coverage.
            std::uint64_t& count = lines[FileOf(&record, sourceDir)][record.line];
            count = std::max(count, profile.Count(record.address));
        }
    }
    struct Function {
        int line = 0;
        std::uint64_t count = 0;
    };
    std::map<std::string, std::map<std::string, Function>> functions;
    for (const CdbFunction& f : info.functions) {
        if (!f.hasStart) {
            continue;
        }
        const CdbLine* at = LineOf(info, f.start);
        // The count at the start address stands for the number of entries into the function.
        functions[FileOf(at, sourceDir)][f.name] = {at != nullptr ? at->line : 0,
                                                    profile.Count(f.start)};
    }
    std::ostringstream out;
    out << "TN:\n";
    for (const auto& [file, counts] : lines) {
        out << "SF:" << file << "\n";
        int hit = 0;
        for (const auto& [name, f] : functions[file]) {
            out << "FN:" << f.line << "," << name << "\n";
        }
        for (const auto& [name, f] : functions[file]) {
            out << "FNDA:" << f.count << "," << name << "\n";
            hit += f.count > 0 ? 1 : 0;
        }
        // For a file without functions the lookup creates an empty map, which gives totals of 0.
        out << "FNF:" << functions[file].size() << "\nFNH:" << hit << "\n";
        int linesHit = 0;
        for (const auto& [line, count] : counts) {
            out << "DA:" << line << "," << count << "\n";
            linesHit += count > 0 ? 1 : 0;
        }
        out << "LF:" << counts.size() << "\nLH:" << linesHit << "\nend_of_record\n";
    }
    return WriteFile(path, out.str());
}

std::string WriteCallgrind(const CSimProfile& profile, const CDebugInfo& info,
                           const std::string& sourceDir, const std::string& path) {
    struct Cost {
        std::uint64_t cycles = 0;
        std::uint64_t instructions = 0;
    };
    struct Function {
        std::string file;
        std::map<int, Cost> lines;
        // Calls out of this function: by the call's line and the callee's name.
        std::map<std::pair<int, std::string>, CSimProfile::Edge> calls;
    };
    std::map<std::string, Function> functions;
    // The counter is wider than an address because a 16-bit one would wrap after FFFFh and never
    // end the loop.
    for (unsigned a = 0; a < 0x10000; ++a) {
        const auto pc = static_cast<std::uint16_t>(a);
        if (profile.Count(pc) == 0) {
            continue;
        }
        const CdbLine* line = LineOf(info, pc);
        Function& f = functions[FunctionName(info, pc)];
        f.file = FileOf(line, sourceDir);
        Cost& c = f.lines[line != nullptr ? line->line : 0];
        c.cycles += profile.Cycles(pc);
        c.instructions += profile.Count(pc);
    }
    for (const auto& [key, edge] : profile.Calls()) {
        // The marker is tested on the key itself, before it is narrowed to a 16-bit address below.
        if (key.first == CSimProfile::kInterruptSite) {
            continue; // interrupt routines stand apart
        }
        const auto site = static_cast<std::uint16_t>(key.first);
        const CdbLine* line = LineOf(info, site);
        CSimProfile::Edge& e =
            functions[FunctionName(info, site)]
                .calls[{line != nullptr ? line->line : 0, FunctionName(info, key.second)}];
        // Several call sites on one line with the same callee share an entry: 3 calls and 2 calls
        // are written as 5.
        e.m_count += edge.m_count;
        e.m_inclusiveCycles += edge.m_inclusiveCycles;
    }
    std::ostringstream out;
    // The cost columns below must keep the order named here: line, cycles, instructions.
    out << "# callgrind format\nversion: 1\ncreator: zandrel\npositions: line\n"
        << "events: Cycles Instructions\n\n";
    for (const auto& [name, f] : functions) {
        out << "fl=" << f.file << "\nfn=" << name << "\n";
        for (const auto& [line, cost] : f.lines) {
            out << line << " " << cost.cycles << " " << cost.instructions << "\n";
        }
        for (const auto& [where, edge] : f.calls) {
            const auto callee = functions.find(where.second);
            // A callee without an entry of its own is given the caller's file. The 0 after the
            // call count is the callee's line, and the last 0 stands in the instructions column,
            // since only cycles are summed for calls.
            out << "cfl=" << (callee != functions.end() ? callee->second.file : f.file) << "\n"
                << "cfn=" << where.second << "\ncalls=" << edge.m_count << " 0\n"
                << where.first << " " << edge.m_inclusiveCycles << " 0\n";
        }
        out << "\n";
    }
    return WriteFile(path, out.str());
}
