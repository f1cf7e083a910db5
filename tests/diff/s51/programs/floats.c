/* Single-precision floating point: the four operations, conversions, square root and sine. */
#include <math.h>
#include <stdint.h>

#define COUNT 12

__xdata float sums[COUNT];
__xdata float products[COUNT];
__xdata float quotients[COUNT];
__xdata float roots[COUNT];
__xdata float sines[COUNT];
__xdata int32_t truncated[COUNT];
__xdata float fromInt[COUNT];
__xdata uint8_t compares[COUNT];

void main(void) {
    uint8_t i;
    float a = 1.5f;
    float b = -0.375f;
    for (i = 0; i < COUNT; i++) {
        sums[i] = a + b;
        products[i] = a * b;
        quotients[i] = a / (b - 0.125f);
        roots[i] = sqrtf(a * a + 2.0f);
        sines[i] = sinf(b);
        truncated[i] = (int32_t)(products[i] * 1000.0f);
        fromInt[i] = (float)(int32_t)(-7919L * (int32_t)i);
        compares[i] = (a > b) | ((a == b) << 1) | ((sums[i] < 0.0f) << 2);
        a = a * 1.75f - 0.5f;
        b = b * -1.25f + 0.0625f;
    }
    for (;;) {
    }
}
