/* 8052 UART mode 1 clocked by timer 2 as baud-rate generator (RCLK = TCLK = 1). */
#include <8052.h>
#include <stdint.h>

__code const char message[] = "T2 19200\r\n";
__xdata uint8_t polls[sizeof message];

void main(void) {
    uint8_t i;
    /* 11.0592 MHz / 32 / (65536 - RCAP2) = 19200 Bd for RCAP2 = FFEEh */
    RCAP2H = 0xFF;
    RCAP2L = 0xEE;
    TH2 = 0xFF;
    TL2 = 0xEE;
    SCON = 0x50;
    T2CON = 0x34;
    for (i = 0; message[i]; i++) {
        uint8_t n = 0;
        SBUF = message[i];
        while (!TI)
            n++;
        TI = 0;
        polls[i] = n;
    }
    T2CON = 0x00;
    for (;;) {
    }
}
