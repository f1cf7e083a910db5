/* 8-, 16- and 32-bit integer arithmetic, signed and unsigned, through the compiler's helpers. */
#include <stdint.h>

#define ROUNDS 24

__xdata uint16_t mul16[ROUNDS];
__xdata int16_t div16[ROUNDS];
__xdata int16_t mod16[ROUNDS];
__xdata uint32_t mul32[ROUNDS];
__xdata uint32_t div32[ROUNDS];
__xdata int32_t sdiv32[ROUNDS];
__xdata int32_t smod32[ROUNDS];
__xdata uint32_t shifts[ROUNDS];
__xdata uint8_t div8[ROUNDS];
__xdata uint32_t sum;

static uint32_t x = 123456789ul;

static uint32_t Next(void) {
    /* xorshift32 */
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

void main(void) {
    uint8_t i;
    sum = 0;
    for (i = 0; i < ROUNDS; i++) {
        uint32_t a = Next();
        uint32_t b = Next() | 1u;
        int16_t sa = (int16_t)a;
        int16_t sb = (int16_t)(b >> 20) | 1;
        uint8_t ua = (uint8_t)(a >> 24);
        uint8_t ub = (uint8_t)(b >> 3) | 1u;

        mul16[i] = (uint16_t)a * (uint16_t)b;
        div16[i] = sa / sb;
        mod16[i] = sa % sb;
        mul32[i] = a * b;
        div32[i] = a / (b >> (i & 15));
        sdiv32[i] = (int32_t)a / (int32_t)((b >> 8) | 1u) * ((i & 1) ? -1 : 1);
        smod32[i] = (int32_t)a % (int32_t)(b >> 12 | 1u);
        shifts[i] = (a << (i & 31)) ^ (b >> ((i * 3) & 31)) ^ (uint32_t)((int32_t)a >> (i & 7));
        div8[i] = ua / ub + ua % ub;
        sum += mul32[i] + div32[i] + (uint32_t)sdiv32[i] + (uint32_t)smod32[i];
    }
    for (;;) {
    }
}
