// The 69 exported forwarders, their first-call resolvers, and the delay-load tables of
// "Idqcore2.dll" that the resolver works from: descriptor, module-handle cell, import table
// (the entry cells) and name table.
#include "entries.h"

// Each forwarder is one indirect jump through its entry cell: it has no frame and no prototype,
// so arguments, registers and the stack reach the service function as the caller left them,
// and the service function returns straight to the caller.
        .macro SK_FORWARDER ordinal, rest
        .globl _Sk\rest
        .def _Sk\rest; .scl 2; .type 32; .endef
        .p2align 3
_Sk\rest:
        jmp *_idqcoreEntryCells + 4 * (\ordinal - 1)
        .endm

// An entry cell starts at the resolver of its own: it hands the cell's address to the shared
// tail below.
        .macro SK_RESOLVER ordinal, rest
.Lresolve\ordinal:
        pushl $_idqcoreEntryCells + 4 * (\ordinal - 1)
        jmp .LresolveTail
        .endm

        .macro SK_CELL ordinal, rest
        .long .Lresolve\ordinal
        .endm

        .macro SK_NAME_OFFSET ordinal, rest
        .rva .Lname\ordinal
        .endm

// The name record of an entry: a 16-bit hint (unused, 0) and the entry's name.
        .macro SK_NAME ordinal, rest
        .p2align 1
.Lname\ordinal:
        .short 0
        .asciz "Ski\rest"
        .endm

#define FORWARDER(ordinal, rest) SK_FORWARDER ordinal, rest;
#define RESOLVER(ordinal, rest) SK_RESOLVER ordinal, rest;
#define CELL(ordinal, rest) SK_CELL ordinal, rest;
#define NAME_OFFSET(ordinal, rest) SK_NAME_OFFSET ordinal, rest;
#define NAME(ordinal, rest) SK_NAME ordinal, rest;

        .text
SEEKRELAY_ENTRIES(FORWARDER)
SEEKRELAY_ENTRIES(RESOLVER)

// The first-call path, shared by all resolvers. On entry [esp] is the entry cell and [esp+4]
// the caller's return address. Every register the helper may change is saved, including the
// flags and the SSE registers, which some conventions use for arguments; the helper is called on
// a 16-byte aligned stack. On return the resolved address takes the cell's place on the stack,
// and ret goes there with the caller's stack and registers as they were at the call.
        .p2align 4
.LresolveTail:
        pushl %ebp
        movl %esp, %ebp
        pushfl
        pushl %eax
        pushl %ecx
        pushl %edx
        andl $-16, %esp
        subl $128, %esp
        movdqu %xmm0, 0(%esp)
        movdqu %xmm1, 16(%esp)
        movdqu %xmm2, 32(%esp)
        movdqu %xmm3, 48(%esp)
        movdqu %xmm4, 64(%esp)
        movdqu %xmm5, 80(%esp)
        movdqu %xmm6, 96(%esp)
        movdqu %xmm7, 112(%esp)
        subl $8, %esp
        pushl 4(%ebp)
        pushl $_idqcoreDelayDescriptor
        call _delayLoadHelper
        addl $16, %esp
        movdqu 0(%esp), %xmm0
        movdqu 16(%esp), %xmm1
        movdqu 32(%esp), %xmm2
        movdqu 48(%esp), %xmm3
        movdqu 64(%esp), %xmm4
        movdqu 80(%esp), %xmm5
        movdqu 96(%esp), %xmm6
        movdqu 112(%esp), %xmm7
        movl %eax, 4(%ebp)
        leal -16(%ebp), %esp
        popl %edx
        popl %ecx
        popl %eax
        popfl
        popl %ebp
        ret

        .data
        .p2align 2
// The module-handle cell: null until the library is loaded, then written once.
        .globl _idqcoreModuleHandle
_idqcoreModuleHandle:
        .long 0

// The import table: cell (ordinal - 1) serves export ordinal; a null cell ends the table.
        .globl _idqcoreEntryCells
_idqcoreEntryCells:
SEEKRELAY_ENTRIES(CELL)
        .long 0

        .section .rdata,"dr"
        .p2align 2
// The descriptor: image-relative addresses (attribute 1), no bound or unload table, time stamp 0.
        .globl _idqcoreDelayDescriptor
_idqcoreDelayDescriptor:
        .long 1
        .rva .LlibraryName
        .rva _idqcoreModuleHandle
        .rva _idqcoreEntryCells
        .rva .LentryNames
        .long 0
        .long 0
        .long 0

// The name table, parallel to the import table; every entry is imported by name.
        .p2align 2
.LentryNames:
SEEKRELAY_ENTRIES(NAME_OFFSET)
        .long 0

.LlibraryName:
        .asciz "Idqcore2.dll"
SEEKRELAY_ENTRIES(NAME)
