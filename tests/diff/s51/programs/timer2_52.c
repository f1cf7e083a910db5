/* 8052 timer 2 in 16-bit auto-reload mode, interrupting the main loop that samples it. */
#include <8052.h>
#include <stdint.h>

__xdata volatile uint8_t ticks;
__xdata uint8_t samples[32];

void Timer2Isr(void) __interrupt(5) {
    TF2 = 0;
    ticks++;
}

void main(void) {
    uint8_t i = 0;
    ticks = 0;
    RCAP2H = 0xFF;
    RCAP2L = 0x00;
    TH2 = 0xFF;
    TL2 = 0x00;
    T2CON = 0x04;
    ET2 = 1;
    EA = 1;
    while (ticks < 24) {
        samples[i++ & 31] = TL2;
    }
    EA = 0;
    ET2 = 0;
    T2CON = 0x00;
    for (;;) {
    }
}
