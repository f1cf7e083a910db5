/* Small functions back to back, two interrupt routines and a switch that SDCC compiles to a
   jump table: code where the 3 bytes of a breakpoint easily cover what follows. */
#include <8051.h>

volatile unsigned char ticks0;
volatile unsigned char ticks1;
unsigned char state;
unsigned int result;

void timer0_isr(void) __interrupt(1)
{
    ticks0++;
}

void timer1_isr(void) __interrupt(3)
{
    ticks1++;
}

static void nothing(void)
{
}

static unsigned char one(void)
{
    return 1;
}

static unsigned char twice(unsigned char x)
{
    return x + x;
}

static unsigned int step(unsigned char s)
{
    switch (s) {
    case 0:
        return 10;
    case 1:
        return one();
    case 2:
        return twice(s);
    case 3:
        nothing();
        return 7;
    case 4:
        return ticks0;
    case 5:
        return ticks1;
    case 6:
        return 99;
    default:
        return 0;
    }
}

void main(void)
{
    TMOD = 0x11; /* both timers as 16-bit timers */
    ET0 = 1;
    ET1 = 1;
    TR0 = 1;
    TR1 = 1;
    EA = 1;
    for (;;) {
        result += step(state);
        state = (state + 1) & 7;
        nothing();
    }
}
