/*
 * sensor_log: a user program in C for source-level debugging, loaded at 8000h.
 *
 * Takes a "reading" from a window of samples in indirect internal RAM, scales it
 * by a gain from a table in program memory, logs it as a structure in external
 * data RAM and keeps a running total and a float average. A raised alarm bit and
 * the mode follow from the reading and the limit, so changing limit or offset in
 * the debugger changes what the program decides. sum_to() is reentrant and
 * recursive; timer 0 ticks in its interrupt routine, whose vector the monitor
 * forwards from 000Bh to 800Bh. The pointers cover every address space. The
 * program leaves INT0, the UART and timer 1 to the monitor and keeps EA and ES set.
 */
#include <8051.h>

enum mode { MODE_IDLE, MODE_SAMPLE = 2, MODE_ALARM = 5 };

struct sample {
    unsigned char channel;
    int value;
    long stamp;
};

static const unsigned char __code gains[4] = {1, 2, 4, 8};

volatile unsigned int ticks;
__bit alarm;
enum mode mode = MODE_IDLE;
unsigned char limit = 40;
signed char offset = -3;
float average;
unsigned long total;
struct sample last;
__idata unsigned char window[6];
__data unsigned char flags[2];
__data unsigned char *flag_ptr;
__xdata struct sample log[4];
__xdata unsigned char *log_ptr;
__idata unsigned char *win_ptr;
__code unsigned char *gain_ptr;
unsigned char *any_ptr;
unsigned char passes;

void timer0_isr(void) __interrupt(1)
{
    ticks++;
}

unsigned int sum_to(unsigned char n) __reentrant
{
    unsigned char kept[2]; /* on the stack, one pair per call */
    kept[0] = n;
    kept[1] = n + n;
    if (n == 0)
        return 0;
    return kept[0] + sum_to(n - 1);
}

static int scaled(unsigned char raw, unsigned char channel)
{
    int v = raw * gains[channel & 3];
    v += offset;
    return v;
}

static void record(struct sample *s)
{
    unsigned char slot = passes & 3;
    log[slot] = *s;
    log_ptr = (__xdata unsigned char *)&log[slot];
    total += s->value;
}

void main(void)
{
    unsigned char i;
    TMOD = (TMOD & 0xF0) | 0x01; /* timer 0 as 16-bit timer; the high nibble is timer 1's */
    ET0 = 1;
    TR0 = 1;
    EA = 1;
    for (;;) {
        unsigned int depth = sum_to(4);
        for (i = 0; i < 6; i++) {
            window[i] = i * 3 + passes;
        }
        win_ptr = &window[2];
        gain_ptr = &gains[1];
        any_ptr = &window[5];
        flag_ptr = &flags[1];
        flags[1] = passes ^ 0x5A;
        {
            struct sample cur;
            cur.channel = passes & 3;
            cur.value = scaled(window[1], cur.channel);
            cur.stamp = depth + passes;
            last = cur;
            record(&cur);
        }
        average = total / (float)(passes + 1);
        alarm = last.value > limit;
        mode = alarm ? MODE_ALARM : MODE_SAMPLE;
        passes++;
        P1 = passes;
    }
}
