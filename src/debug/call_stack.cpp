#include "debug/call_stack.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace zandrel {

namespace {

constexpr std::uint8_t kSp = 0x81;
constexpr std::uint8_t kLcall = 0x12;
constexpr int kMaxFrames = 64;

StackFrame FrameAt(const CDebugInfo& info, std::uint16_t pc) {
    StackFrame f;
    f.pc = pc;
    f.function = info.FunctionAt(pc);
    f.line = info.LineAt(pc);
    return f;
}

// A caller stands at its return address, which may already open the next line: its line is
// the one of the call just before it.
StackFrame CallerFrameAt(const CDebugInfo& info, std::uint16_t ret) {
    StackFrame f = FrameAt(info, ret);
    if (ret > 0) {
        f.line = info.LineAt(static_cast<std::uint16_t>(ret - 1));
    }
    return f;
}

} // namespace

std::string CCallStack::FrameText(const StackFrame& frame) {
    char address[8];
    std::snprintf(address, sizeof address, "%04Xh", frame.pc);
    std::string text = frame.function != nullptr ? frame.function->name + "()" : "?";
    if (frame.line != nullptr && frame.function != nullptr) {
        text += ", " + frame.line->file + " Zeile " + std::to_string(frame.line->line);
    } else {
        text += ", ohne Quelltext";
    }
    text += ", " + std::string(address);
    return frame.certain ? text : text + " (unsicher)";
}

std::uint8_t CCallStack::StackBottom(const CDebugInfo& info) {
    int bottom = 0x08;
    for (const CdbSymbol& s : info.symbols) {
        if (s.hasAddress && (s.space == 'E' || s.space == 'G') && !s.onStack) {
            bottom = std::max(bottom, s.address + s.type.size);
        }
    }
    return static_cast<std::uint8_t>(std::min(bottom, 0xFF));
}

int CCallStack::CallsBefore(TargetMemory& memory, std::uint16_t ret,
                            std::array<std::uint16_t, 2>& targets) {
    if (ret < 3) {
        return 0;
    }
    std::array<std::uint8_t, 3> b{};
    if (memory.Read(MemorySpace::Program, static_cast<std::uint16_t>(ret - 3), b) != 1) {
        return 0;
    }
    int n = 0;
    if (b[0] == kLcall) {
        targets[n++] = static_cast<std::uint16_t>(b[1] << 8 | b[2]);
    }
    if ((b[1] & 0x1F) == 0x11) { // ACALL: the page of the next instruction, 11 address bits
        targets[n++] = static_cast<std::uint16_t>((ret & 0xF800) | ((b[1] & 0xE0) << 3) | b[2]);
    }
    return n;
}

LinkResult CCallStack::Build(const CDebugInfo& info, TargetMemory& memory,
                             std::vector<StackFrame>& frames, std::string& note) {
    frames.clear();
    note.clear();
    frames.push_back(FrameAt(info, memory.Pc()));
    std::uint8_t sp = 0;
    LinkResult r = memory.ReadSfr(kSp, sp);
    if (r != 1) {
        return r;
    }
    const int bottom = std::max<int>(StackBottom(info), sp - kMaxScan);
    // SP below the variables: nothing pushed yet, the stack is empty.
    std::vector<std::uint8_t> stack(static_cast<std::size_t>(std::max(0, sp - bottom + 1)));
    if (!stack.empty()) {
        r = memory.Read(MemorySpace::InternalData, static_cast<std::uint16_t>(bottom), stack);
        if (r != 1) {
            return r;
        }
    }
    auto at = [&](int address) { return stack[static_cast<std::size_t>(address - bottom)]; };
    int cursor = sp;
    while (static_cast<int>(frames.size()) < kMaxFrames) {
        const StackFrame& inner = frames.back();
        if (inner.function != nullptr && inner.function->name == "main") {
            return 1;
        }
        bool found = false;
        StackFrame best;
        const bool interrupt = inner.function != nullptr && inner.function->isInterrupt;
        for (int a = cursor; a > bottom && inner.function != nullptr && !interrupt; --a) {
            const std::uint16_t ret = static_cast<std::uint16_t>(at(a) << 8 | at(a - 1));
            std::array<std::uint16_t, 2> targets{};
            const int n = CallsBefore(memory, ret, targets);
            if (std::find(targets.begin(), targets.begin() + n, inner.function->start) ==
                targets.begin() + n) {
                continue;
            }
            best = CallerFrameAt(info, ret);
            best.returnSlot = static_cast<std::uint8_t>(a);
            found = true;
            break;
        }
        if (interrupt || inner.function == nullptr) {
            // Hardware entered an interrupt routine, so the interrupted code need not follow a
            // call; code without debug information cannot be checked against its caller's
            // call. The first pair that points into known code is taken, marked uncertain.
            for (int a = cursor; a > bottom && !found; --a) {
                const std::uint16_t ret = static_cast<std::uint16_t>(at(a) << 8 | at(a - 1));
                std::array<std::uint16_t, 2> targets{};
                if (info.FunctionAt(ret) != nullptr &&
                    (interrupt || CallsBefore(memory, ret, targets) > 0)) {
                    best = CallerFrameAt(info, ret);
                    best.returnSlot = static_cast<std::uint8_t>(a);
                    best.certain = false;
                    found = true;
                }
            }
        }
        if (!found) {
            // Fewer than two bytes on the stack hold no caller: the chain ends without a doubt
            // (at the program's entry, before its first call).
            if (cursor > bottom) {
                note = "Weitere Aufrufer nicht sicher erkennbar";
            }
            return 1;
        }
        frames.push_back(best);
        cursor = best.returnSlot - 2;
    }
    note = "Aufrufkette zu lang";
    return 1;
}

} // namespace zandrel
