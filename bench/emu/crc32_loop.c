/* The CRC-32 loop of the benchmark: the bitwise CRC-32 (polynomial EDB88320h) of a 512-byte
 * block in external RAM, round after round over a changing block, ending in SJMP $. */
#include <stdint.h>

#define ROUNDS 64
#define LENGTH 512

__xdata uint8_t block[LENGTH];
__xdata uint32_t results[ROUNDS];

void main(void) {
    uint16_t i;
    uint8_t k, round;
    uint32_t c;

    for (i = 0; i < LENGTH; i++)
        block[i] = (uint8_t)(i * 7 + 3);
    for (round = 0; round < ROUNDS; round++) {
        c = 0xFFFFFFFFul;
        for (i = 0; i < LENGTH; i++) {
            c ^= block[i];
            for (k = 0; k < 8; k++)
                c = (c & 1) ? (c >> 1) ^ 0xEDB88320ul : c >> 1;
        }
        results[round] = ~c;
        block[round] ^= (uint8_t)c;
    }
    for (;;)
        ;
}
