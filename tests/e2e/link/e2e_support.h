#pragma once

#include "link/target_link.h"

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace zandrel {

/// One monitor image and the controller the board emulates for it.
struct BoardImage {
    const char* name;     ///< mon5124 and so on
    const char* type;     ///< zandrel-board's --type
    const char* baud;     ///< zandrel-board's --baud
    int baudIndex;        ///< the link's baud index for that rate
    int internalRamBytes; ///< 128 or 256
};

/// The six images with a controller each.
const std::vector<BoardImage>& AllBoardImages();

/// The image built for 9600 Bd on an 8032/8052.
const BoardImage& DefaultBoardImage();

/// Options for zandrel-board that run the image unthrottled, plus extra ones.
std::vector<std::string> BoardOptionsFor(const BoardImage& image,
                                         const std::vector<std::string>& extra = {});

/// Path of an example program's HEX file.
std::string ExampleHex(const std::string& name);

/// Address of a label in an example's assembler symbol table (name.sym) or SDCC map file
/// (name.map); -1 if it is not there.
int ExampleSymbol(const std::string& example, const std::string& label);

/// The data bytes of an Intel HEX file by address.
std::map<std::uint16_t, std::uint8_t> HexFileBytes(const std::string& path);

/// Writes a temporary file with the given text; returns its path (removed by the caller).
std::string WriteTempFile(const std::string& text);

/// Polls ReadBreakReport until a report came (1, with the breakpoint address in pc) or
/// timeoutMs passed (0).
LinkResult WaitForBreakReport(CTargetLink& link, std::uint16_t& pc, int timeoutMs = 5000);

/// Names the image in test output.
void PrintTo(const BoardImage& image, std::ostream* os);

} // namespace zandrel
