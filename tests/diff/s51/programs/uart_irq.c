/* UART mode 1 with doubled baud rate (SMOD), sending from the serial interrupt while the main
 * loop counts. */
#include <8051.h>
#include <stdint.h>

__code const char message[] = "Interrupt-gesteuert\r\n";
__xdata volatile uint8_t next;
__xdata volatile uint8_t done;
__xdata uint16_t counter;

void SerialIsr(void) __interrupt(4) {
    if (TI) {
        TI = 0;
        if (message[next]) {
            SBUF = message[next++];
        } else {
            done = 1;
        }
    }
}

void main(void) {
    next = 1;
    done = 0;
    counter = 0;
    PCON |= 0x80;
    SCON = 0x50;
    TMOD = 0x20;
    TH1 = 0xFA;
    TL1 = 0xFA;
    TR1 = 1;
    ES = 1;
    EA = 1;
    SBUF = message[0];
    while (!done)
        counter++;
    EA = 0;
    for (;;) {
    }
}
