;==============================================================================
; Zandrel board monitor
;
; A resident monitor for 8031/8051, 8032/8052 and 80535 boards. It sits in the
; EPROM at code 0000h-7FFFh and talks to the debugger on the PC over the UART,
; 8 data bits, no parity, 1 stop bit, no handshake lines. The PC sends one
; command byte (81h to A9h, odd) and its argument bytes; the monitor answers
; with a fixed number of bytes. Unasked it only sends 0BBh and the breakpoint
; address plus 3 when the running program reaches a breakpoint.
;
; One source builds every image; config.inc (written by the build) sets the
; crystal, the baud rate and the controller:
;   mon5112  8031/8051, 8032/8052  11.0592 MHz  1200 Bd  timer 1
;   mon5124  8031/8051, 8032/8052  11.0592 MHz  2400 Bd  timer 1
;   mon5148  8031/8051, 8032/8052  11.0592 MHz  4800 Bd  timer 1
;   mon5196  8031/8051, 8032/8052  11.0592 MHz  9600 Bd  timer 1
;   mon5119  8031/8051, 8032/8052  11.0592 MHz  19200 Bd timer 1, SMOD
;   mon5157  8031/8051, 8032/8052  11.0592 MHz  57600 Bd timer 1, SMOD
;   mon5211  8032/8052             11.0592 MHz  115200 Bd timer 2
;   mon535   80535                 12 MHz       9600 Bd  internal baud generator
;
; The board:
;   code 0000h-7FFFh           EPROM, this monitor
;   code + xdata 8000h-FFFFh   one RAM in both spaces: user programs are
;                              written with MOVX and run from it
;   xdata 0000h-7FFFh          data RAM; its top page 7F00h-7FFFh is the
;                              monitor's work area
;
; What a user program must leave to the monitor while it is debugged:
;   - code from 8000h on; the reset entry of the program is 8000h
;   - the interrupt vectors: the monitor keeps 0003h (INT0, single step) and
;     0023h (UART, stop) for itself while it debugs and sends every other
;     vector on to 8000h plus the vector's offset (000Bh to 800Bh, ...);
;     after a start without debugging (89h) INT0 and the UART go on to
;     8003h and 8023h as well
;   - INT0 and its pin P3.2: the single step pulls P3.2 low with INT0
;     level-triggered (IT0 cleared); an instruction that writes P3.2, IT0,
;     EX0 or EA while it is stepped lets the program run on instead of
;     stopping after it, and a program stopped inside an interrupt routine
;     of the top priority cannot be stepped (the step answers the same PC)
;   - the UART while it runs: "Stop" reaches it only while the UART
;     receives at the monitor's rate (SCON mode 1 with REN, and the baud
;     clock: timer 1 on the timer-1 images, timer 2 on mon5211, the
;     generator with SMOD on the 80535), and the UART interrupt, SBUF and
;     the pins P3.0 and P3.1 are the monitor's (a write of SBUF from the PC
;     is dropped, one of P3 keeps P3.0 and P3.1 at 1). A program that sets
;     its own rate, or stops the clock, still stops at breakpoints and steps: the
;     monitor keeps the program's SCON, TMOD, TH1, TL1, TCON and PCON (and
;     T2CON on the 8032/8052, with RCAP2L, RCAP2H, TL2 and TH2 on mon5211,
;     ADCON on the 80535) in the work area, shows and changes those copies, sets
;     its own whenever it takes over and loads the copies back when the
;     program runs. Timers 0 and 1 (and timer 2 of the 8052) stand while the
;     monitor runs; RI and TI, IDL and PD are not the program's to set
;   - EA and ES set: the program runs with both on, and only then can the PC
;     stop it. The program runs with its own priorities (IP, or IP0 and IP1
;     on the 80535), so "Stop" reaches it only outside interrupt routines of
;     the UART's level or above; a program that raises another interrupt
;     above the UART cannot be stopped while that routine runs, nor ever if
;     it never leaves it (breakpoints still work there). A step inside an
;     interrupt routine at INT0's level or above raises INT0 to the top level
;     for the one instruction, so an instruction stepped there that reads IP
;     (IP0, IP1) sees INT0's bit set
;   - internal RAM: up to 8 bytes above the program's SP are borrowed while
;     the monitor runs (the interrupt or call that entered it, four saved
;     registers, one call); SP must lie between 07h and the top of internal
;     RAM minus 8
;   - xdata 7F00h-7FFFh: the work area; the monitor refuses downloads and
;     writes into it
;
; Everything else of the program's state survives every stop, step and
; continue: A, B, PSW, SP, DPTR, all four register banks (bank 0, which the
; monitor works in, is kept in the work area), the stack up to SP, IE (with
; EA and ES on), IP, the copies above, and every other SFR, which the monitor
; does not touch.
;==============================================================================

        .module monitor

        .include "config.inc"           ; XTAL, BAUD, CHIP_80535, TIMER2

;------------------------------------------------------------------------------
; Configuration
;------------------------------------------------------------------------------

        .if     CHIP_80535
; Baud-rate generator on: 4800 Bd at 12 MHz, doubled by SMOD.
        .if     (XTAL - 12000000) | (BAUD - 9600)
        .error  1                       ; the generator gives 9600 Bd at 12 MHz only
        .endif
        .else
        .if     TIMER2
; Timer 2 as the baud clock (RCLK, TCLK): baud = XTAL / (32 * (65536 - RCAP2)).
        .equ    T2_RELOAD, 65536 - XTAL / (32 * BAUD)
        .if     XTAL - (32 * BAUD * (65536 - T2_RELOAD))
        .error  1                       ; the crystal does not divide to the baud rate
        .endif
        .equ    T2CON_BAUD, 0x34        ; RCLK, TCLK, TR2
        .else
; Timer 1 in mode 2: baud = XTAL / (12 * 32 * (256 - TH1)), or twice that
; with SMOD where the slower divider does not give the rate exactly (19200 Bd
; at 11.0592 MHz needs a reload of 1.5 without it).
        .if     XTAL - (384 * BAUD * (XTAL / (384 * BAUD)))
        .equ    T1_SMOD, 1
        .equ    T1_RELOAD, 256 - XTAL / (192 * BAUD)
        .if     XTAL - (192 * BAUD * (256 - T1_RELOAD))
        .error  1                       ; the crystal does not divide to the baud rate
        .endif
        .else
        .equ    T1_SMOD, 0
        .equ    T1_RELOAD, 256 - XTAL / (384 * BAUD)
        .endif
        .endif
        .endif

; The monitor's own settings of the SFRs it shares with the program, which are
; also what the program finds after a reset and a restart (8Bh): the UART in
; mode 1 and its baud clock running. Timers that are no baud clock stand while
; the monitor runs.
        .equ    SCON_MON, SCON_MODE1
        .if     CHIP_80535
        .equ    TMOD_MON, 0x00
        .equ    TH1_MON, 0x00
        .equ    TCON_MON, 0x00
        .equ    PCON_MON, 0x80          ; SMOD: 9600 Bd instead of 4800
        .else
        .if     TIMER2
        .equ    TMOD_MON, 0x00
        .equ    TH1_MON, 0x00
        .equ    TCON_MON, 0x00
        .equ    PCON_MON, 0x00
        .equ    T2CON_MON, T2CON_BAUD
        .else
        .equ    TMOD_MON, 0x20          ; timer 1 mode 2, auto-reload
        .equ    TH1_MON, T1_RELOAD
        .equ    TCON_MON, 0x40          ; TR1
        .equ    PCON_MON, T1_SMOD * 0x80
        .equ    T2CON_MON, 0x00
        .endif
        .endif

; TI and RI of SCON, IDL and PD of PCON are never taken from a copy: the UART's
; flags belong to the monitor while it debugs, and idle or power-down set from
; the SFR window would stop it.
        .equ    SCON_KEPT, 0xFC
        .equ    PCON_KEPT, 0xFC

; Time for one bit at the monitor's rate in turns of a four-cycle loop.
        .equ    BIT_TURNS, (XTAL / (12 * BAUD) + 3) / 4 + 1

