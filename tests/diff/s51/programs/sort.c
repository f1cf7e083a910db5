/* Sorts the same pseudo-random numbers three ways: insertion sort, heap sort, the library's qsort. */
#include <stdint.h>
#include <stdlib.h>

#define COUNT 96

__xdata int16_t original[COUNT];
__xdata int16_t byInsertion[COUNT];
__xdata int16_t byHeap[COUNT];
__xdata int16_t byLibrary[COUNT];
__xdata uint8_t agree;

static uint16_t state = 0xACE1u;

static int16_t NextNumber(void) {
    /* 16-bit Galois LFSR */
    uint16_t lsb = state & 1u;
    state >>= 1;
    if (lsb)
        state ^= 0xB400u;
    return (int16_t)state;
}

static void InsertionSort(__xdata int16_t* a, uint8_t n) {
    uint8_t i, j;
    for (i = 1; i < n; i++) {
        int16_t v = a[i];
        for (j = i; j > 0 && a[j - 1] > v; j--)
            a[j] = a[j - 1];
        a[j] = v;
    }
}

static void SiftDown(__xdata int16_t* a, uint8_t root, uint8_t end) {
    for (;;) {
        uint8_t child = 2 * root + 1;
        int16_t t;
        if (child > end)
            return;
        if (child + 1 <= end && a[child] < a[child + 1])
            child++;
        if (a[root] >= a[child])
            return;
        t = a[root];
        a[root] = a[child];
        a[child] = t;
        root = child;
    }
}

static void HeapSort(__xdata int16_t* a, uint8_t n) {
    uint8_t start, end;
    int16_t t;
    for (start = n / 2; start-- > 0;)
        SiftDown(a, start, n - 1);
    for (end = n - 1; end > 0; end--) {
        t = a[0];
        a[0] = a[end];
        a[end] = t;
        SiftDown(a, 0, end - 1);
    }
}

static int Compare(const void* a, const void* b) {
    int16_t x = *(const __xdata int16_t*)a;
    int16_t y = *(const __xdata int16_t*)b;
    return x < y ? -1 : x > y ? 1 : 0;
}

void main(void) {
    uint8_t i;
    for (i = 0; i < COUNT; i++) {
        original[i] = NextNumber();
        byInsertion[i] = original[i];
        byHeap[i] = original[i];
        byLibrary[i] = original[i];
    }
    InsertionSort(byInsertion, COUNT);
    HeapSort(byHeap, COUNT);
    qsort(byLibrary, COUNT, sizeof(int16_t), Compare);
    agree = 1;
    for (i = 0; i < COUNT; i++)
        if (byInsertion[i] != byHeap[i] || byHeap[i] != byLibrary[i])
            agree = 0;
    for (;;) {
    }
}
