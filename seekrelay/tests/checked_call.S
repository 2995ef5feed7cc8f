// checkedCallThunk: calls a function the way a compiled caller would, from a frame of arguments
// and register values, and records what the call did to the stack pointer and to the registers
// that the callee must preserve. It keeps its own state in statics: one thread at a time.

// Frame offsets (CheckedCallFrame in test_support.cpp).
#define FUNCTION 0
#define STACK_ARGUMENTS 4
#define STACK_ARGUMENT_COUNT 8
#define EAX_VALUE 12
#define ECX_VALUE 16
#define EDX_VALUE 20
#define RESULT 24
#define STACK_BYTES_RELEASED 28
#define CALLEE_SAVED_INTACT 32

#define EBX_MARK 0x0B0B0B0B
#define ESI_MARK 0x5151E5E5
#define EDI_MARK 0xD1D1D1D1
#define EBP_MARK 0xB0B0BE7E

        .text
        .globl _checkedCallThunk
        .def _checkedCallThunk; .scl 2; .type 32; .endef
// void checkedCallThunk(CheckedCallFrame* frame), cdecl.
_checkedCallThunk:
        pushl %ebp
        pushl %ebx
        pushl %esi
        pushl %edi
        movl 20(%esp), %eax
        movl %eax, .Lframe
        movl %esp, .LsavedStack
        movl FUNCTION(%eax), %edx
        movl %edx, .Ltarget
        // Arguments are pushed last to first.
        movl STACK_ARGUMENT_COUNT(%eax), %ecx
        movl STACK_ARGUMENTS(%eax), %edx
1:      testl %ecx, %ecx
        jz 2f
        pushl -4(%edx,%ecx,4)
        decl %ecx
        jmp 1b
2:      movl %esp, .LstackAtCall
        movl $EBX_MARK, %ebx
        movl $ESI_MARK, %esi
        movl $EDI_MARK, %edi
        movl $EBP_MARK, %ebp
        movl ECX_VALUE(%eax), %ecx
        movl EDX_VALUE(%eax), %edx
        movl EAX_VALUE(%eax), %eax
        call *.Ltarget
        movl .Lframe, %ecx
        movl %eax, RESULT(%ecx)
        movl %esp, %eax
        subl .LstackAtCall, %eax
        movl %eax, STACK_BYTES_RELEASED(%ecx)
        xorl %eax, %eax
        cmpl $EBX_MARK, %ebx
        jne 3f
        cmpl $ESI_MARK, %esi
        jne 3f
        cmpl $EDI_MARK, %edi
        jne 3f
        cmpl $EBP_MARK, %ebp
        jne 3f
        movl $1, %eax
3:      movl %eax, CALLEE_SAVED_INTACT(%ecx)
        movl .LsavedStack, %esp
        popl %edi
        popl %esi
        popl %ebx
        popl %ebp
        ret

        .data
        .p2align 2
.Lframe:
        .long 0
.LsavedStack:
        .long 0
.LstackAtCall:
        .long 0
.Ltarget:
        .long 0