; How long the monitor waits for the next byte of a command before it drops
; the command, and the turns of 256 four-cycle loops that take that long.
        .equ    ARG_TIMEOUT_MS, 100
        .equ    ARG_TIMEOUT_OUTER, ((XTAL / 12000) * ARG_TIMEOUT_MS + 1023) / 1024

        .equ    USER_BASE, 0x8000       ; user programs and their vectors
        .equ    CODE_RAM, 0x8000        ; the code RAM: 8000h-FFFFh
        .equ    CODE_RAM_PAGES, 128
        .equ    STACK_MIN, 0x07         ; the reset SP; the lowest the monitor stacks on

; SCON: mode 1 (8 bit, variable baud), SM2 so that a frame without a valid
; stop bit (a PC at another baud rate) sets no RI, receiver on.
        .equ    SCON_MODE1, 0x70

; Command bytes from the PC and the bytes the monitor answers with.
        .equ    CMD_STOP, 0x8D
        .equ    REPORT_BREAK, 0xBB
        .equ    ACK, 0x55               ; "U"
        .equ    ACK_PROBE, 0x4B         ; "K"
        .equ    ACK_RECORD, 0x31        ; "1"
        .equ    NAK, 0x30               ; "0": record or write refused
        .equ    OP_LCALL, 0x12

; Work area in xdata. The first 14 bytes are the register set in the order
; the PC exchanges it (A, B, SP, DPH, DPL, PSW, R0-R7 of bank 0).
        .equ    WORK, 0x7F00
        .equ    WORK_PAGE, 0x7F
        .equ    SAVE_A, WORK + 0x00
        .equ    SAVE_B, WORK + 0x01
        .equ    SAVE_SP, WORK + 0x02
        .equ    SAVE_DPH, WORK + 0x03
        .equ    SAVE_DPL, WORK + 0x04
        .equ    SAVE_PSW, WORK + 0x05
        .equ    SAVE_R0, WORK + 0x06    ; to SAVE_R0 + 7: bank 0
        .equ    SAVE_IE, WORK + 0x0E
        .equ    SAVE_PCL, WORK + 0x0F   ; where the program goes on
        .equ    SAVE_PCH, WORK + 0x10
        .equ    MODE, WORK + 0x11       ; MODE_DEBUG or MODE_FREE
        .equ    PHASE, WORK + 0x12      ; state of the single step
        .equ    REG_HEAD, WORK + 0x18   ; to + 5: A to PSW of a register write
        .equ    REG_BUFFER, WORK + 0x1E ; to + 7: R0-R7 of a register write
; The program's values of the SFRs that the monitor's UART and its baud clock
; need: the monitor sets its own whenever it takes over and loads these back
; when the program runs; 97h and 9Bh show and change these.
        .equ    USER_SCON, WORK + 0x26
        .equ    USER_TMOD, WORK + 0x27
        .equ    USER_TH1, WORK + 0x28
        .equ    USER_TL1, WORK + 0x29
        .equ    USER_TCON, WORK + 0x2A
        .equ    USER_PCON, WORK + 0x2B
        .equ    USER_T2CON, WORK + 0x2C ; 8032/8052: RCLK and TCLK would take the UART
        .equ    USER_RCAP2L, WORK + 0x2D
        .equ    USER_RCAP2H, WORK + 0x2E
        .equ    USER_TL2, WORK + 0x2F
        .equ    USER_TH2, WORK + 0x30
        .equ    USER_ADCON, WORK + 0x31 ; 80535: BD is the baud-rate generator
; The program's interrupt priorities: IP, or IP0 and IP1 on the 80535. They
; are the program's own while it runs; only a step raises INT0 above them.
        .equ    USER_IP, WORK + 0x32
        .equ    USER_IP1, WORK + 0x33

        .equ    MODE_FREE, 0            ; started by 89h: INT0 and UART vectors go to the program
        .equ    MODE_DEBUG, 1

        .equ    PHASE_IDLE, 0
        .equ    PHASE_ARMED, 1          ; INT0 asserted inside the monitor
        .equ    PHASE_STEPPING, 2       ; one user instruction under way

; SFRs and bits beyond the 8051 set the assembler knows.
        .equ    IP0, 0xA9               ; 80535 priority, low bits
        .equ    IP1, 0xB9               ; 80535 priority, high bits
        .equ    ADCON, 0xD8
        .equ    BD, 0xDF                ; ADCON.7: 80535 baud-rate generator
        .equ    T2CON, 0xC8
        .equ    T2MOD, 0xC9
        .equ    RCAP2L, 0xCA
        .equ    RCAP2H, 0xCB
        .equ    TL2, 0xCC
        .equ    TH2, 0xCD
        .equ    IEN1, 0xB8
        .equ    IRCON, 0xC0
        .equ    CCEN, 0xC1
        .equ    CCL1, 0xC2
        .equ    CCH1, 0xC3
        .equ    CCL2, 0xC4
        .equ    CCH2, 0xC5
        .equ    CCL3, 0xC6
        .equ    CCH3, 0xC7
        .equ    P4, 0xE8
        .equ    P5, 0xF8

        .equ    IE_EX0, 0x01
        .equ    IE_ES, 0x10
        .equ    IE_EA, 0x80
        .equ    PRIO_STEP, 0x01         ; priority bit of INT0 (on the 80535 in IP0 and IP1)

;------------------------------------------------------------------------------
; Macros
;------------------------------------------------------------------------------

; BANK0_TO_WORK: copies R0-R7 of bank 0, by their direct addresses, to
; SAVE_R0. Uses A, DPTR.
        .macro  BANK0_TO_WORK
        mov     dptr,#SAVE_R0
        mov     a,0x00
        movx    @dptr,a
        inc     dptr
        mov     a,0x01
        movx    @dptr,a
        inc     dptr
        mov     a,0x02
        movx    @dptr,a
        inc     dptr
        mov     a,0x03
        movx    @dptr,a
        inc     dptr
        mov     a,0x04
        movx    @dptr,a
        inc     dptr
        mov     a,0x05
        movx    @dptr,a
        inc     dptr
        mov     a,0x06
        movx    @dptr,a
        inc     dptr
        mov     a,0x07
        movx    @dptr,a
        .endm

; WORK_TO_BANK0: copies SAVE_R0 back to R0-R7 of bank 0, by their direct
; addresses. Uses A, DPTR.
        .macro  WORK_TO_BANK0
        mov     dptr,#SAVE_R0
        movx    a,@dptr
        mov     0x00,a
        inc     dptr
        movx    a,@dptr
        mov     0x01,a
        inc     dptr
        movx    a,@dptr
        mov     0x02,a
        inc     dptr
        movx    a,@dptr
        mov     0x03,a
        inc     dptr
        movx    a,@dptr
        mov     0x04,a
        inc     dptr
        movx    a,@dptr
        mov     0x05,a
        inc     dptr
        movx    a,@dptr
        mov     0x06,a
        inc     dptr
        movx    a,@dptr
        mov     0x07,a
        .endm

; SFRS_TO_RESET: puts the interrupt, timer 0, timer 2 and port SFRs (on the
; 80535 also its capture/compare unit) to their reset values; the UART and
; its baud clock (timer 2 on a TIMER2 image) are left to the caller.
        .macro  SFRS_TO_RESET
        .if     CHIP_80535
        mov     IEN1,#0
        mov     IP0,#0
        mov     IP1,#0
        mov     IRCON,#0
        mov     CCEN,#0
        mov     CCL1,#0
        mov     CCH1,#0
        mov     CCL2,#0
        mov     CCH2,#0
        mov     CCL3,#0
        mov     CCH3,#0
        mov     P4,#0xFF
        mov     P5,#0xFF
        .else
        mov     ip,#0
        mov     T2MOD,#0
        .endif
        .if     TIMER2 - 1
        mov     T2CON,#0
        mov     RCAP2L,#0
        mov     RCAP2H,#0
        mov     TL2,#0
        mov     TH2,#0
        .endif
        mov     tl0,#0
        mov     th0,#0
        mov     p0,#0xFF
        mov     p1,#0xFF
        mov     p2,#0xFF
        mov     p3,#0xFF
        .endm

