/*
 * hello: prints through the program's own UART (free on the simulator, shared with the
 * monitor on a board) and ends with zandrel_exit. Timer 1 gives 9600 Bd from the board's
 * 11.0592 MHz crystal.
 */
#include <8051.h>
#include <stdio.h>

#include "zandrel_exit.h"

int putchar(int c)
{
    /* Under the board's monitor the UART interrupt is its own and takes TI: held off while
       the byte goes, so the wait sees it; a Stop from the PC waits that long. */
    __bit serial = ES;
    ES = 0;
    SBUF = (unsigned char)c;
    while (!TI) {
    }
    TI = 0;
    ES = serial;
    return c;
}

unsigned char lines;

void main(void)
{
    SCON = 0x50;                 /* mode 1, receiver on */
    TMOD = (TMOD & 0x0F) | 0x20; /* timer 1: 8-bit auto reload */
    TH1 = 0xFD;                  /* 9600 Bd at 11.0592 MHz */
    TR1 = 1;
    for (lines = 1; lines <= 3; lines++) {
        printf("Zeile %u\n", (unsigned)lines);
    }
    zandrel_exit(0);
}
