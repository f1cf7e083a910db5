/*
 * table_sum: a user program in C for the board, loaded at 8000h.
 *
 * Adds up a table in program memory in a function, keeps the last eight
 * results in external data RAM and counts the passes, shown on P1. Timer 0
 * ticks in its own interrupt routine, whose vector the monitor forwards from
 * 000Bh to 800Bh. The program leaves INT0, the UART and timer 1 to the monitor
 * and keeps EA and ES set.
 */
#include <8051.h>

static const unsigned char __code table[] = {3, 1, 4, 1, 5, 9, 2, 6};

volatile unsigned char ticks;
unsigned char passes;
__xdata unsigned char history[8];

void timer0_isr(void) __interrupt(1)
{
    ticks++;
}

static unsigned char add_up(const unsigned char __code* p, unsigned char n)
{
    unsigned char sum = 0;
    while (n--) {
        sum += *p++;
    }
    return sum;
}

void main(void)
{
    TMOD = (TMOD & 0xF0) | 0x01; /* timer 0 as 16-bit timer; the high nibble is timer 1's */
    ET0 = 1;
    TR0 = 1;
    EA = 1;
    for (;;) {
        unsigned char sum = add_up(table, sizeof table);
        history[passes & 7] = sum + passes;
        passes++;
        P1 = passes;
    }
}