; TO_COPY, FROM_COPY: one SFR to its copy in the work area and back. Use A,
; DPTR.
        .macro  TO_COPY, reg, copy
        mov     a,reg
        mov     dptr,#copy
        movx    @dptr,a
        .endm

        .macro  FROM_COPY, copy, reg
        mov     dptr,#copy
        movx    a,@dptr
        mov     reg,a
        .endm

; COPIES_TO_SFRS: the program's copies into the SFRs, all but TCON and T2CON,
; which hold the timers' run bits and come last. The timers stand meanwhile,
; so that no reload or count is half written. RI stays as it is (ANL, then
; ORL: a command byte that came meanwhile is not lost), TI is cleared: the
; program starts with the transmitter quiet. Uses A, DPTR.
        .macro  COPIES_TO_SFRS
        mov     tcon,#0
        .if     CHIP_80535 - 1
        mov     T2CON,#0
        .endif
        FROM_COPY USER_TMOD, tmod
        FROM_COPY USER_TH1, th1
        FROM_COPY USER_TL1, tl1
        FROM_COPY USER_PCON, pcon
        .if     TIMER2
        FROM_COPY USER_RCAP2L, RCAP2L
        FROM_COPY USER_RCAP2H, RCAP2H
        FROM_COPY USER_TL2, TL2
        FROM_COPY USER_TH2, TH2
        .endif
        .if     CHIP_80535
        FROM_COPY USER_ADCON, ADCON
        .endif
        mov     dptr,#USER_SCON
        movx    a,@dptr
        orl     a,#0x01
        anl     scon,a
        anl     a,#SCON_KEPT
        orl     scon,a
        .endm

; PUSH_FRAME, POP_FRAME: the entry frame, PSW, ACC, DPL and DPH in this
; order on top of the return address: what save_context reads and what
; resume builds from the work area.
        .macro  PUSH_FRAME
        push    psw
        push    acc
        push    dpl
        push    dph
        .endm

        .macro  POP_FRAME
        pop     dph
        pop     dpl
        pop     acc
        pop     psw
        .endm

; STACK_ABOVE_PROGRAM: puts SP at the program's SP, so that the monitor's
; calls borrow the bytes above it; never below 07h, where a silly SP would
; put the stack on bank 0. Uses A, DPTR.
        .macro  STACK_ABOVE_PROGRAM, ?cmp, ?set
        mov     dptr,#SAVE_SP
        movx    a,@dptr
        cjne    a,#STACK_MIN,cmp        ; C = 1 when SP < 07h
cmp:
        jnc     set
        mov     a,#STACK_MIN
set:
        mov     sp,a
        .endm

;------------------------------------------------------------------------------
; Interrupt vectors
;------------------------------------------------------------------------------

        .area   MONITOR (ABS,CODE)

        .org    0x0000
        ljmp    init

        .org    0x0003                  ; INT0: single step
        ljmp    int0_entry

        .org    0x000B                  ; timer 0
        ljmp    USER_BASE + 0x0B

        .org    0x0013                  ; INT1
        ljmp    USER_BASE + 0x13

        .org    0x001B                  ; timer 1
        ljmp    USER_BASE + 0x1B

        .org    0x0023                  ; UART: stop
        ljmp    serial_entry

        .org    0x002B                  ; timer 2
        ljmp    USER_BASE + 0x2B

        .org    0x0043                  ; 80535: A/D converter
        ljmp    USER_BASE + 0x43

        .org    0x004B                  ; 80535: INT2
        ljmp    USER_BASE + 0x4B

        .org    0x0053                  ; 80535: INT3
        ljmp    USER_BASE + 0x53

        .org    0x005B                  ; 80535: INT4
        ljmp    USER_BASE + 0x5B

        .org    0x0063                  ; 80535: INT5
        ljmp    USER_BASE + 0x63

        .org    0x006B                  ; 80535: INT6
        ljmp    USER_BASE + 0x6B

        .org    0x0080

;******************************************************************************
;*  Reset                                                                     *
;******************************************************************************

; init: sets up the UART and the work area, then waits for commands.
init:
        mov     ie,#0
        mov     sp,#STACK_MIN
        mov     psw,#0
        lcall   uart_own
        lcall   regs_reset              ; the program starts from the reset state
        lcall   copies_reset
        lcall   bank0_save              ; bank 0 keeps what the RAM holds
        mov     dptr,#MODE
        mov     a,#MODE_DEBUG
        movx    @dptr,a
        mov     dptr,#PHASE
        mov     a,#PHASE_IDLE
        movx    @dptr,a
        ljmp    cmd_loop

; regs_reset: puts the program's A, B, SP, DPTR, PSW, IE and PC in the work
; area to their reset values (SP 07h, PC 8000h). Uses A, DPTR.
regs_reset:
        mov     dptr,#SAVE_A
        clr     a
        movx    @dptr,a                 ; A
        inc     dptr
        movx    @dptr,a                 ; B
        inc     dptr
        mov     a,#STACK_MIN
        movx    @dptr,a                 ; SP
        inc     dptr
        clr     a
        movx    @dptr,a                 ; DPH
        inc     dptr
        movx    @dptr,a                 ; DPL
        inc     dptr
        movx    @dptr,a                 ; PSW
        mov     dptr,#SAVE_IE
        movx    @dptr,a
        mov     dptr,#SAVE_PCL
        mov     a,#<USER_BASE
        movx    @dptr,a
        mov     dptr,#SAVE_PCH
        mov     a,#>USER_BASE
        movx    @dptr,a
        ret

; uart_own: the monitor's own settings of the UART and its baud clock; every
; timer that is no baud clock stands. The run bit is set last, once the clock
; is set up. Sets TI (transmitter free) and keeps RI (a command byte may
; wait); ANL, then ORL, so that RI is never lost.
uart_own:
        mov     tcon,#0
        .if     CHIP_80535
        mov     tmod,#TMOD_MON
        mov     pcon,#PCON_MON
        orl     ADCON,#0x80             ; BD: the internal generator
        .else
        mov     T2CON,#0
        mov     tmod,#TMOD_MON
        mov     pcon,#PCON_MON
        .if     TIMER2
        mov     RCAP2H,#>T2_RELOAD
        mov     RCAP2L,#<T2_RELOAD
        mov     TH2,#>T2_RELOAD
        mov     TL2,#<T2_RELOAD
        mov     T2CON,#T2CON_MON
        .else
        mov     th1,#TH1_MON
        mov     tl1,#TH1_MON
        mov     tcon,#TCON_MON
        .endif
        .endif
        anl     scon,#(SCON_MON | 0x03)
        orl     scon,#(SCON_MON | 0x02)
        ret

; copies_take: the monitor takes over from the program: the program's values
; of the SFRs that the UART needs go to their copies, then the monitor's own
; settings into the SFRs, before it sends a byte. A timer is stopped before
; it is read, so that its count is whole; its run bit is kept from before
; the stop and its flags from after. Uses A, DPTR.
copies_take:
        mov     a,scon
        anl     a,#SCON_KEPT
        mov     dptr,#USER_SCON
        movx    @dptr,a
        mov     a,tcon
        anl     tcon,#0xAF              ; TR1, TR0
        anl     a,#0x50
        orl     a,tcon
        mov     dptr,#USER_TCON
        movx    @dptr,a
        TO_COPY tmod, USER_TMOD
        .if     CHIP_80535
        TO_COPY IP0, USER_IP
        TO_COPY IP1, USER_IP1
        .else
        TO_COPY ip, USER_IP
        .endif
        TO_COPY th1, USER_TH1
        TO_COPY tl1, USER_TL1
        mov     a,pcon
        anl     a,#PCON_KEPT
        mov     dptr,#USER_PCON
        movx    @dptr,a
        .if     CHIP_80535
        TO_COPY ADCON, USER_ADCON
        .else
        mov     a,T2CON
        anl     T2CON,#0xFB             ; TR2
        anl     a,#0x04
        orl     a,T2CON
        mov     dptr,#USER_T2CON
        movx    @dptr,a
        .if     TIMER2
        TO_COPY RCAP2L, USER_RCAP2L
        TO_COPY RCAP2H, USER_RCAP2H
        TO_COPY TL2, USER_TL2
        TO_COPY TH2, USER_TH2
        .endif
        .endif
        ljmp    uart_own

