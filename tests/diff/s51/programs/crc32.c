/* CRC-32 of a pseudo-random block, bit by bit and through a table built at run time. */
#include <stdint.h>

#define LENGTH 384

__xdata uint8_t block[LENGTH];
__xdata uint32_t table[256];
__xdata uint32_t crcBitwise;
__xdata uint32_t crcTable;
__xdata uint16_t seed;

static uint8_t NextByte(void) {
    seed = seed * 25173u + 13849u;
    return (uint8_t)(seed >> 8);
}

void main(void) {
    uint16_t i;
    uint8_t k;
    uint32_t c;

    seed = 0x1234;
    for (i = 0; i < LENGTH; i++)
        block[i] = NextByte();

    c = 0xFFFFFFFFul;
    for (i = 0; i < LENGTH; i++) {
        c ^= block[i];
        for (k = 0; k < 8; k++)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320ul : c >> 1;
    }
    crcBitwise = ~c;

    for (i = 0; i < 256; i++) {
        c = i;
        for (k = 0; k < 8; k++)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320ul : c >> 1;
        table[i] = c;
    }
    c = 0xFFFFFFFFul;
    for (i = 0; i < LENGTH; i++)
        c = table[(uint8_t)(c ^ block[i])] ^ (c >> 8);
    crcTable = ~c;

    for (;;) {
    }
}
