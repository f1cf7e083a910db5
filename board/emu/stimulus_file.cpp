/*
 * Turns a text of timed input changes for the emulated chip into a list of events, or into one
 * German error message with its line number. Each line that isn't blank goes through SplitWords,
 * ParseLine, ParseInput and ParseValues, which fill one StimulusEvent; these return an empty
 * string on success, and the first error drops the events collected so far. Cycles never fall from
 * one event to the next. This parsing knows no chip: the overload with a ChipType checks the
 * finished events through StimulusUnsupported, and StimulusPinOf then tells which pin an event
 * drives on a given chip.
 */
#include "emu/stimulus_file.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace zandrel {

namespace {

/// Latest cycle a file may name: far beyond any run, and sums of relative times cannot wrap.
constexpr std::uint64_t kMaxCycle = std::uint64_t{1} << 60;
// Upper limit of the rate after RXD@. The error text in ParseInput spells out the same number, so
// change both together.
constexpr std::uint32_t kMaxBaud = 10'000'000;

/// A word of the file for a message: printable ASCII only, cut after 24 characters.
std::string Quoted(std::string_view word) {
    std::string shown;
    for (const char c : word.substr(0, 24)) {
        const auto u = static_cast<unsigned char>(c);
        // Works byte by byte, so a UTF-8 umlaut shows as two question marks.
        shown += (u >= 0x20 && u < 0x7F) ? c : '?';
    }
    if (word.size() > 24) {
        shown += "...";
    }
    return "„" + shown + "“";
}

std::string Upper(std::string_view word) {
    std::string s(word);
    for (char& c : s) {
        // The cast to unsigned char matters: toupper is undefined for the negative values that a
        // plain char can have.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return s;
}

/// A number as 8051 sources write it: 200, 0C8h, 0xC8, 11001000b. False unless all of it is a
/// number up to max.
bool ParseNumber(std::string_view word, std::uint64_t max, std::uint64_t& value) {
    std::string s = Upper(word);
    int base = 10;
    // The prefix is tested before the suffixes, so the B of 0x1B stays a hex digit and isn't taken
    // for the binary mark.
    if (s.size() > 2 && s[0] == '0' && s[1] == 'X') {
        s = s.substr(2);
        base = 16;
    } else if (s.size() > 1 && s.back() == 'H' && std::isdigit(static_cast<unsigned char>(s[0]))) {
        // As in an assembler, a hex number with H must begin with a digit: 0C8h is 200, while C8h
        // stays in base 10 and fails at its C.
        s.pop_back();
        base = 16;
    } else if (s.size() > 1 && s.back() == 'B' && s.find_first_not_of("01", 0) == s.size() - 1) {
        // The B counts as a suffix only when nothing but 0 and 1 stands before it: 101b is 5, but
        // 12b is refused.
        s.pop_back();
        base = 2;
    }
    // The length is checked without prefix or suffix; 64 digits are enough for any 64-bit value in
    // binary.
    if (s.empty() || s.size() > 64) {
        return false;
    }
    std::uint64_t v = 0;
    for (const char c : s) {
        int digit = -1;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        }
        if (digit < 0 || digit >= base) {
            return false;
        }
        // Tests before multiplying, so v can't pass max or wrap. With max 255 and v 25, a digit 5
        // gives (255 - 5) / 10 = 25 and is accepted as 255; a digit 6 gives 24, less than v, and
        // is refused.
        if (v > (max - static_cast<std::uint64_t>(digit)) / static_cast<std::uint64_t>(base)) {
            return false;
        }
        v = v * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    }
    // Written only on success; after a failure the caller's variable keeps its old value.
    value = v;
    return true;
}

/// An analog level: 0 to 255, or a voltage of 0 to 5 V written with V ("2.5V", "2,5V").
bool ParseAnalog(std::string_view word, std::uint8_t& level) {
    if (!word.empty() && (word.back() == 'V' || word.back() == 'v')) {
        std::string s(word.substr(0, word.size() - 1));
        std::replace(s.begin(), s.end(), ',', '.');
        // Admits digits and at most one point, which keeps out the signs, exponents and names such
        // as "inf" that strtod would accept.
        if (s.empty() || s.find_first_not_of("0123456789.") != std::string::npos ||
            std::count(s.begin(), s.end(), '.') > 1 || s == ".") {
            return false;
        }
        const double volts = std::strtod(s.c_str(), nullptr);
        if (!(volts >= 0 && volts <= 5.0)) {
            return false;
        }
        // Scales 5 V to 255 and rounds to the nearest step: 2.5 V gives 127.5 and so level 128.
        level = static_cast<std::uint8_t>(std::lround(volts / 5.0 * 255.0));
        return true;
    }
    std::uint64_t v = 0;
    if (!ParseNumber(word, 255, v)) {
        return false;
    }
    level = static_cast<std::uint8_t>(v);
    return true;
}

/// Splits a line into words at blanks; a word in double quotes keeps its blanks and escapes
/// (\n \r \t \0 \\ \" \xHH) and comes back with its quote in front. A comment runs from # or ;
/// outside quotes to the end. Returns an error text or an empty string.
std::string SplitWords(std::string_view line, std::vector<std::string>& words) {
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        // The carriage return counts as a blank, so files with CRLF line ends parse the same.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '#' || c == ';') {
            break;
        }
        if (c != '"') {
            // A quote also ends a plain word, so RXD"A" splits into RXD and the text. No word is
            // ever empty, which lets the later steps look at its first character without a length
            // check.
            const std::size_t end = line.find_first_of(" \t\r#;\"", i);
            words.emplace_back(line.substr(i, end - i));
            i = end == std::string_view::npos ? line.size() : end;
            continue;
        }
        // The quote kept in front tells text from numbers later on: "65" in quotes sends the two
        // characters 6 and 5, a bare 65 sends one byte.
        std::string text = "\"";
        ++i;
        bool closed = false;
        while (i < line.size()) {
            const char d = line[i++];
            if (d == '"') {
                closed = true;
                break;
            }
            if (d != '\\') {
                text += d;
                continue;
            }
            // A backslash at the end of the line leaves the string open, so the check after the
            // loop reports it.
            if (i >= line.size()) {
                break;
            }
            const char e = line[i++];
            switch (e) {
            case 'n':
                text += '\n';
                break;
            case 'r':
                text += '\r';
                break;
            case 't':
                text += '\t';
                break;
            case '0':
                text += '\0';
                break;
            case '\\':
                text += '\\';
                break;
            case '"':
                text += '"';
                break;
            case 'x': {
                std::uint64_t v = 0;
                // Takes exactly two hex digits; what follows is text again, so \x41B yields A and
                // B.
                if (i + 2 > line.size() ||
                    !ParseNumber("0x" + std::string(line.substr(i, 2)), 255, v)) {
                    return "ungültige Angabe \\x in der Zeichenkette (zwei Hexziffern)";
                }
                text += static_cast<char>(v);
                i += 2;
                break;
            }
            default:
                return "unbekannte Angabe " + Quoted(std::string("\\") + e) +
                       " in der Zeichenkette";
            }
        }
        if (!closed) {
            return "Zeichenkette ohne schließendes \"";
        }
        words.push_back(std::move(text));
    }
    return {};
}

