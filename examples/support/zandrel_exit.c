#include "zandrel_exit.h"

/* The runner stops at the first instruction, where SDCC has left code in DPL. */
void zandrel_exit(unsigned char code)
{
    (void)code;
    for (;;) {
    }
}
