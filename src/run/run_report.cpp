/*
 * Turns finished case results into the exit code, the console line, a JUnit XML document and a TAP
 * listing. The functions work only on the results handed to them and return new values, so they
 * share no state and need no order of calls. The verdict steers the layout: a passed case stays
 * short, while others bring their message and the lines that Details collects for both report
 * formats. Text for XML goes through XmlEscaped, and TAP's messages and details are indented by
 * YamlBlock.
 */
#include "run/run_report.h"

#include <algorithm>
#include <cstdio>

namespace zandrel {

namespace {

// Rounds to milliseconds, so 1.23456 becomes "1.235".
std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    return text;
}

// XML 1.0 allows no control characters but TAB, LF and CR; a program's output may hold any
// byte, so the others become U+FFFD's stand-in '?' and bytes that are no UTF-8 '?' too.
std::string XmlEscaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Where char is signed, bytes from 0x80 up would be negative and pass for control
        // characters in the test below; the cast prevents that.
        const auto c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '&':
            out += "&amp;";
            continue;
        case '<':
            out += "&lt;";
            continue;
        case '>':
            out += "&gt;";
            continue;
        case '"':
            out += "&quot;";
            continue;
        default:
            break;
        }
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            out += '?';
            continue;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        // A UTF-8 sequence is kept whole when it is well formed.
        const int length = (c & 0xE0) == 0xC0   ? 2
                           : (c & 0xF0) == 0xE0 ? 3
                           : (c & 0xF8) == 0xF0 ? 4
                                                : 0;
        // The lead byte gives the length: 0xC3 masked with 0xE0 is 0xC0, so "ä" (0xC3 0xA4) has 2
        // bytes. A stray continuation byte gets length 0, and a sequence cut off by the end of the
        // text fails the size test before any byte past it is read.
        bool good = length > 0 && i + static_cast<std::size_t>(length) <= text.size();
        for (int k = 1; good && k < length; ++k) {
            good =
                (static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) & 0xC0) == 0x80;
        }
        if (!good) {
            // Only this one byte is replaced; the next is judged on its own, so 0xE4 followed by
            // 'b' becomes "?b".
            out += '?';
            continue;
        }
        out.append(text, i, static_cast<std::size_t>(length));
        // One less than the length, because the loop's own increment adds the last step.
        i += static_cast<std::size_t>(length) - 1;
    }
    return out;
}

// TAP's YAML block: every line indented, the text as a literal block.
void YamlBlock(std::string& out, const std::string& key, const std::string& text) {
    out += "  " + key + ": |\n";
    std::size_t start = 0;
    // The comparison includes the size, so an empty text still yields one indented line. A text
    // that ends in a line feed, as Details returns it, closes with a line of indentation only.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        out += "    " + text.substr(start, end - start) + "\n";
        // Reached only when no line feed was left, since a found one always lies before the end.
        if (end == text.size()) {
            break;
        }
        start = end + 1;
    }
}

// Checks come before prints, each closed by a line feed. The text is empty when there are neither,
// which TapText uses to leave the block out.
std::string Details(const CaseResult& r) {
    std::string text;
    for (const std::string& line : r.m_checks) {
        text += line + "\n";
    }
    for (const std::string& line : r.m_prints) {
        text += line + "\n";
    }
    return text;
}

} // namespace

RunExit OverallExit(const std::vector<CaseResult>& results) {
    RunExit worst = RunExit::kPassed;
    for (const CaseResult& r : results) {
        // Relies on RunExit's numbers rising with severity: a failed case (1) and a timeout (3)
        // give 3. Without results the verdict stays kPassed.
        worst = std::max(worst, r.m_verdict);
    }
    return worst;
}

std::string CaseLine(const CaseResult& r) {
    std::string head;
    switch (r.m_verdict) {
    case RunExit::kPassed:
        head = "OK";
        break;
    case RunExit::kFailed:
        head = "FEHLER";
        break;
    case RunExit::kError:
        head = "FEHLER (Lauf)";
        break;
    case RunExit::kTimeout:
        head = "ZEIT";
        break;
    case RunExit::kNoAnswer:
        head = "KEINE ANTWORT";
        break;
    }
    std::string line = head + "  " + r.m_name;
    // A pass names how the run ended, any other verdict its message; the colon is dropped when
    // that text is empty.
    if (r.m_verdict == RunExit::kPassed) {
        if (!r.m_end.empty()) {
            line += ": " + r.m_end;
        }
    } else if (!r.m_message.empty()) {
        line += ": " + r.m_message;
    }
    std::string figures;
    // A count of 0 is left out, so such a line shows the time alone.
    if (r.m_cycles != 0) {
        figures = std::to_string(r.m_cycles) + " Zyklen, ";
    }
    figures += Seconds(r.m_seconds) + " s";
    // The decimal comma is put in before the figures join the line, so dots in names and messages
    // stay: "OK  blink: main.c:42 (1200 Zyklen, 0,013 s)".
    std::replace(figures.begin(), figures.end(), '.', ',');
    return line + " (" + figures + ")";
}