// A pin's symbolic name, with the port and bit it stands for and a tag for functions that not
// every chip has.
struct PinName {
    const char* name;
    std::uint8_t port;
    std::uint8_t bit;
    StimulusPin pin;
};

// Names may share a pin: T2 and INT3 are both P1.0, and only the tag tells StimulusUnsupported
// which function was meant. Names tagged kNone are plain aliases, so INT0 acts just like P3.2.
constexpr PinName kPinNames[] = {
    {"INT0", 3, 2, StimulusPin::kNone},     {"INT1", 3, 3, StimulusPin::kNone},
    {"T0", 3, 4, StimulusPin::kNone},       {"T1", 3, 5, StimulusPin::kNone},
    {"T2", 1, 0, StimulusPin::kT2},         {"T2EX", 1, 1, StimulusPin::kT2ex},
    {"INT2", 1, 4, StimulusPin::kInt80535}, {"INT3", 1, 0, StimulusPin::kInt80535},
    {"INT4", 1, 1, StimulusPin::kInt80535}, {"INT5", 1, 2, StimulusPin::kInt80535},
    {"INT6", 1, 3, StimulusPin::kInt80535},
};

/// The input a line names, without its values; an error text or an empty string.
std::string ParseInput(const std::string& word, StimulusEvent& ev) {
    const std::string name = Upper(word);
    // Kept in upper case for the message of StimulusUnsupported, however the file wrote it.
    ev.input = name;
    if (name.rfind("RXD", 0) == 0 && name.size() > 3 && name[3] == '@') {
        std::uint64_t baud = 0;
        // "RXD@" with nothing after it fails here too, because ParseNumber refuses an empty word.
        if (!ParseNumber(std::string_view(name).substr(4), kMaxBaud, baud) || baud == 0) {
            return "Baudrate " + Quoted(word.substr(4)) + " ungültig (1 bis 10000000)";
        }
        ev.kind = StimulusKind::kReceive;
        ev.baud = static_cast<double>(baud);
        // Drops the rate, so that later messages name only the input.
        ev.input = "RXD";
        return {};
    }
    if (name == "RXD") {
        // Without a rate, ev.baud keeps its initial value.
        ev.kind = StimulusKind::kReceive;
        return {};
    }
    for (const PinName& p : kPinNames) {
        if (name == p.name) {
            ev.kind = StimulusKind::kPin;
            ev.port = p.port;
            ev.bit = p.bit;
            ev.pin = p.pin;
            return {};
        }
    }
    if (name.size() == 3 && name.rfind("AN", 0) == 0 && name[2] >= '0' && name[2] <= '7') {
        ev.kind = StimulusKind::kAnalog;
        ev.channel = static_cast<std::uint8_t>(name[2] - '0');
        return {};
    }
    if (name.size() >= 2 && name[0] == 'P' && name[1] >= '0' && name[1] <= '6') {
        // Ports 0 to 6 are accepted here for any chip; whether the chip has the port is decided in
        // StimulusUnsupported.
        ev.port = static_cast<std::uint8_t>(name[1] - '0');
        if (name.size() == 2) {
            ev.kind = StimulusKind::kPort;
            return {};
        }
        if (name.size() == 4 && name[2] == '.' && name[3] >= '0' && name[3] <= '7') {
            ev.kind = StimulusKind::kPin;
            ev.bit = static_cast<std::uint8_t>(name[3] - '0');
            return {};
        }
    }
    return "unbekannter Eingang " + Quoted(word);
}

