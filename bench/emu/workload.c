/* The benchmark's workload: table-driven CRC-32, insertion sort and 32-bit arithmetic, round
 * after round, ending in SJMP $. */
#include <stdint.h>

#define ROUNDS 60
#define LENGTH 256
#define COUNT 64

__xdata uint8_t block[LENGTH];
__xdata uint32_t table[256];
__xdata int16_t numbers[COUNT];
__xdata uint32_t results[ROUNDS];

static uint32_t x = 2463534242ul;

static uint32_t Next(void) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

void main(void) {
    uint16_t i;
    uint8_t k, round;
    uint32_t c;

    for (i = 0; i < 256; i++) {
        c = i;
        for (k = 0; k < 8; k++)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320ul : c >> 1;
        table[i] = c;
    }
    for (round = 0; round < ROUNDS; round++) {
        for (i = 0; i < LENGTH; i++)
            block[i] = (uint8_t)Next();
        c = 0xFFFFFFFFul;
        for (i = 0; i < LENGTH; i++)
            c = table[(uint8_t)(c ^ block[i])] ^ (c >> 8);
        for (k = 0; k < COUNT; k++)
            numbers[k] = (int16_t)Next();
        for (k = 1; k < COUNT; k++) {
            int16_t v = numbers[k];
            uint8_t j = k;
            for (; j > 0 && numbers[j - 1] > v; j--)
                numbers[j] = numbers[j - 1];
            numbers[j] = v;
        }
        results[round] = ~c + (uint32_t)numbers[0] * (uint32_t)numbers[COUNT - 1] / (Next() | 1);
    }
    for (;;) {
    }
}
