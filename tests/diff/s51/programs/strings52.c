/* String and block routines on the upper internal RAM of an 8052 and on external RAM,
 * and a recursive function on a reentrant stack. */
#include <stdint.h>
#include <string.h>

__idata __at(0x90) char upper[48];
__xdata char copy[64];
__xdata int8_t comparisons[4];
__xdata uint8_t lengths[4];
__xdata uint16_t fibonacci[12];

static uint16_t Fib(uint8_t n) __reentrant {
    return n < 2 ? n : Fib(n - 1) + Fib(n - 2);
}

void main(void) {
    uint8_t i;
    for (i = 0; i < sizeof upper - 1; i++)
        upper[i] = 'a' + (i * 7) % 26;
    upper[sizeof upper - 1] = 0;
    memcpy(copy, upper, sizeof upper);
    strcat(copy, "-ende");
    memset(copy + 60, '#', 3);
    copy[63] = 0;
    lengths[0] = (uint8_t)strlen(upper);
    lengths[1] = (uint8_t)strlen(copy);
    lengths[2] = (uint8_t)(strchr(copy, 'z') - copy);
    lengths[3] = (uint8_t)(strrchr(copy, 'a') - copy);
    comparisons[0] = (int8_t)strcmp(copy, upper);
    comparisons[1] = (int8_t)strncmp(copy, upper, 20);
    comparisons[2] = (int8_t)memcmp(copy + 1, upper, 8);
    comparisons[3] = (int8_t)strcmp("abc", "abd");
    for (i = 0; i < 12; i++)
        fibonacci[i] = Fib(i);
    for (;;) {
    }
}
