#pragma once

#include "link/link_result.h"

#include <string>

namespace zandrel {

class CTargetLink;
class DownloadProgress;

/// Sends the HEX file's records to the board with command 0x87, waiting for "1" after each,
/// after a first pass that counts the data bytes and checks the whole file. window may be null.
/// Returns 1, -2 (cannot open), -3 (not Intel HEX, nothing sent), -9 (not acknowledged) or
/// kDownloadCancelled (the busy observer asked to stop after a record; later ones are not sent).
LinkResult TransferHexFile(DownloadProgress* window, CTargetLink& link, const std::string& path);

} // namespace zandrel