/// The values after the input; an error text or an empty string.
std::string ParseValues(const std::vector<std::string>& words, StimulusEvent& ev) {
    // Words 0 and 1 are the time and the input, so the values begin at index 2.
    if (words.size() < 3) {
        return ev.kind == StimulusKind::kReceive ? "RXD ohne Daten" : "Wert fehlt";
    }
    if (ev.kind == StimulusKind::kReceive) {
        // Text and numbers may be mixed and are joined in order: "OK" 0Dh gives three bytes.
        for (std::size_t i = 2; i < words.size(); ++i) {
            const std::string& w = words[i];
            std::uint64_t v = 0;
            if (w[0] == '"') {
                ev.bytes += w.substr(1);
            } else if (ParseNumber(w, 255, v)) {
                ev.bytes += static_cast<char>(v);
            } else {
                return "Byte " + Quoted(w) + " ungültig (0 bis 255 oder \"Text\")";
            }
        }
        // Reached with no bytes when the line holds only empty strings.
        if (ev.bytes.empty()) {
            return "RXD ohne Daten";
        }
        return {};
    }
    if (words.size() > 3) {
        return "überzähliges Wort " + Quoted(words[3]);
    }
    const std::string& w = words[2];
    std::uint64_t v = 0;
    switch (ev.kind) {
    case StimulusKind::kPin:
        // Compares the text itself, so other spellings of the same number, such as 01 or 1b, are
        // refused.
        if (w != "0" && w != "1") {
            return "Wert " + Quoted(w) + " ungültig (0 oder 1)";
        }
        ev.value = w == "1" ? 1 : 0;
        return {};
    case StimulusKind::kPort:
        if (w[0] == '"' || !ParseNumber(w, 255, v)) {
            return "Wert " + Quoted(w) + " ungültig (0 bis 255)";
        }
        ev.value = static_cast<std::uint8_t>(v);
        return {};
    case StimulusKind::kAnalog:
        if (w[0] == '"' || !ParseAnalog(w, ev.value)) {
            return "Wert " + Quoted(w) + " ungültig (0 bis 255 oder 0 bis 5 V)";
        }
        return {};
    case StimulusKind::kReceive:
        break;
    }
    return {};
}

/// One line that is not blank; an error text or an empty string.
std::string ParseLine(const std::vector<std::string>& words, std::uint64_t previous,
                      StimulusEvent& ev) {
    const std::string& when = words[0];
    std::uint64_t cycle = 0;
    // A plus sign counts from the previous event: +100 after an event at 500 means 600. The first
    // event counts from 0.
    if (when[0] == '+') {
        std::uint64_t delta = 0;
        // Both terms are at most 2^60, so their sum can't wrap before it is compared.
        if (!ParseNumber(std::string_view(when).substr(1), kMaxCycle, delta) ||
            previous + delta > kMaxCycle) {
            return "Zeitpunkt " + Quoted(when) + " ungültig (Maschinenzyklen bis 2^60)";
        }
        cycle = previous + delta;
    } else {
        if (when[0] == '"' || !ParseNumber(when, kMaxCycle, cycle)) {
            return "Zeitpunkt " + Quoted(when) + " ungültig (Maschinenzyklen bis 2^60)";
        }
        // Equal times are allowed; such events keep their order in the file.
        if (cycle < previous) {
            return "Zeitpunkt " + when + " liegt vor dem der vorigen Zeile (" +
                   std::to_string(previous) + ")";
        }
    }
    ev.cycle = cycle;
    if (words.size() < 2) {
        return "Eingang fehlt";
    }
    if (words[1][0] == '"') {
        return "unbekannter Eingang " + Quoted(words[1].substr(1));
    }
    std::string error = ParseInput(words[1], ev);
    if (error.empty()) {
        error = ParseValues(words, ev);
    }
    return error;
}

} // namespace