; copies_reset: the program's copies as a reset leaves them for the program:
; the monitor's own settings, the flags clear. Uses A, DPTR.
copies_reset:
        mov     dptr,#USER_IP
        clr     a
        movx    @dptr,a
        inc     dptr
        movx    @dptr,a                 ; USER_IP1
        mov     dptr,#USER_SCON
        mov     a,#SCON_MON
        movx    @dptr,a
        mov     dptr,#USER_TMOD
        mov     a,#TMOD_MON
        movx    @dptr,a
        mov     dptr,#USER_TH1
        mov     a,#TH1_MON
        movx    @dptr,a
        mov     dptr,#USER_TL1
        movx    @dptr,a
        mov     dptr,#USER_TCON
        mov     a,#TCON_MON
        movx    @dptr,a
        mov     dptr,#USER_PCON
        mov     a,#PCON_MON
        movx    @dptr,a
        .if     CHIP_80535
        mov     dptr,#USER_ADCON
        mov     a,#0x80
        movx    @dptr,a
        .else
        mov     dptr,#USER_T2CON
        mov     a,#T2CON_MON
        movx    @dptr,a
        .if     TIMER2
        mov     dptr,#USER_RCAP2L
        mov     a,#<T2_RELOAD
        movx    @dptr,a
        mov     dptr,#USER_RCAP2H
        mov     a,#>T2_RELOAD
        movx    @dptr,a
        mov     dptr,#USER_TL2
        mov     a,#<T2_RELOAD
        movx    @dptr,a
        mov     dptr,#USER_TH2
        mov     a,#>T2_RELOAD
        movx    @dptr,a
        .endif
        .endif
        ret

; prio_set: the program's priorities into IP (IP0 and IP1 on the 80535),
; unless a step is under way: cmd_step has set them for it. Uses A, DPTR.
prio_set:
        mov     dptr,#PHASE
        movx    a,@dptr
        cjne    a,#PHASE_STEPPING,ps_set
        ret
ps_set:
        mov     dptr,#USER_IP
        movx    a,@dptr
        .if     CHIP_80535
        mov     IP0,a
        inc     dptr
        movx    a,@dptr
        mov     IP1,a
        .else
        mov     ip,a
        .endif
        ret

;******************************************************************************
;*  Command loop                                                              *
;******************************************************************************

; cmd_loop: the monitor's idle state. Every command starts here with bank 0
; and the stack right above the program's SP; handlers are jumped to and
; jump back, so between commands nothing of the monitor is on the stack.
cmd_loop:
        mov     psw,#0
        STACK_ABOVE_PROGRAM
        lcall   getc                    ; a command byte may come at any time
        clr     c
        subb    a,#0x81
        jc      cmd_ignore              ; below 81h: not a command
        cjne    a,#(0xA9 - 0x81 + 1),cl_max
cl_max:
        jnc     cmd_ignore              ; above A9h
        jb      acc.0,cmd_ignore        ; even bytes are no commands
        mov     r7,a                    ; 2 * n
        rr      a                       ; n
        add     a,r7                    ; 3 * n: one LJMP per command
        mov     dptr,#cmd_table
        jmp     @a+dptr

cmd_ignore:
        ljmp    cmd_loop

cmd_table:
        ljmp    cmd_probe               ; 81h
        ljmp    cmd_ram_test            ; 83h
        ljmp    cmd_ram_size            ; 85h
        ljmp    cmd_download            ; 87h
        ljmp    cmd_start_plain         ; 89h
        ljmp    cmd_restart             ; 8Bh
        ljmp    cmd_stop_idle           ; 8Dh
        ljmp    cmd_continue            ; 8Fh
        ljmp    cmd_step                ; 91h
        ljmp    cmd_set_break           ; 93h
        ljmp    cmd_clear_break         ; 95h
        ljmp    cmd_sfr_block           ; 97h
        ljmp    cmd_ignore              ; 99h
        ljmp    cmd_sfr_write           ; 9Bh
        ljmp    cmd_reg_read            ; 9Dh
        ljmp    cmd_reg_write           ; 9Fh
        ljmp    cmd_xdata_read          ; A1h
        ljmp    cmd_xdata_write         ; A3h
        ljmp    cmd_idata_read          ; A5h
        ljmp    cmd_idata_write         ; A7h
        ljmp    cmd_code_read           ; A9h

;******************************************************************************
;*  Probe and hardware tests                                                  *
;******************************************************************************

; 81h: probe. Answers "K".
cmd_probe:
        mov     a,#ACK_PROBE
        lcall   putc
        ljmp    cmd_loop

; 83h: RAM test of 8000h-FFFFh, destructive, as the march
;   up-or-down (w0); up (r0, w1); down (r1, w0, r0)
; which finds stuck bits, cells that do not change and addresses that reach
; another cell (a missing or mirrored RAM). Answers "U", "U" or the first
; faulty address, high byte first. The inner loops cost 6, 11 and 14 machine
; cycles a byte, 1.02 million cycles for 32 KB: 1.1 s at 11.0592 MHz, well
; inside the 3 s the PC waits.
cmd_ram_test:
        mov     dptr,#CODE_RAM
        mov     r7,#CODE_RAM_PAGES
        mov     r6,#0                   ; 256 bytes a page
        clr     a
rt_w0:
        movx    @dptr,a
        inc     dptr
        djnz    r6,rt_w0
        djnz    r7,rt_w0

        mov     dptr,#CODE_RAM
        mov     r7,#CODE_RAM_PAGES
rt_up:
        movx    a,@dptr
        jnz     rt_fail
        mov     a,#0xFF
        movx    @dptr,a
        inc     dptr
        djnz    r6,rt_up
        djnz    r7,rt_up

        mov     dptr,#0xFFFF
        mov     r7,#CODE_RAM_PAGES
rt_down:
        movx    a,@dptr
        cpl     a                       ; 0FFh expected, so A must now be 0
        jnz     rt_fail
        movx    @dptr,a
        movx    a,@dptr
        jnz     rt_fail
        dec     dpl                     ; DPL runs FFh..00h once per page
        djnz    r6,rt_down
        dec     dph
        djnz    r7,rt_down

        mov     a,#ACK
        lcall   putc
        mov     a,#ACK
        lcall   putc
        ljmp    cmd_loop

rt_fail:
        mov     a,dph
        lcall   putc
        mov     a,dpl
        lcall   putc
        ljmp    cmd_loop

; 85h: RAM size. Answers the high byte of the first page from 8000h on that
; fails, 00h when all 128 pages work. A page fails when one of its bytes does
; not hold 55h and AAh, or when its tag (the page number, written to its first
; byte) overwrites the tag of an earlier page: a mirrored RAM. About 0.7
; million cycles, destructive.
cmd_ram_size:
        mov     r5,#>CODE_RAM           ; R5 = page under test
rs_page:
        mov     dph,r5
        mov     dpl,#0
        mov     r6,#0
rs_byte:
        mov     a,#0x55
        movx    @dptr,a
        movx    a,@dptr
        cjne    a,#0x55,rs_answer
        mov     a,#0xAA
        movx    @dptr,a
        movx    a,@dptr
        cjne    a,#0xAA,rs_answer
        inc     dptr
        djnz    r6,rs_byte

        mov     dph,r5                  ; tag this page
        mov     dpl,#0
        mov     a,r5
        movx    @dptr,a
        mov     r4,#>CODE_RAM           ; and see every tag up to it
rs_tag:
        mov     dph,r4
        movx    a,@dptr
        xrl     a,r4
        jnz     rs_answer
        mov     a,r4
        xrl     a,r5
        jz      rs_next
        inc     r4
        sjmp    rs_tag
rs_next:
        inc     r5
        cjne    r5,#0,rs_page           ; after page FFh R5 is 00h: all good
