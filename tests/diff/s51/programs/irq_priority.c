/* Timer 0 at low and timer 1 at high priority: the high one nests into the low one's handler,
 * each handler on its own register bank, and the order of entries is logged. */
#include <8051.h>
#include <stdint.h>

__xdata uint8_t log[64];
__xdata volatile uint8_t logged;
__xdata uint8_t nestings;
__xdata volatile uint8_t inLow;

static void Note(uint8_t what) {
    if (logged < sizeof log)
        log[logged++] = what;
}

void Timer0Isr(void) __interrupt(1) __using(1) {
    uint8_t i;
    inLow = 1;
    Note(0x10 | (TL1 >> 4));
    for (i = 0; i < 40; i++) {
        __asm nop __endasm;
    }
    inLow = 0;
}

void Timer1Isr(void) __interrupt(3) __using(2) {
    if (inLow)
        nestings++;
    Note(0x20 | (TL0 >> 4));
}

void main(void) {
    logged = 0;
    nestings = 0;
    inLow = 0;
    TMOD = 0x22;
    TH0 = 0x00;
    TL0 = 0x00;
    TH1 = 0x38;
    TL1 = 0x38;
    PT1 = 1;
    ET0 = 1;
    ET1 = 1;
    EA = 1;
    TR0 = 1;
    TR1 = 1;
    while (logged < 48) {
    }
    EA = 0;
    TR0 = 0;
    TR1 = 0;
    for (;;) {
    }
}