StimulusParseResult ParseStimulusFile(std::string_view text) {
    StimulusParseResult result;
    std::uint64_t previous = 0;
    int lineNo = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Blank and comment lines count as well, so the number in a message matches the one an
        // editor shows.
        ++lineNo;
        // When the last line has no newline, find returns npos and min turns that into the end of
        // the text; pos then lies past it and the loop ends.
        const std::size_t end = std::min(text.find('\n', pos), text.size());
        const std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        std::vector<std::string> words;
        std::string error = SplitWords(line, words);
        if (error.empty() && words.empty()) {
            continue;
        }
        StimulusEvent ev;
        ev.line = lineNo;
        if (error.empty()) {
            error = ParseLine(words, previous, ev);
        }
        if (!error.empty()) {
            result.events.clear();
            result.errorLine = lineNo;
            result.error = "Zeile " + std::to_string(lineNo) + ": " + error;
            return result;
        }
        previous = ev.cycle;
        result.events.push_back(std::move(ev));
    }
    return result;
}

StimulusParseResult ParseStimulusFile(std::string_view text, ChipType chip) {
    // If the text itself is faulty, the events come back empty, the loop below does nothing and
    // the first error stays in place.
    StimulusParseResult result = ParseStimulusFile(text);
    for (const StimulusEvent& ev : result.events) {
        if (auto why = StimulusUnsupported(ev, chip)) {
            // The line and the message are taken from ev before clear() destroys it, and the loop
            // must be left at once because its iterators are invalid after that.
            result.errorLine = ev.line;
            result.error = "Zeile " + std::to_string(ev.line) + ": " + *why;
            result.events.clear();
            break;
        }
    }
    return result;
}

// Returns the reason why the chip lacks this input, or nullopt when it has it. Receive events pass
// on every chip.
std::optional<std::string> StimulusUnsupported(const StimulusEvent& ev, ChipType chip) {
    const ChipDescription& c = Describe(chip);
    const std::string notHere = ev.input + " gibt es beim " + std::string(c.m_title) + " nicht";
    switch (ev.kind) {
    case StimulusKind::kAnalog:
        if (!c.m_80535Units) {
            return notHere;
        }
        break;
    case StimulusKind::kPort:
    case StimulusKind::kPin:
        // Ports count from 0, so a chip with four ports has P0 to P3 and refuses P4.
        if (ev.port >= c.m_ports) {
            return notHere;
        }
        // Applies only to the names T2 and T2EX; the same pins written as P1.0 and P1.1 carry no
        // such tag and pass without a timer 2.
        if ((ev.pin == StimulusPin::kT2 || ev.pin == StimulusPin::kT2ex) &&
            c.m_timer2 == Timer2Kind::kNone) {
            return notHere;
        }
        if (ev.pin == StimulusPin::kInt80535 && !c.m_80535Units) {
            return notHere;
        }
        break;
    case StimulusKind::kReceive:
        break;
    }
    return std::nullopt;
}

// Gives the pin that an event drives on this chip. It reads only port, bit and tag, so it is meant
// for pin events, and it doesn't check whether the chip has the pin; StimulusUnsupported does
// that.
void StimulusPinOf(const StimulusEvent& ev, ChipType chip, int& port, int& bit) {
    port = ev.port;
    bit = ev.bit;
    // The compare unit's timer 2 takes its inputs on P1.7 and P1.5, not P1.0 and P1.1.
    const bool compareUnit = Describe(chip).m_timer2 == Timer2Kind::kCompareUnit;
    // Only the bit changes, since T2 and T2EX are on port 1 either way. An event written as P1.0
    // has no tag and stays on P1.0.
    if (compareUnit && ev.pin == StimulusPin::kT2) {
        bit = 7;
    } else if (compareUnit && ev.pin == StimulusPin::kT2ex) {
        bit = 5;
    }
}

} // namespace zandrel
