#include "debug/source_session.h"

#include "debug/cdb_reader.h"
#include "debug/source_text.h"

#include <algorithm>
#include <filesystem>

namespace zandrel {

std::string CSourceSession::DebugPathFor(const std::string& objectPath) {
    return std::filesystem::path(objectPath).replace_extension(".cdb").string();
}

void CSourceSession::Clear() {
    m_info = CDebugInfo{};
    m_debugFileRead = false;
    m_sources.clear();
    m_debugPath.clear();
    m_objectPath.clear();
}

bool CSourceSession::Load(const std::string& objectPath, std::string& note) {
    Clear();
    note.clear();
    m_objectPath = objectPath;
    m_debugPath = DebugPathFor(objectPath);
    std::error_code ec;
    const std::string name = std::filesystem::path(m_debugPath).filename().string();
    const auto status = std::filesystem::status(m_debugPath, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        // A FIFO or a directory in its place is never opened, so nothing blocks.
        note = "Keine Quelltextinformation: " + name + " ist keine lesbare Datei.";
        return false;
    }
    if (!std::filesystem::is_regular_file(status) ||
        CCdbReader::ReadFile(m_debugPath, m_info) != 1) {
        note = "Keine Quelltextinformation: " + name + " fehlt.";
        return false;
    }
    m_debugFileRead = true;
    if (m_info.skippedRecords > 0) {
        note = std::to_string(m_info.skippedRecords) + " beschädigte Einträge in " + name +
               " übergangen (ab Zeile " + std::to_string(m_info.firstSkippedLine) + ").";
    }
    if (!HasLines() && note.empty()) {
        note = "Keine Zeileninformation in " + name + ".";
    }
    return HasLines();
}

const std::vector<std::string>* CSourceSession::Source(const std::string& file, std::string& path,
                                                       std::string& error) {
    auto it = m_sources.find(file);
    if (it == m_sources.end()) {
        Loaded l;
        l.path = CSourceText::Find(file, m_debugPath, m_objectPath);
        if (l.path.empty()) {
            l.error = CSourceText::MissingText(file);
        } else if (CSourceText::Load(l.path, l.lines, l.error) != 1) {
            l.path.clear();
        }
        it = m_sources.emplace(file, std::move(l)).first;
    }
    path = it->second.path;
    error = it->second.error;
    return path.empty() ? nullptr : &it->second.lines;
}

bool CSourceSession::Where(std::uint16_t pc, std::string& file, int& line) const {
    const CdbLine* l = m_info.LineAt(pc);
    // Code outside every function (start-up, library) has no line of its own; an assembly
    // program has no functions at all.
    if (l == nullptr || (m_info.FunctionAt(pc) == nullptr && !m_info.functions.empty())) {
        return false;
    }
    file = l->file;
    line = l->line;
    return true;
}

std::set<int> CSourceSession::LinesAt(const std::string& file,
                                      std::span<const std::uint16_t> addresses) const {
    // Every line whose first address carries one: a header line and the statement that
    // shares its address both show the mark.
    std::set<int> lines;
    for (const CdbLine& l : m_info.cLines) {
        if (l.file != file ||
            std::find(addresses.begin(), addresses.end(), l.address) == addresses.end()) {
            continue;
        }
        const auto first = m_info.AddressesOfLine(l.file, l.line);
        if (!first.empty() && first.front() == l.address) {
            lines.insert(l.line);
        }
    }
    return lines;
}

} // namespace zandrel
