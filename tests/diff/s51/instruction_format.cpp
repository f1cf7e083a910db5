#include "instruction_format.h"

namespace zandrel {

std::string InstructionFormat(std::uint8_t op) {
    const unsigned hi = op >> 4;
    const unsigned lo = op & 0x0F;
    if (lo >= 8) { // Rn forms
        switch (hi) {
        case 0x7: // MOV Rn,#data
            return "I";
        case 0x8: // MOV direct,Rn
        case 0xA: // MOV Rn,direct
            return "D";
        case 0xB: // CJNE Rn,#data,rel
            return "IR";
        case 0xD: // DJNZ Rn,rel
            return "R";
        default:
            return "";
        }
    }
    if (lo == 6 || lo == 7) { // @Ri forms
        switch (hi) {
        case 0x7: // MOV @Ri,#data
            return "I";
        case 0x8: // MOV direct,@Ri
        case 0xA: // MOV @Ri,direct
            return "D";
        case 0xB: // CJNE @Ri,#data,rel
            return "IR";
        default:
            return "";
        }
    }
    if (lo == 1) { // AJMP / ACALL
        return "P";
    }
    switch (op) {
    case 0x10: // JBC bit,rel
    case 0x20: // JB bit,rel
    case 0x30: // JNB bit,rel
        return "BR";
    case 0x40: // JC
    case 0x50: // JNC
    case 0x60: // JZ
    case 0x70: // JNZ
    case 0x80: // SJMP
        return "R";
    case 0x90: // MOV DPTR,#data16
    case 0x02: // LJMP
    case 0x12: // LCALL
        return "HL";
    case 0xA0: // ORL C,/bit
    case 0xB0: // ANL C,/bit
    case 0x72: // ORL C,bit
    case 0x82: // ANL C,bit
    case 0x92: // MOV bit,C
    case 0xA2: // MOV C,bit
    case 0xB2: // CPL bit
    case 0xC2: // CLR bit
    case 0xD2: // SETB bit
        return "B";
    case 0xC0: // PUSH
    case 0xD0: // POP
    case 0x42: // ORL direct,A
    case 0x52: // ANL direct,A
    case 0x62: // XRL direct,A
    case 0x05: // INC direct
    case 0x15: // DEC direct
    case 0x25: // ADD A,direct
    case 0x35: // ADDC A,direct
    case 0x45: // ORL A,direct
    case 0x55: // ANL A,direct
    case 0x65: // XRL A,direct
    case 0x95: // SUBB A,direct
    case 0xC5: // XCH A,direct
    case 0xE5: // MOV A,direct
    case 0xF5: // MOV direct,A
        return "D";
    case 0x43: // ORL direct,#data
    case 0x53: // ANL direct,#data
    case 0x63: // XRL direct,#data
    case 0x75: // MOV direct,#data
        return "DI";
    case 0x85: // MOV direct,direct: source byte first
        return "ST";
    case 0xB5: // CJNE A,direct,rel
    case 0xD5: // DJNZ direct,rel
        return "DR";
    case 0x24: // ADD A,#data
    case 0x34: // ADDC A,#data
    case 0x44: // ORL A,#data
    case 0x54: // ANL A,#data
    case 0x64: // XRL A,#data
    case 0x74: // MOV A,#data
    case 0x94: // SUBB A,#data
        return "I";
    case 0xB4: // CJNE A,#data,rel
        return "IR";
    default:
        return "";
    }
}

bool TouchesExternalData(std::uint8_t op) {
    switch (op) {
    case 0xE0: // MOVX A,@DPTR
    case 0xF0: // MOVX @DPTR,A
    case 0xE2: // MOVX A,@R0
    case 0xE3: // MOVX A,@R1
    case 0xF2: // MOVX @R0,A
    case 0xF3: // MOVX @R1,A
        return true;
    default:
        return false;
    }
}

} // namespace zandrel
