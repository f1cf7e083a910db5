/* Timer 0 in modes 0, 2 and 3 and timer 1 in mode 1, polled through their overflow flags. */
#include <8051.h>
#include <stdint.h>

__xdata uint8_t overflows[4];
__xdata uint8_t counts[8];

static void Spin(uint8_t n) {
    while (n--) {
        __asm nop __endasm;
    }
}

void main(void) {
    uint8_t i;

    /* mode 0: 13 bits, TL0 counts to 31 */
    TMOD = 0x00;
    TH0 = 0xFF;
    TL0 = 0x00;
    TR0 = 1;
    for (i = 0; i < 200; i++) {
        if (TF0) {
            TF0 = 0;
            overflows[0]++;
        }
    }
    TR0 = 0;
    counts[0] = TL0;
    counts[1] = TH0;

    /* mode 2: TL0 reloads from TH0 */
    TMOD = 0x02;
    TH0 = 0xC0;
    TL0 = 0xC0;
    TR0 = 1;
    for (i = 0; i < 200; i++) {
        Spin(3);
        if (TF0) {
            TF0 = 0;
            overflows[1]++;
        }
    }
    TR0 = 0;
    counts[2] = TL0;

    /* mode 3: TL0 runs with TR0 and sets TF0, TH0 runs with TR1 and sets TF1 */
    TMOD = 0x03;
    TL0 = 0x80;
    TH0 = 0x40;
    TR0 = 1;
    TR1 = 1;
    for (i = 0; i < 150; i++) {
        if (TF0) {
            TF0 = 0;
            overflows[2]++;
        }
        if (TF1) {
            TF1 = 0;
            overflows[3]++;
        }
    }
    TR0 = 0;
    TR1 = 0;
    counts[3] = TL0;
    counts[4] = TH0;

    /* timer 1 mode 1 */
    TMOD = 0x10;
    TH1 = 0xFF;
    TL1 = 0x00;
    TR1 = 1;
    while (!TF1) {
    }
    TR1 = 0;
    counts[5] = TL1;
    counts[6] = TH1;
    counts[7] = TCON;
    for (;;) {
    }
}
