#pragma once

#include <string>
#include <vector>

namespace zandrel {

/// A C or assembly source as the source windows show it: found beside the debug file or the
/// object file, read as UTF-8 when it is valid UTF-8 and as code page 1252 otherwise, with
/// tabs expanded to every eighth column.
class CSourceText {
public:
    static constexpr int kTabWidth = 8;

    /// The path of the source named name (as the debug file writes it): name itself when it
    /// is absolute, else in the debug file's folder, else in the object file's. Empty if none
    /// of them exists.
    static std::string Find(const std::string& name, const std::string& debugPath,
                            const std::string& objectPath);

    /// Reads the file as UTF-8 lines. Returns 1, or 0 with a German message.
    static int Load(const std::string& path, std::vector<std::string>& lines, std::string& error);

    /// The lines of text (bytes of a file).
    static std::vector<std::string> Lines(const std::string& bytes);

    /// The message when the source of name is not there.
    static std::string MissingText(const std::string& name);
    /// The message when the source of name is over the bound of every file the debugger reads.
    static std::string TooLargeText(const std::string& name);

    /// True if bytes are well-formed UTF-8.
    static bool IsUtf8(const std::string& bytes);
};

} // namespace zandrel
