/* Formatted output into a buffer with the library's sprintf. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

__xdata char text[256];
__xdata uint8_t length;

void main(void) {
    int n = 0;
    n += sprintf(text + n, "%d|%u|%x|%X|", -12345, 54321u, 0xBEEF, 0xCAFE);
    n += sprintf(text + n, "%ld|%lu|%lx|", -1234567890L, 4000000000ul, 0xDEADBEEFul);
    n += sprintf(text + n, "%5d|%-5d|%05u|%c%c|", 42, 42, 42u, 'O', 'K');
    n += sprintf(text + n, "%s|%8s|%-8s|", "Zeile", "rechts", "links");
    length = (uint8_t)strlen(text);
    for (;;) {
    }
}
