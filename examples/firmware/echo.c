/*
 * echo: reads a line from the program's own UART and sends it back in capitals; on the
 * simulator, zandrel-run --uart-in FILE is its input.
 */
#include <8051.h>

#include "zandrel_exit.h"

unsigned char received;

static void send(unsigned char c)
{
    SBUF = c;
    while (!TI) {
    }
    TI = 0;
}

void main(void)
{
    SCON = 0x50;                 /* mode 1, receiver on */
    TMOD = (TMOD & 0x0F) | 0x20; /* timer 1: 8-bit auto reload */
    TH1 = 0xFD;                  /* 9600 Bd at 11.0592 MHz */
    TR1 = 1;
    for (;;) {
        unsigned char c;
        while (!RI) {
        }
        RI = 0;
        c = SBUF;
        received++;
        send(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        if (c == '\n') {
            break;
        }
    }
    zandrel_exit(0);
}
