// Start-up code of the .COM: flat 16-bit real mode, CS = DS = ES = SS = the PSP's segment.
// gcc's -m16 code addresses the stack through ESP and assumes a zeroed .bss and run
// constructors, as a hosted start-up would give it.
    .code16
    .section .text.crt0, "ax"
    .globl _start
_start:
    cld
    movzwl  %sp, %esp
    xorl    %ebp, %ebp
    movw    $__bss_start, %di
    movw    $__bss_end, %cx
    subw    %di, %cx
    xorb    %al, %al
    rep stosb
    movw    $__init_array_start, %si
1:  cmpw    $__init_array_end, %si
    jae     2f
    calll   *(%si)
    addw    $4, %si
    jmp     1b
2:  calll   main
    movb    $0x4C, %ah
    int     $0x21
    .section .note.GNU-stack, "", @progbits
