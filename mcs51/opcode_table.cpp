#include "mcs51/opcode_table.h"

namespace zandrel {

const std::array<OpcodeInfo, 256>& OpcodeTable() {
    return kOpcodeTable;
}

} // namespace zandrel
