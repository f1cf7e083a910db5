/*
 * Turns the execution counts of a simulated run into two text reports, an lcov tracefile and a
 * callgrind profile. LcovTrace starts from the line records, so lines that never ran appear with
 * 0, while CallgrindProfile starts from the addresses that did run and adds their costs up by
 * function and source line. Both take source paths from a function that SourcePathsOf builds on
 * the session. WriteProfileFiles fetches the simulator's profile, builds the reports asked for and
 * writes them. Counting has to be switched on with SetProfiling before the run to be reported.
 */
#include "debug/profile_report.h"

#include "debug/sim_target.h"
#include "debug/source_session.h"
#include "debug/symbol_table.h"
#include "sim/simulator.h"

#include <filesystem>
#include <fstream>
#include <map>

namespace zandrel {

namespace {

constexpr std::uint32_t kAddresses = 0x10000;

// Where an address is: its function's name and the file and line of its code.
struct Place {
    std::string function;
    std::string file;
    int line = 0;
};

Place PlaceOf(std::uint16_t address, const CDebugInfo& info, const CSymbolTable& symbols,
              const SourcePathOf& pathOf) {
    Place place;
    if (const CdbFunction* f = info.FunctionAt(address)) {
        place.function = f->name;
    } else if (const Symbol* label = symbols.CodeLabelBelow(address)) {
        place.function = label->m_name;
    } else {
        place.function = "(ohne Namen)";
    }
    if (const CdbLine* line = info.LineAt(address)) {
        place.file = pathOf(line->file);
        place.line = line->line;
    }
    return place;
}

} // namespace

std::string LcovTrace(const CSimProfile& profile, const CDebugInfo& info,
                      const SourcePathOf& pathOf, const std::string& testName) {
    // file -> line -> count, and file -> function -> (line, count)
    std::map<std::string, std::map<int, std::uint64_t>> lines;
    for (const CdbLine& record : info.cLines) {
        std::uint64_t& count = lines[record.file][record.line];
        // A line may have several records, and their counts overlap, so the largest is taken and
        // not the sum. A loop line whose records ran 1, 11 and 10 times gets 11. The map entry
        // starts at 0, which keeps lines that never ran in the report.
        count = std::max(count, profile.Count(record.address));
    }
    std::map<std::string, std::map<std::string, std::pair<int, std::uint64_t>>> functions;
    for (const CdbFunction& f : info.functions) {
        if (!f.hasStart) {
            continue;
        }
        // A function is filed under the source file of the line at its start address. Without a
        // start or a line there it has no place in the trace and is left out.
        const CdbLine* line = info.LineAt(f.start);
        if (line == nullptr) {
            continue;
        }
        functions[line->file][f.name] = {line->line, profile.Count(f.start)};
    }
    std::string out;
    for (const auto& [file, counts] : lines) {
        out += "TN:" + testName + "\nSF:" + pathOf(file) + "\n";
        int found = 0;
        int hit = 0;
        // Indexing creates an empty entry for a file without functions, so its record still gets
        // totals, FNF:0 and FNH:0. All FN lines are written before the FNDA lines, hence the two
        // loops.
        for (const auto& [name, entry] : functions[file]) {
            out += "FN:" + std::to_string(entry.first) + "," + name + "\n";
        }
        for (const auto& [name, entry] : functions[file]) {
            out += "FNDA:" + std::to_string(entry.second) + "," + name + "\n";
            ++found;
            hit += entry.second != 0 ? 1 : 0;
        }
        out += "FNF:" + std::to_string(found) + "\nFNH:" + std::to_string(hit) + "\n";
        // The same two counters now serve the lines; without the reset the function totals would
        // be added into LF and LH.
        found = 0;
        hit = 0;
        for (const auto& [line, count] : counts) {
            out += "DA:" + std::to_string(line) + "," + std::to_string(count) + "\n";
            ++found;
            hit += count != 0 ? 1 : 0;
        }
        out += "LF:" + std::to_string(found) + "\nLH:" + std::to_string(hit) + "\nend_of_record\n";
    }
    return out;
}

std::string CallgrindProfile(const CSimProfile& profile, const CDebugInfo& info,
                             const CSymbolTable& symbols, const SourcePathOf& pathOf) {
    struct Cost {
        std::uint64_t cycles = 0;
        std::uint64_t instructions = 0;
    };
    // function -> (file, line) -> cost
    std::map<std::string, std::map<std::pair<std::string, int>, Cost>> costs;
    std::uint64_t totalCycles = 0;
    std::uint64_t totalInstructions = 0;
    // The counter is wider than an address, because a 16-bit one would wrap from FFFFh to 0 and
    // the loop would never end.
    for (std::uint32_t a = 0; a < kAddresses; ++a) {
        const std::uint16_t address = static_cast<std::uint16_t>(a);
        if (profile.Count(address) == 0) {
            continue;
        }
        const Place place = PlaceOf(address, info, symbols, pathOf);
        Cost& cost = costs[place.function][{place.file, place.line}];
        cost.cycles += profile.Cycles(address);
        cost.instructions += profile.Count(address);
        totalCycles += profile.Cycles(address);
        totalInstructions += profile.Count(address);
    }
    // The events line fixes the order of the cost columns below, cycles before instructions. The
    // summary must keep that order too.
    std::string out = "# callgrind format\nversion: 1\ncreator: zandrel\npositions: line\n"
                      "events: Cycles Instructions\nsummary: " +
                      std::to_string(totalCycles) + " " + std::to_string(totalInstructions) + "\n";
    // The calls, grouped by the calling function.
    struct Call {
        Place site;
        Place callee;
        CSimProfile::Edge edge;
    };
    std::map<std::string, std::vector<Call>> calls;
    for (const auto& [key, edge] : profile.Calls()) {
        const auto [site, target] = key;
        Call call;
        call.callee = PlaceOf(target, info, symbols, pathOf);
        if (site == CSimProfile::kInterruptSite) {
            call.site.function = "(Interrupts)";
        } else {
            call.site = PlaceOf(static_cast<std::uint16_t>(site), info, symbols, pathOf);
        }
        call.edge = edge;
        calls[call.site.function].push_back(call);
        costs[call.site.function]; // a function that only calls is listed too
    }
    for (const auto& [function, lines] : costs) {
        std::string file = lines.empty() ? std::string() : lines.begin()->first.first;
        out += "\nfl=" + (file.empty() ? std::string("???") : file) + "\nfn=" + function + "\n";
        for (const auto& [where, cost] : lines) {
            if (where.first != file) {
                file = where.first;
                out += "fi=" + (file.empty() ? std::string("???") : file) + "\n";
            }
            out += std::to_string(where.second) + " " + std::to_string(cost.cycles) + " " +
                   std::to_string(cost.instructions) + "\n";
        }
        for (const Call& call : calls[function]) {
            out += "cfl=" + (call.callee.file.empty() ? std::string("???") : call.callee.file) +
                   "\ncfn=" + call.callee.function +
                   "\ncalls=" + std::to_string(call.edge.m_count) + " " +
                   std::to_string(call.callee.line) + "\n" + std::to_string(call.site.line) + " " +
                   std::to_string(call.edge.m_inclusiveCycles) + "\n";
        }
    }
    return out;
}

SourcePathOf SourcePathsOf(CSourceSession& source) {
    // The session is captured by reference, so it must outlive the returned function.
    return [&source](const std::string& file) {
        std::string path;
        std::string error;
        if (source.Source(file, path, error) != nullptr) {
            std::error_code ec;
            // The overload with an error code does not throw for a failed lookup; the path as the
            // session found it is used instead. Normalizing only rewrites the text, so
            // "/a/b/../c.c" becomes "/a/c.c" without looking at the disk.
            const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
            return ec ? path : absolute.lexically_normal().string();
        }
        return file;
    };
}

std::string WriteProfileFiles(CSimTarget& target, CSourceSession& source,
                              const CSymbolTable& symbols, const std::string& lcovPath,
                              const std::string& callgrindPath, const std::string& testName) {
    const auto write = [](const std::string& path, const std::string& text) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
        // Buffered text may fail to reach the disk only when it is flushed, so the stream is
        // closed before its state is tested. A file that could not be opened fails the same test.
        out.close();
        return static_cast<bool>(out);
    };
    const SourcePathOf pathOf = SourcePathsOf(source);
    const CSimProfile& profile = ProfileOf(target);
    const CDebugInfo& info = source.Info();
    // An empty path skips building the report as well as writing it. The first failure ends the
    // function: the callgrind file is then not tried, while an lcov file already written stays
    // when the callgrind file fails.
    if (!lcovPath.empty() && !write(lcovPath, LcovTrace(profile, info, pathOf, testName))) {
        return "Datei kann nicht geschrieben werden: " + lcovPath;
    }
    if (!callgrindPath.empty() &&
        !write(callgrindPath, CallgrindProfile(profile, info, symbols, pathOf))) {
        return "Datei kann nicht geschrieben werden: " + callgrindPath;
    }
    return {};
}

void SetProfiling(CSimTarget& target, bool on) {
    target.Simulator().SetProfiling(on);
}

const CSimProfile& ProfileOf(CSimTarget& target) {
    return target.Simulator().Profile();
}

} // namespace zandrel