std::string JUnitXml(const std::vector<CaseResult>& results, const std::string& suite,
                     const std::string& timestamp, const std::string& hostname) {
    int failures = 0;
    int errors = 0;
    double total = 0;
    for (const CaseResult& r : results) {
        // Only a failed expectation or a nonzero program end counts as a failure; run errors,
        // timeouts and silent boards are errors. A pass, a fail and a timeout give one of each.
        // This must agree with the element chosen per case below.
        failures += r.m_verdict == RunExit::kFailed ? 1 : 0;
        errors += r.m_verdict != RunExit::kFailed && r.m_verdict != RunExit::kPassed ? 1 : 0;
        // Adds up the cases' own times, so with parallel jobs the total can exceed the time that
        // passed.
        total += r.m_seconds;
    }
    // The layout of the published Ant schema, which every CI server reads: the cases, then
    // the suite's output; a case that did not pass carries its details and output itself.
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites>\n";
    out += "  <testsuite name=\"" + XmlEscaped(suite) + "\" package=\"zandrel\" id=\"0\" tests=\"" +
           std::to_string(results.size()) + "\" failures=\"" + std::to_string(failures) +
           "\" errors=\"" + std::to_string(errors) + "\" skipped=\"0\" time=\"" + Seconds(total) +
           "\" timestamp=\"" + XmlEscaped(timestamp) + "\" hostname=\"" + XmlEscaped(hostname) +
           "\">\n    <properties/>\n";
    std::string systemOut;
    for (const CaseResult& r : results) {
        out += "    <testcase name=\"" + XmlEscaped(r.m_name) + "\" classname=\"" +
               XmlEscaped(suite) + "\" time=\"" + Seconds(r.m_seconds) + "\"";
        std::string body = Details(r);
        if (!r.m_output.empty()) {
            body += "Ausgabe:\n" + r.m_output;
            // Collected for passed cases too, under a heading with the case's name, because their
            // own element has no body. It is kept raw and escaped once at the end.
            systemOut += "== " + r.m_name + "\n" + r.m_output;
            if (r.m_output.back() != '\n') {
                systemOut += '\n';
            }
        }
        if (r.m_verdict == RunExit::kPassed) {
            out += "/>\n";
            continue;
        }
        const char* element = r.m_verdict == RunExit::kFailed ? "failure" : "error";
        const char* type = r.m_verdict == RunExit::kFailed     ? "Erwartung"
                           : r.m_verdict == RunExit::kTimeout  ? "Zeitüberschreitung"
                           : r.m_verdict == RunExit::kNoAnswer ? "Keine Antwort"
                                                               : "Fehler";
        out += ">\n      <" + std::string(element) + " message=\"" + XmlEscaped(r.m_message) +
               "\" type=\"" + type + "\">" + XmlEscaped(body) + "</" + element +
               ">\n    </testcase>\n";
    }
    out += "    <system-out>" + XmlEscaped(systemOut) + "</system-out>\n    <system-err/>\n";
    out += "  </testsuite>\n</testsuites>\n";
    return out;
}

// The plan line with the number of cases comes first, and the numbering starts at 1 to match it.
std::string TapText(const std::vector<CaseResult>& results) {
    std::string out = "TAP version 13\n1.." + std::to_string(results.size()) + "\n";
    int number = 0;
    for (const CaseResult& r : results) {
        ++number;
        std::string name = r.m_name;
        // A '#' would start a directive in the description.
        std::replace(name.begin(), name.end(), '#', '_');
        out += std::string(r.m_verdict == RunExit::kPassed ? "ok " : "not ok ") +
               std::to_string(number) + " - " + name + "\n";
        if (r.m_verdict == RunExit::kPassed) {
            continue;
        }
        // The indented "---" and "..." enclose the YAML block that belongs to the "not ok" line
        // above.
        out += "  ---\n";
        YamlBlock(out, "message", r.m_message);
        // Writes the verdict as its exit code, so a timeout shows 3.
        out += "  exit: " + std::to_string(static_cast<int>(r.m_verdict)) + "\n";
        if (const std::string details = Details(r); !details.empty()) {
            YamlBlock(out, "details", details);
        }
        out += "  ...\n";
    }
    return out;
}

} // namespace zandrel
