/* UART mode 1 at 9600 baud from timer 1, transmitting with TI polled; the number of polls per
 * byte shows the frame timing. */
#include <8051.h>
#include <stdint.h>

__code const char message[] = "Zandrel 9600 Bd\r\n";
__xdata uint8_t polls[sizeof message];

void main(void) {
    uint8_t i;
    SCON = 0x50;
    TMOD = 0x20;
    TH1 = 0xFD;
    TL1 = 0xFD;
    TR1 = 1;
    for (i = 0; message[i]; i++) {
        uint8_t n = 0;
        SBUF = message[i];
        while (!TI)
            n++;
        TI = 0;
        polls[i] = n;
    }
    for (;;) {
    }
}
