/* Prints through its own UART with printf, as a program under the simulator may: the
 * debugger's console shows what it sends. 9600 Bd from timer 1 at 11.0592 MHz. */
#include <8051.h>
#include <stdio.h>

static unsigned int squares[8];

int putchar(int c) {
    while (!TI) {
    }
    TI = 0;
    SBUF = (unsigned char)c;
    return c;
}

static unsigned int square(unsigned char n) {
    return (unsigned int)n * n;
}

void main(void) {
    unsigned char i;
    SCON = 0x50;
    TMOD = 0x20;
    TH1 = 0xFD;
    TR1 = 1;
    TI = 1;
    for (i = 0; i < 8; i++) {
        squares[i] = square(i);
        printf("%u * %u = %u\n", i, i, squares[i]);
    }
    printf("fertig\n");
    while (1) {
    }
}
