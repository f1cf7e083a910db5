#include "emu/handler_table.h"

const std::array<ExecSlot, 256>& HandlerTable() {
    return kExecSlots;
}
