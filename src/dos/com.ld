/* A .COM image: one 64 KiB segment loaded at offset 100h, the stack at its top. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)
commandTail = 0x80;
SECTIONS
{
    . = 0x100;
    .text : { *(.text.crt0) *(.text .text.*) }
    .rodata : { *(.rodata .rodata.*) }
    .init_array : {
        __init_array_start = .;
        KEEP(*(SORT(.init_array.*))) KEEP(*(.init_array .ctors))
        __init_array_end = .;
    }
    .data : { *(.data .data.*) }
    .bss (NOLOAD) : {
        __bss_start = .;
        *(.bss .bss.*) *(COMMON)
        __bss_end = .;
    }
    /DISCARD/ : { *(.eh_frame*) *(.comment) *(.note*) *(.fini_array*) *(.dtors) }
}
/* The stack grows down from FFFEh over whatever is left; keep 8 KiB of it. */
ASSERT(__bss_end <= 0x10000 - 0x2000, "TPEDIT.COM does not fit in one segment with its stack: fewer HISTORY_STEPS (dos.mk)")
