#include "emu/handler_table.h"

namespace zandrel {

const std::array<ExecSlot, 256>& HandlerTable() {
    return kExecSlots<false>;
}

} // namespace zandrel
