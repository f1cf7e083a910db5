/*
 * crc16: a firmware module with its own test, run by zandrel-run in CI.
 *
 * crc16_ccitt() is the code under test; main() checks it against the known CRC of
 * "123456789" and reports the verdict through zandrel_exit. The runner also checks the
 * result variable itself (--expect 'result == 0x29B1').
 */
#include "zandrel_exit.h"

static const char __code check_text[] = "123456789";

unsigned int result;
unsigned char rounds;

unsigned int crc16_ccitt(const char __code* data, unsigned char length)
{
    unsigned int crc = 0xFFFF;
    while (length--) {
        crc ^= (unsigned int)(unsigned char)*data++ << 8;
        for (unsigned char bit = 0; bit < 8; bit++) {
            crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
        }
    }
    return crc;
}

void main(void)
{
    for (rounds = 0; rounds < 3; rounds++) {
        result = crc16_ccitt(check_text, sizeof check_text - 1);
    }
    zandrel_exit(result == 0x29B1 ? 0 : 1);
}
