;==============================================================================
; counter: a small user program for the board, loaded at 8000h.
;
; Each pass walks a table in program memory, copies every entry to internal
; RAM from 40h on and adds it up in a subroutine; the sum lands in 30h, the
; number of passes in R3:R2, and P1 shows the low byte of that count.
; Something to step through: a loop, a call and its return, a conditional
; jump, registers and memory that change.
;
; It leaves the monitor what the monitor needs: it touches neither INT0 nor
; the UART nor timer 1, and leaves IE alone; its stack starts at 51h, above
; the RAM it uses, so the monitor's borrowed bytes land in free RAM.
;==============================================================================

        .module counter

        .equ    SUM, 0x30               ; sum of the table
        .equ    COPY, 0x40              ; copy of the table
        .equ    TABLE_LEN, 8

        .area   PROGRAM (ABS,CODE)

        .org    0x8000
        ljmp    main

        .org    0x8030
; main: sets up the stack and counts passes over the table for ever.
main:
        mov     sp,#0x50                ; above the copy at 40h-47h
        mov     r2,#0                   ; passes, low byte
        mov     r3,#0                   ; passes, high byte
pass:
        mov     dptr,#table
        mov     r0,#COPY
        mov     r4,#0                   ; running sum
        mov     r5,#TABLE_LEN
entry:
        clr     a
        movc    a,@a+dptr
        lcall   add_entry
        inc     dptr
        inc     r0
        djnz    r5,entry
        mov     SUM,r4
        inc     r2
        cjne    r2,#0,show
        inc     r3                      ; carry into the high byte
show:
        mov     p1,r2
        sjmp    pass

; add_entry: A = table entry. Stores it at @R0 and adds it to R4.
add_entry:
        mov     @r0,a
        add     a,r4
        mov     r4,a
        ret

table:
        .db     1, 2, 3, 5, 8, 13, 21, 34
