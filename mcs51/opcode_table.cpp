#include "mcs51/opcode_table.h"

const std::array<OpcodeInfo, 256>& OpcodeTable() {
    return kOpcodeTable;
}
