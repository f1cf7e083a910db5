/*
 * selftest: a test program of the kind a compiler's regression suite runs: it computes,
 * checks and prints its verdict through the UART, then ends.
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

static unsigned long fib(unsigned char n)
{
    unsigned long a = 0, b = 1;
    while (n--) {
        unsigned long t = a + b;
        a = b;
        b = t;
    }
    return a;
}

unsigned char failures;

void main(void)
{
    SCON = 0x50;
    TMOD = (TMOD & 0x0F) | 0x20;
    TH1 = 0xFF; /* 57600 Bd with SMOD at 11.0592 MHz: the output costs little time */
    PCON |= 0x80;
    TR1 = 1;
    for (unsigned char round = 0; round < 20; round++) {
        if (fib(40) != 102334155UL) {
            failures++;
        }
    }
    printf("fib: %s\n", failures ? "FAIL" : "PASS");
    zandrel_exit(failures);
}
