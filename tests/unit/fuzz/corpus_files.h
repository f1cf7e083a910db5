#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zandrel {

// The inputs of one fuzz target's corpus, in name order.
inline std::vector<std::pair<std::string, std::vector<std::uint8_t>>>
CorpusFiles(const std::string& target) {
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
    const std::filesystem::path dir = std::filesystem::path(ZANDREL_CORPUS_DIR) / target;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        files.emplace_back(entry.path().filename().string(),
                           std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                                     std::istreambuf_iterator<char>()));
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace zandrel
