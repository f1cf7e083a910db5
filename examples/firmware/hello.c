/*
 * hello: prints through the program's own UART, which is free on the simulator, and ends
 * with zandrel_exit. Timer 1 gives 9600 Bd from the board's 11.0592 MHz crystal.
 */
#include <8051.h>
#include <stdio.h>

#include "zandrel_exit.h"

int putchar(int c)
{
    SBUF = (unsigned char)c;
    while (!TI) {
    }
    TI = 0;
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
