;==============================================================================
; return_jump: calls whose return addresses no temporary breakpoint may take.
;
; Behind each call lies a 1- or 2-byte instruction followed at once by code
; the program enters: a routine it calls, or a place it jumps to. The
; monitor's 3-byte patch at the return address would cover that code, and the
; program would run into the patch. The debugger gets back from these calls by
; single steps. The last call never returns, so stepping over it takes as many
; steps as the debugger allows.
;==============================================================================

        .module return_jump

        .area   PROGRAM (ABS,CODE)

        .org    0x8000
        ljmp    main

        .org    0x8030
main:
        mov     sp,#0x50
        mov     r6,#0
        mov     r7,#0
first:
        lcall   twice                   ; returns to after1, right before inner
after1:
        sjmp    second
inner:
        inc     r6                      ; called by twice
        ret
twice:
        lcall   inner
        lcall   inner
        ret
second:
        lcall   twice                   ; returns to after2, one byte before tail2
after2:
        inc     r7
tail2:
        djnz    r6,tail2                ; tail2 is a jump target
endless:
        lcall   forever                 ; never returns
back:
        sjmp    main                    ; two bytes before forever
forever:
        sjmp    forever
