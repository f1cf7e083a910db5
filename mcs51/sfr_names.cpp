#include "mcs51/sfr_names.h"

namespace zandrel {

namespace {

using u8 = std::uint8_t;

struct Name {
    u8 address;
    const char* name;
};

constexpr Name kCommonSfrs[] = {
    {0x80, "P0"},   {0x81, "SP"},   {0x82, "DPL"},  {0x83, "DPH"},  {0x87, "PCON"},
    {0x88, "TCON"}, {0x89, "TMOD"}, {0x8A, "TL0"},  {0x8B, "TL1"},  {0x8C, "TH0"},
    {0x8D, "TH1"},  {0x90, "P1"},   {0x98, "SCON"}, {0x99, "SBUF"}, {0xA0, "P2"},
    {0xB0, "P3"},   {0xD0, "PSW"},  {0xE0, "ACC"},  {0xF0, "B"},
};
constexpr Name k8051Sfrs[] = {{0xA8, "IE"}, {0xB8, "IP"}};
constexpr Name k8052Sfrs[] = {{0xA8, "IE"},     {0xB8, "IP"},  {0xC8, "T2CON"}, {0xCA, "RCAP2L"},
                              {0xCB, "RCAP2H"}, {0xCC, "TL2"}, {0xCD, "TH2"}};
constexpr Name k80535Sfrs[] = {
    {0xA8, "IEN0"}, {0xA9, "IP0"},  {0xB8, "IEN1"},  {0xB9, "IP1"},   {0xC0, "IRCON"},
    {0xC1, "CCEN"}, {0xC2, "CCL1"}, {0xC3, "CCH1"},  {0xC4, "CCL2"},  {0xC5, "CCH2"},
    {0xC6, "CCL3"}, {0xC7, "CCH3"}, {0xC8, "T2CON"}, {0xCA, "CRCL"},  {0xCB, "CRCH"},
    {0xCC, "TL2"},  {0xCD, "TH2"},  {0xD8, "ADCON"}, {0xD9, "ADDAT"}, {0xDA, "DAPR"},
    {0xDB, "P6"},   {0xE8, "P4"},   {0xF8, "P5"},
};

constexpr Name kCommonBits[] = {
    {0x88, "IT0"},  {0x89, "IE0"},  {0x8A, "IT1"}, {0x8B, "IE1"}, {0x8C, "TR0"}, {0x8D, "TF0"},
    {0x8E, "TR1"},  {0x8F, "TF1"},  {0x98, "RI"},  {0x99, "TI"},  {0x9A, "RB8"}, {0x9B, "TB8"},
    {0x9C, "REN"},  {0x9D, "SM2"},  {0x9E, "SM1"}, {0x9F, "SM0"}, {0xA8, "EX0"}, {0xA9, "ET0"},
    {0xAA, "EX1"},  {0xAB, "ET1"},  {0xAC, "ES"},  {0xAF, "EA"},  {0xB0, "RXD"}, {0xB1, "TXD"},
    {0xB2, "INT0"}, {0xB3, "INT1"}, {0xB4, "T0"},  {0xB5, "T1"},  {0xB6, "WR"},  {0xB7, "RD"},
    {0xD0, "P"},    {0xD2, "OV"},   {0xD3, "RS0"}, {0xD4, "RS1"}, {0xD5, "F0"},  {0xD6, "AC"},
    {0xD7, "CY"},
};
constexpr Name k8051Bits[] = {
    {0xB8, "PX0"}, {0xB9, "PT0"}, {0xBA, "PX1"}, {0xBB, "PT1"}, {0xBC, "PS"}};
constexpr Name k8052Bits[] = {
    {0xAD, "ET2"},   {0xB8, "PX0"},  {0xB9, "PT0"},    {0xBA, "PX1"},  {0xBB, "PT1"},
    {0xBC, "PS"},    {0xBD, "PT2"},  {0xC8, "CP_RL2"}, {0xC9, "C_T2"}, {0xCA, "TR2"},
    {0xCB, "EXEN2"}, {0xCC, "TCLK"}, {0xCD, "RCLK"},   {0xCE, "EXF2"}, {0xCF, "TF2"},
};
constexpr Name k80535Bits[] = {
    {0xAD, "ET2"},  {0xAE, "WDT"},  {0xB8, "EADC"}, {0xB9, "EX2"},   {0xBA, "EX3"},  {0xBB, "EX4"},
    {0xBC, "EX5"},  {0xBD, "EX6"},  {0xBE, "SWDT"}, {0xBF, "EXEN2"}, {0xC0, "IADC"}, {0xC1, "IEX2"},
    {0xC2, "IEX3"}, {0xC3, "IEX4"}, {0xC4, "IEX5"}, {0xC5, "IEX6"},  {0xC6, "TF2"},  {0xC7, "EXF2"},
    {0xC8, "T2I0"}, {0xC9, "T2I1"}, {0xCA, "T2CM"}, {0xCB, "T2R0"},  {0xCC, "T2R1"}, {0xCD, "I2FR"},
    {0xCE, "I3FR"}, {0xCF, "T2PS"}, {0xD8, "MX0"},  {0xD9, "MX1"},   {0xDA, "MX2"},  {0xDB, "ADM"},
    {0xDC, "BSY"},  {0xDE, "CLK"},  {0xDF, "BD"},
};

template <std::size_t N> const char* find(const Name (&table)[N], u8 address) {
    for (const Name& n : table) {
        if (n.address == address) {
            return n.name;
        }
    }
    return nullptr;
}

} // namespace

const char* SfrName(ChipType chip, std::uint8_t address) {
    if (const char* n = find(kCommonSfrs, address)) {
        return n;
    }
    switch (chip) {
    case ChipType::k8051:
        return find(k8051Sfrs, address);
    case ChipType::k8052:
        return find(k8052Sfrs, address);
    default:
        return find(k80535Sfrs, address);
    }
}

const char* SfrBitName(ChipType chip, std::uint8_t bitAddress) {
    // The 80535's IEN0/IEN1 reuse the 8051's IE bit names at A8h; its IEN1 replaces IP's.
    const char* own = nullptr;
    switch (chip) {
    case ChipType::k8051:
        own = find(k8051Bits, bitAddress);
        break;
    case ChipType::k8052:
        own = find(k8052Bits, bitAddress);
        break;
    default:
        own = find(k80535Bits, bitAddress);
        break;
    }
    return own != nullptr ? own : find(kCommonBits, bitAddress);
}

} // namespace zandrel
