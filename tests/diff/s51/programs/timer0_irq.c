/* Timer 0 in mode 1 interrupting the main loop, which samples the timer while it waits. */
#include <8051.h>
#include <stdint.h>

__xdata volatile uint8_t ticks;
__xdata uint8_t samples[64];
__xdata uint8_t loops;

void Timer0Isr(void) __interrupt(1) {
    TH0 = 0xFE;
    TL0 = 0x0C + TL0;
    ticks++;
}

void main(void) {
    ticks = 0;
    loops = 0;
    TMOD = 0x01;
    TH0 = 0xFE;
    TL0 = 0x0C;
    ET0 = 1;
    EA = 1;
    TR0 = 1;
    while (ticks < 40) {
        samples[loops & 63] = TL0 ^ ticks;
        loops++;
    }
    TR0 = 0;
    EA = 0;
    for (;;) {
    }
}