rs_answer:
        mov     a,r5
        lcall   putc
        ljmp    cmd_loop

;******************************************************************************
;*  Download                                                                  *
;******************************************************************************

; 87h count, address high, address low, count data bytes, checksum.
; Stores the data as it comes and answers "1" when count, address, the data
; and the checksum add up to 0 (the record type 00h adds nothing), "0" for a
; bad checksum or a record that reaches into the work area (not stored there).
cmd_download:
        lcall   getc_arg
        mov     r7,a                    ; R7 = bytes to come
        mov     r6,a                    ; R6 = running sum
        lcall   getc_arg
        mov     dph,a
        add     a,r6
        mov     r6,a
        lcall   getc_arg
        mov     dpl,a
        add     a,r6
        mov     r6,a
        mov     r5,#0                   ; R5 = 1: the record touches the work area
        mov     a,r7
        jz      dl_sum
dl_byte:
        lcall   getc_arg
        mov     r4,a
        add     a,r6
        mov     r6,a
        mov     a,dph
        cjne    a,#WORK_PAGE,dl_store
        mov     r5,#1
        sjmp    dl_next
dl_store:
        mov     a,r4
        movx    @dptr,a
dl_next:
        inc     dptr
        djnz    r7,dl_byte
dl_sum:
        lcall   getc_arg                ; checksum
        add     a,r6
        jnz     dl_bad
        mov     a,r5
        jnz     dl_bad
        mov     a,#ACK_RECORD
        lcall   putc
        ljmp    cmd_loop
dl_bad:
        mov     a,#NAK
        lcall   putc
        ljmp    cmd_loop

;******************************************************************************
;*  Execution control                                                         *
;******************************************************************************

; 89h: start without debugging. Answers "U", puts every SFR back to its reset
; value (the UART too: the board is deaf until the next reset), leaves every
; interrupt level and jumps to 8000h. Bank 0 gets the program's values back.
cmd_start_plain:
        mov     a,#ACK
        lcall   putc
        lcall   flush_tx                ; the "U" must be out before the UART stops
        lcall   leave_levels
        mov     dptr,#MODE              ; INT0 and UART vectors now belong to the program
        mov     a,#MODE_FREE
        movx    @dptr,a
        lcall   bank0_restore
        mov     ie,#0
        SFRS_TO_RESET
        .if     CHIP_80535
        mov     ADCON,#0
        .endif
        .if     TIMER2
        mov     T2CON,#0
        mov     RCAP2L,#0
        mov     RCAP2H,#0
        mov     TL2,#0
        mov     TH2,#0
        .endif
        mov     scon,#0
        mov     pcon,#0
        mov     tcon,#0
        mov     tmod,#0
        mov     tl1,#0
        mov     th1,#0
        mov     b,#0
        mov     dptr,#0
        mov     sp,#STACK_MIN
        clr     a
        mov     psw,#0
        ljmp    USER_BASE

; 8Bh: restart under the monitor. The program's registers and the SFRs it
; owns go back to their reset values, its copies of the UART's SFRs to the
; monitor's settings (the UART and its baud clock run on), every interrupt
; level is left, then "U" and the program runs from 8000h.
cmd_restart:
        lcall   leave_levels
        lcall   regs_reset
        SFRS_TO_RESET
        lcall   copies_reset
        mov     a,#ACK
        lcall   putc
        ljmp    resume

; 8Dh while the program is stopped: answers where it would go on.
cmd_stop_idle:
        lcall   send_pc
        ljmp    cmd_loop

; 8Fh PC low, PC high: continue there. Answers "U".
cmd_continue:
        lcall   get_pc
        mov     a,#ACK
        lcall   putc
        ljmp    resume

; 91h PC low, PC high: one instruction there; answers the next PC.
; The INT0 trick: with P3.2 low, INT0 level-triggered at the top priority
; comes back after one instruction, since the 8051 always executes one
; instruction after a RETI before it takes the next interrupt. To hand over
; with a RETI of its own, the monitor first takes INT0 itself (the armed
; phase); the return from that interrupt runs the user instruction.
cmd_step:
        lcall   get_pc
        mov     dptr,#PHASE
        mov     a,#PHASE_ARMED
        movx    @dptr,a
        lcall   prio_set                ; the program's own priorities first
        clr     it0                     ; level-triggered
        clr     p3.2                    ; assert INT0
        mov     ie,#(IE_EA | IE_EX0)    ; taken after the next instruction
        nop
        nop
        nop
        nop
; Still here: the program was stopped inside an interrupt routine at INT0's
; level or above. Once more with INT0 at the top level.
        mov     ie,#0
        .if     CHIP_80535
        orl     IP0,#PRIO_STEP
        orl     IP1,#PRIO_STEP
        .else
        orl     ip,#PRIO_STEP
        .endif
        mov     ie,#(IE_EA | IE_EX0)
        nop
        nop
        nop
        nop
; Still here: the routine is of the top priority. The PC stays where it was.
        mov     ie,#0
        setb    p3.2
        mov     dptr,#PHASE
        mov     a,#PHASE_IDLE
        movx    @dptr,a
        lcall   send_pc
        ljmp    cmd_loop

;******************************************************************************
;*  Entries from the running program                                          *
;******************************************************************************

; Each entry pushes PSW, ACC, DPL and DPH on top of the return address and
; then calls save_context, which expects exactly that frame.

; break_entry: the target of the breakpoint patch LCALL. Reports 0BBh and the
; return address (breakpoint + 3), then waits for commands. JBC tests and
; clears EA in one instruction, so no interrupt comes in between; F0 carries
; the old EA until it is stored (the program's PSW is on the stack by then).
break_entry:
        jbc     ea,be_ea_on
        push    psw
        clr     f0
        sjmp    be_save
be_ea_on:
        push    psw
        setb    f0
be_save:
        push    acc
        push    dpl
        push    dph
        mov     a,ie
        mov     c,f0
        mov     acc.7,c                 ; the program's EA
        mov     dptr,#SAVE_IE
        movx    @dptr,a
        mov     ie,#0
        lcall   save_context
        lcall   copies_take             ; the monitor's UART before it sends
        STACK_ABOVE_PROGRAM             ; the entry frame is saved: drop it
        mov     a,#REPORT_BREAK
        lcall   putc
        lcall   send_pc
        mov     dptr,#SAVE_PCL          ; the program goes on at the breakpoint
        movx    a,@dptr
        clr     c
        subb    a,#3
        movx    @dptr,a
        mov     dptr,#SAVE_PCH
        movx    a,@dptr
        subb    a,#0
        movx    @dptr,a
        ljmp    cmd_loop

; serial_entry: UART interrupt. While a program is debugged a received 8Dh
; stops it and is answered with the interrupted PC; other bytes are dropped.
serial_entry:
        PUSH_FRAME
        mov     dptr,#MODE
        movx    a,@dptr
        jnz     se_debug
        POP_FRAME
        ljmp    USER_BASE + 0x23
se_debug:
        jnb     ri,se_tx
        mov     a,sbuf
        clr     ri
        cjne    a,#CMD_STOP,se_leave
        mov     a,ie
        mov     dptr,#SAVE_IE
        movx    @dptr,a
        mov     ie,#0
        lcall   save_context
        lcall   copies_take
        mov     a,#<stopped             ; leave the interrupt level with a RETI
        push    acc                     ; to the next line
        mov     a,#>stopped
        push    acc
        reti
; stopped: the RETI target of a stop and of a finished step, with the
; program's state saved and the monitor's UART set up. Answers where it goes
; on.
stopped:
        STACK_ABOVE_PROGRAM
        lcall   send_pc
        ljmp    cmd_loop
se_tx:
        clr     ti                      ; the monitor leaves TI clear while a program runs
se_leave:
        POP_FRAME
        reti

; int0_entry: INT0. Armed: the monitor took INT0 itself and now hands over
; to the user instruction. Stepping: that instruction is done.
int0_entry:
        PUSH_FRAME
        mov     dptr,#MODE
        movx    a,@dptr
        jnz     ie_debug
        POP_FRAME
        ljmp    USER_BASE + 0x03
ie_debug:
        mov     dptr,#PHASE
        movx    a,@dptr
        cjne    a,#PHASE_ARMED,ie_not_armed
        mov     a,#PHASE_STEPPING       ; this interrupt's frame is dropped:
        movx    @dptr,a                 ; resume sets SP from the work area
        ljmp    resume
ie_not_armed:
        cjne    a,#PHASE_STEPPING,ie_leave
        mov     a,ie
        anl     a,#(~IE_EX0 & 0xFF)     ; EX0 is the monitor's
        mov     dptr,#SAVE_IE
        movx    @dptr,a
        mov     ie,#0
        setb    p3.2                    ; release INT0 before it is sampled again
        mov     dptr,#PHASE
        mov     a,#PHASE_IDLE
        movx    @dptr,a
        lcall   save_context
        mov     dptr,#USER_TCON         ; the step ran with IT0 cleared: the
        movx    a,@dptr                 ; program's own IT0 stays
        anl     a,#0x01
        mov     b,a                     ; B is saved by now
        mov     dptr,#USER_IP           ; the step may have run with INT0 at
        movx    a,@dptr                 ; the top level: the program's bit stays
        mov     r1,a                    ; (bank 0 is saved by now)
        inc     dptr
        movx    a,@dptr
        mov     r2,a
        lcall   copies_take
        mov     dptr,#USER_TCON
        movx    a,@dptr
        anl     a,#0xFE
        orl     a,b
        movx    @dptr,a
        mov     dptr,#USER_IP
        mov     r0,#0x01                ; R1: USER_IP
        lcall   prio_keep
        .if     CHIP_80535
        inc     dptr
        inc     r0                      ; R2: USER_IP1
        lcall   prio_keep
        .endif
        mov     a,#<stopped             ; leave the interrupt level
        push    acc
        mov     a,#>stopped
        push    acc
        reti
ie_leave:
        POP_FRAME
        reti

; prio_keep: DPTR = a priority copy just taken from the SFR, R0 = the address
; of the copy from before the step. The step's INT0 bit goes back to the
; program's; every other bit is as the program left it. Uses A.
prio_keep:
        movx    a,@dptr
        xrl     a,@r0
        anl     a,#(~PRIO_STEP & 0xFF)
        xrl     a,@r0
        movx    @dptr,a
        ret

; save_context: stores the program's registers from the entry frame
;   [SP-7] PCL, [SP-6] PCH, [SP-5] PSW, [SP-4] ACC, [SP-3] DPL, [SP-2] DPH,
;   [SP-1], [SP] this call's return address
; and bank 0 into the work area. Out: bank 0 selected, SAVE_SP = SP - 8.
; Uses A, B unchanged, DPTR, R0.
save_context:
        mov     psw,#0
        BANK0_TO_WORK                   ; inline: no call deeper than this one
        mov     dptr,#SAVE_B
        mov     a,b
        movx    @dptr,a
        mov     r0,sp
        dec     r0
        dec     r0
        mov     a,@r0
        mov     dptr,#SAVE_DPH
        movx    @dptr,a
        dec     r0
        mov     a,@r0
        mov     dptr,#SAVE_DPL
        movx    @dptr,a
        dec     r0
        mov     a,@r0
        mov     dptr,#SAVE_A
        movx    @dptr,a
        dec     r0
        mov     a,@r0
        mov     dptr,#SAVE_PSW
        movx    @dptr,a
        dec     r0
        mov     a,@r0
        mov     dptr,#SAVE_PCH
        movx    @dptr,a
        dec     r0
        mov     a,@r0
        mov     dptr,#SAVE_PCL
        movx    @dptr,a
        dec     r0
        mov     a,r0
        mov     dptr,#SAVE_SP
        movx    @dptr,a
        ret

; resume: hands the processor back to the program with the state in the
; work area, at SAVE_PC. PHASE_STEPPING ends with RETI (the armed INT0 is
; the interrupt level it leaves), otherwise with RET, so that a program
; stopped inside its own interrupt routine keeps that level.
resume:
        mov     dptr,#SAVE_SP
        movx    a,@dptr
        mov     sp,a
        lcall   flush_tx                ; the last answer must be out
        mov     dptr,#MODE
        mov     a,#MODE_DEBUG
        movx    @dptr,a
        lcall   prio_set
        mov     dptr,#SAVE_PCL
        movx    a,@dptr
        push    acc
        mov     dptr,#SAVE_PCH
        movx    a,@dptr
        push    acc
        mov     dptr,#SAVE_PSW
        movx    a,@dptr
        push    acc
        mov     dptr,#SAVE_A
        movx    a,@dptr
        push    acc
        mov     dptr,#SAVE_DPL
        movx    a,@dptr
        push    acc
        mov     dptr,#SAVE_DPH
        movx    a,@dptr
        push    acc
        mov     dptr,#SAVE_B
        movx    a,@dptr
        mov     b,a
        WORK_TO_BANK0                   ; inline: no call now
        COPIES_TO_SFRS                  ; the program's UART and timers now
        mov     dptr,#PHASE
        movx    a,@dptr
        cjne    a,#PHASE_STEPPING,rs_run
; Inside the armed INT0 nothing can interrupt, so IE may be set at once. The
; step needs INT0 level-triggered.
        .if     CHIP_80535 - 1
        FROM_COPY USER_T2CON, T2CON
        .endif
        mov     dptr,#USER_TCON
        movx    a,@dptr
        anl     a,#0xFE                 ; IT0
        mov     tcon,a
        mov     dptr,#SAVE_IE
        movx    a,@dptr
        orl     a,#(IE_EA | IE_ES | IE_EX0)
        mov     ie,a
        POP_FRAME
        reti
rs_run:
        .if     CHIP_80535 - 1
        FROM_COPY USER_T2CON, T2CON
        .endif
        FROM_COPY USER_TCON, tcon
        mov     dptr,#SAVE_IE
        movx    a,@dptr
        orl     a,#IE_ES
        anl     a,#(~(IE_EA | IE_EX0) & 0xFF)
        mov     ie,a
        POP_FRAME
        setb    ea                      ; the RET still runs before any interrupt
        ret

; leave_levels: leaves every interrupt level that is in progress (four on
; the 80535), each with a RETI to the next line. Uses A, R7.
leave_levels:
        mov     r7,#4
ll_next:
        mov     a,#<ll_done
        push    acc
        mov     a,#>ll_done
        push    acc
        reti
ll_done:
        djnz    r7,ll_next
        ret

;******************************************************************************
;*  Breakpoints                                                               *
;******************************************************************************

; 93h address high, low: answers the 3 code bytes there and puts the patch
; LCALL break_entry in their place.
cmd_set_break:
        lcall   getc_arg
        mov     dph,a
        lcall   getc_arg
        mov     dpl,a
        mov     r5,dph                  ; R5:R6 = the address
        mov     r6,dpl
        clr     a
        movc    a,@a+dptr
        mov     r2,a
        inc     dptr
        clr     a
        movc    a,@a+dptr
        mov     r3,a
        inc     dptr
        clr     a
        movc    a,@a+dptr
        mov     r4,a
        mov     dph,r5
        mov     dpl,r6
        mov     a,#OP_LCALL
        lcall   code_write
        inc     dptr
        mov     a,#>break_entry
        lcall   code_write
        inc     dptr
        mov     a,#<break_entry
        lcall   code_write
        mov     a,r2
        lcall   putc
        mov     a,r3
        lcall   putc
        mov     a,r4
        lcall   putc
        ljmp    cmd_loop

; 95h address high, low, 3 code bytes: puts them back. Answers "U".
cmd_clear_break:
        lcall   getc_arg
        mov     r5,a
        lcall   getc_arg
        mov     r6,a
        lcall   getc_arg
        mov     r2,a
        lcall   getc_arg
        mov     r3,a
        lcall   getc_arg
        mov     r4,a
        mov     dph,r5
        mov     dpl,r6
        mov     a,r2
        lcall   code_write
        inc     dptr
        mov     a,r3
        lcall   code_write
        inc     dptr
        mov     a,r4
        lcall   code_write
        mov     a,#ACK
        lcall   putc
        ljmp    cmd_loop

; code_write: A = byte, DPTR = code address. Writes it when the address lies
; in the code RAM (the EPROM below 8000h cannot be patched, and a MOVX there
; would hit the data RAM). Uses R1; keeps DPTR.
code_write:
        mov     r1,a
        mov     a,dph
        jnb     acc.7,cw_done
        mov     a,r1
        movx    @dptr,a
cw_done:
        ret

;******************************************************************************
;*  Registers, SFRs and memory                                                *
;******************************************************************************

; 97h: answers the 128 SFRs 80h-FFh, then "U".
cmd_sfr_block:
        mov     r7,#0x80
sb_next:
        mov     a,r7
        lcall   sfr_read
        lcall   putc
        inc     r7
        cjne    r7,#0,sb_next
        mov     a,#ACK
        lcall   putc
        ljmp    cmd_loop

; 9Bh address, value: writes the SFR. Answers "U".
cmd_sfr_write:
        lcall   getc_arg
        mov     r6,a
        lcall   getc_arg
        mov     r7,a
        lcall   sfr_write
        mov     a,#ACK
        lcall   putc
        ljmp    cmd_loop

; 9Dh: answers A, B, SP, DPH, DPL, PSW, R0-R7 of the bank the program's PSW
; selects.
cmd_reg_read:
        mov     dptr,#SAVE_A
        mov     r7,#6
rr_head:
        movx    a,@dptr
        lcall   putc
        inc     dptr
        djnz    r7,rr_head
        lcall   bank_base
        mov     r7,#8
        jz      rr_copy
        mov     r0,a
rr_ram:
        mov     a,@r0
        lcall   putc
        inc     r0
        djnz    r7,rr_ram
        ljmp    cmd_loop
rr_copy:
        mov     dptr,#SAVE_R0
rr_copy_next:
        movx    a,@dptr
        lcall   putc
        inc     dptr
        djnz    r7,rr_copy_next
        ljmp    cmd_loop

; 9Fh A, B, SP, DPH, DPL, PSW, R0-R7: sets the registers; R0-R7 go to the
; bank of the new PSW. They are collected first and stored without a call in
; between: the calls of getc push onto the RAM above the old SP, which may be
; the very bank being written (SP 07h and bank 1). Collected whole, a
; command cut short changes no register.
cmd_reg_write:
        mov     dptr,#REG_HEAD
        mov     r7,#14
rw_collect:
        lcall   getc_arg
        movx    @dptr,a
        inc     dptr
        djnz    r7,rw_collect
        mov     dph,#WORK_PAGE          ; all 14 came: A to PSW into their places
        mov     r5,#<REG_HEAD
        mov     r6,#<SAVE_A
        mov     r7,#6
rw_head:
        mov     dpl,r5
        movx    a,@dptr
        mov     dpl,r6
        movx    @dptr,a
        inc     r5
        inc     r6
        djnz    r7,rw_head
        lcall   bank_base
        jz      rw_bank0
        mov     r0,a
        mov     dptr,#REG_BUFFER
        mov     r7,#8
rw_ram:
        movx    a,@dptr
        mov     @r0,a
        inc     dptr
        inc     r0
        djnz    r7,rw_ram
        sjmp    rw_done
rw_bank0:
        mov     dph,#WORK_PAGE          ; both in the work area: switch DPL
        mov     r5,#<REG_BUFFER
        mov     r6,#<SAVE_R0
        mov     r7,#8
rw_copy:
        mov     dpl,r5
        movx    a,@dptr
        mov     dpl,r6
        movx    @dptr,a
        inc     r5
        inc     r6
        djnz    r7,rw_copy
rw_done:
        STACK_ABOVE_PROGRAM             ; the answer's call must not land on the new bank
        mov     a,#ACK
        lcall   putc
        ljmp    cmd_loop

; A1h address high, low: answers the external data byte.
cmd_xdata_read:
        lcall   getc_arg
        mov     dph,a
        lcall   getc_arg
        mov     dpl,a
        movx    a,@dptr
        lcall   putc
        ljmp    cmd_loop

; A3h address high, low, value: writes the external data byte. Answers "U",
; or "0" for the work area, which is left alone.
cmd_xdata_write:
        lcall   getc_arg
        mov     dph,a
        lcall   getc_arg
        mov     dpl,a
        lcall   getc_arg
        mov     r7,a
        mov     a,dph
        cjne    a,#WORK_PAGE,xw_store
        mov     a,#NAK
        lcall   putc
        ljmp    cmd_loop
xw_store:
        mov     a,r7
        movx    @dptr,a
        mov     a,#ACK
        lcall   putc
        ljmp    cmd_loop

; A5h address: answers the internal RAM byte (indirect: 80h-FFh is the upper
; RAM of the 8052 and 80535); 00h-07h come from the program's bank 0 copy.
cmd_idata_read:
        lcall   getc_arg
        mov     r0,a
        anl     a,#0xF8
        jnz     ir_ram
        mov     a,r0
        lcall   bank0_addr
        movx    a,@dptr
        lcall   putc
        ljmp    cmd_loop
ir_ram:
        mov     a,@r0
        lcall   putc
        ljmp    cmd_loop

; A7h address, value: writes the internal RAM byte. Answers "U".
cmd_idata_write:
        lcall   getc_arg
        mov     r0,a
        lcall   getc_arg
        mov     r7,a
        mov     a,r0
        anl     a,#0xF8
        jnz     iw_ram
        mov     a,r0
        lcall   bank0_addr
        mov     a,r7
        movx    @dptr,a
        sjmp    iw_done
iw_ram:
        mov     a,r7
        mov     @r0,a
iw_done:
        mov     a,#ACK
        lcall   putc
        ljmp    cmd_loop

; A9h address high, low: answers the code byte (EPROM or code RAM).
cmd_code_read:
        lcall   getc_arg
        mov     dph,a
        lcall   getc_arg
        mov     dpl,a
        clr     a
        movc    a,@a+dptr
        lcall   putc
        ljmp    cmd_loop

;------------------------------------------------------------------------------
; Register helpers
;------------------------------------------------------------------------------

; bank_base: A = internal address of R0 of the bank the program's PSW
; selects (00h, 08h, 10h or 18h); Z as for A. Uses DPTR.
bank_base:
        mov     dptr,#SAVE_PSW
        movx    a,@dptr
        anl     a,#0x18
        ret

; bank0_addr: A = 00h-07h. Out: DPTR = its copy in the work area.
bank0_addr:
        add     a,#<SAVE_R0
        mov     dpl,a
        mov     dph,#>SAVE_R0
        ret

; bank0_save: copies R0-R7 of bank 0 into the work area. Uses A, DPTR.
bank0_save:
        BANK0_TO_WORK
        ret

; bank0_restore: copies the work area's R0-R7 back into bank 0. Uses A, DPTR.
bank0_restore:
        WORK_TO_BANK0
        ret

; get_pc: takes the PC low and high byte of 8Fh and 91h into SAVE_PC, both
; or neither (a command cut short changes nothing). Uses A, DPTR, R6.
get_pc:
        lcall   getc_arg
        mov     r6,a
        lcall   getc_arg
        mov     dptr,#SAVE_PCH
        movx    @dptr,a
        mov     dptr,#SAVE_PCL
        mov     a,r6
        movx    @dptr,a
        ret

; send_pc: sends SAVE_PCH, SAVE_PCL. Uses A, DPTR.
send_pc:
        mov     dptr,#SAVE_PCH
        movx    a,@dptr
        lcall   putc
        mov     dptr,#SAVE_PCL
        movx    a,@dptr
        lcall   putc
        ret

;------------------------------------------------------------------------------
; SFR access
;------------------------------------------------------------------------------

; sfr_read: A = SFR address 80h-FFh. Out: A = the program's value: the work
; area copy for the SFRs the monitor uses itself (SP, DPL, DPH, IE, PSW, ACC,
; B and those of its UART and baud clock), else the SFR. Uses B, DPTR.
sfr_read:
        lcall   sfr_copy
        jnc     sr_live
        movx    a,@dptr
        ret
sr_live:
        clr     c
        subb    a,#0x80
        mov     b,#3                    ; one MOV A,dir / RET per SFR
        mul     ab
        add     a,#<sfr_read_table
        mov     dpl,a
        mov     a,b
        addc    a,#>sfr_read_table
        mov     dph,a
        clr     a
        jmp     @a+dptr                 ; its RET returns to our caller

; sfr_write: R6 = SFR address, R7 = value. Writes the work area copy for the
; registers the monitor uses itself, else the SFR; an address below 80h is no
; SFR and changes nothing, nor does SBUF; P3.0 and P3.1 stay 1. Uses A, B,
; DPTR.
sfr_write:
        mov     a,r6
        jnb     acc.7,sw_done
        lcall   sfr_copy
        jnc     sw_live
        cjne    a,#0x98,sw_pcon         ; SCON
        sjmp    sw_kept
sw_pcon:
        cjne    a,#0x87,sw_copy         ; PCON
sw_kept:
        mov     a,r7
        anl     a,#SCON_KEPT & PCON_KEPT
        mov     r7,a
sw_copy:
        mov     a,r7
        movx    @dptr,a
sw_done:
        ret
sw_live:
        cjne    a,#0x99,sw_p3           ; SBUF: the write would send a byte
        ret                             ; in the middle of the answer
sw_p3:
        cjne    a,#0xB0,sw_table        ; P3: RXD and TXD stay released, a 0
        mov     a,r7                    ; there would cut the line
        orl     a,#0x03
        mov     r7,a
        mov     a,r6
sw_table:
        clr     c
        subb    a,#0x80
        mov     b,#4                    ; one MOV dir,B / RET per SFR
        mul     ab
        add     a,#<sfr_write_table
        mov     dpl,a
        mov     a,b
        addc    a,#>sfr_write_table
        mov     dph,a
        mov     b,r7
        clr     a
        jmp     @a+dptr

; sfr_copy: A = SFR address 80h-FFh. C = 1 and DPTR = its copy when the
; monitor keeps one; C = 0 otherwise. A is kept. Uses B.
sfr_copy:
        mov     b,a
        mov     dptr,#(sfr_copy_table - 0x80)
        movc    a,@a+dptr
        cjne    a,#NO_COPY,sc_yes
        mov     a,b
        clr     c
        ret
sc_yes:
        mov     dpl,a
        mov     dph,#WORK_PAGE
        mov     a,b
        setb    c
        ret

; The copy of each SFR 80h-FFh in the work page; NO_COPY where the SFR itself
; is the program's.
        .equ    NO_COPY, 0xFF
        .equ    C_SP, <SAVE_SP
        .equ    C_DPL, <SAVE_DPL
        .equ    C_DPH, <SAVE_DPH
        .equ    C_PCON, <USER_PCON
        .equ    C_TCON, <USER_TCON
        .equ    C_TMOD, <USER_TMOD
        .equ    C_TL1, <USER_TL1
        .equ    C_TH1, <USER_TH1
        .equ    C_SCON, <USER_SCON
        .equ    C_IE, <SAVE_IE
        .equ    C_PSW, <SAVE_PSW
        .equ    C_ACC, <SAVE_A
        .equ    C_B, <SAVE_B
        .if     CHIP_80535
        .equ    C_T2CON, NO_COPY
        .equ    C_ADCON, <USER_ADCON
        .equ    C_IP, NO_COPY           ; B8h is IEN1
        .equ    C_IP0, <USER_IP
        .equ    C_IP1, <USER_IP1
        .else
        .equ    C_T2CON, <USER_T2CON
        .equ    C_ADCON, NO_COPY
        .equ    C_IP, <USER_IP
        .equ    C_IP0, NO_COPY
        .equ    C_IP1, NO_COPY
        .endif
        .if     TIMER2
        .equ    C_RCAP2L, <USER_RCAP2L
        .equ    C_RCAP2H, <USER_RCAP2H
        .equ    C_TL2, <USER_TL2
        .equ    C_TH2, <USER_TH2
        .else
        .equ    C_RCAP2L, NO_COPY
        .equ    C_RCAP2H, NO_COPY
        .equ    C_TL2, NO_COPY
        .equ    C_TH2, NO_COPY
        .endif
        .equ    NO, NO_COPY

sfr_copy_table:
        .db     NO, C_SP, C_DPL, C_DPH, NO, NO, NO, C_PCON                      ; 80h
        .db     C_TCON, C_TMOD, NO, C_TL1, NO, C_TH1, NO, NO                    ; 88h
        .db     NO, NO, NO, NO, NO, NO, NO, NO                                  ; 90h
        .db     C_SCON, NO, NO, NO, NO, NO, NO, NO                              ; 98h
        .db     NO, NO, NO, NO, NO, NO, NO, NO                                  ; A0h
        .db     C_IE, C_IP0, NO, NO, NO, NO, NO, NO                             ; A8h
        .db     NO, NO, NO, NO, NO, NO, NO, NO                                  ; B0h
        .db     C_IP, C_IP1, NO, NO, NO, NO, NO, NO                             ; B8h
        .db     NO, NO, NO, NO, NO, NO, NO, NO                                  ; C0h
        .db     C_T2CON, NO, C_RCAP2L, C_RCAP2H, C_TL2, C_TH2, NO, NO           ; C8h
        .db     C_PSW, NO, NO, NO, NO, NO, NO, NO                               ; D0h
        .db     C_ADCON, NO, NO, NO, NO, NO, NO, NO                             ; D8h
        .db     C_ACC, NO, NO, NO, NO, NO, NO, NO                               ; E0h
        .db     NO, NO, NO, NO, NO, NO, NO, NO                                  ; E8h
        .db     C_B, NO, NO, NO, NO, NO, NO, NO                                 ; F0h
        .db     NO, NO, NO, NO, NO, NO, NO, NO                                  ; F8h

; One entry per SFR address 80h-FFh.
sfr_read_table:
        sfr_n = 0x80
        .rept   128
        mov     a,sfr_n
        ret
        sfr_n = sfr_n + 1
        .endm

sfr_write_table:
        sfr_n = 0x80
        .rept   128
        mov     sfr_n,b
        ret
        sfr_n = sfr_n + 1
        .endm

;******************************************************************************
;*  UART                                                                      *
;******************************************************************************

; getc_arg: waits for the next byte of a command, at most ARG_TIMEOUT_MS.
; Out: A. A line cut in the middle of a command leaves the monitor waiting
; for bytes that never come; without this limit the next command's bytes
; would become the old command's arguments. After the time-out the command
; is dropped: the stack goes and the monitor waits for a command byte again.
; Every command stores nothing before its last argument byte has come
; (except the data of a download record, which the PC then fails), so a
; dropped command changes nothing. Keeps every register but A.
getc_arg:
        jb      ri,ga_take              ; on a healthy line the byte is there at once
        push    0x06                    ; R6, R7 of bank 0
        push    0x07
        mov     r7,#ARG_TIMEOUT_OUTER
        mov     r6,#0
ga_wait:
        jb      ri,ga_got               ; 4 machine cycles a turn
        djnz    r6,ga_wait
        djnz    r7,ga_wait
        ljmp    cmd_loop                ; time-out: cmd_loop sets SP anew
ga_got:
        pop     0x07
        pop     0x06
ga_take:
        mov     a,sbuf
        clr     ri
        ret

; getc: waits for a byte. Out: A.
getc:
        jnb     ri,getc
        mov     a,sbuf
        clr     ri
        ret

; putc: A = byte. Waits until the previous byte has gone, then sends it.
; TI stays set between bytes, so it is cleared just before SBUF is written.
putc:
        jnb     ti,putc
        clr     ti
        mov     sbuf,a
        ret

; flush_tx: waits until the last byte has gone: TI rises as its stop bit
; begins, so one bit time more. Uses R7.
flush_tx:
        jnb     ti,flush_tx
        mov     r7,#BIT_TURNS
ft_bit:
        nop
        nop
        djnz    r7,ft_bit
        ret
