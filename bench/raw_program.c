/* The limit of the whole-process comparison: the minimal program with no C
   library at all, its own entry point and raw system calls. It reads its
   input to the end and writes the 16 bytes of the answer with one write. */
typedef long word;

#if defined(__x86_64__)
static word system_call3(word number, word a, word b, word c) {
    word result;
    __asm__ volatile("syscall" : "=a"(result) : "a"(number), "D"(a), "S"(b), "d"(c) : "rcx", "r11", "memory");
    return result;
}
enum { SysRead = 0, SysWrite = 1, SysExitGroup = 231 };
#elif defined(__aarch64__)
static word system_call3(word number, word a, word b, word c) {
    register word x8 __asm__("x8") = number;
    register word x0 __asm__("x0") = a;
    register word x1 __asm__("x1") = b;
    register word x2 __asm__("x2") = c;
    __asm__ volatile("svc 0" : "+r"(x0) : "r"(x8), "r"(x1), "r"(x2) : "memory");
    return x0;
}
enum { SysRead = 63, SysWrite = 64, SysExitGroup = 94 };
#else
#error "no raw system calls for this processor"
#endif

static const char answer[] = "Yes\r\n1.000,1.000";

__attribute__((noreturn, used)) void raw_main(void) {
    char buffer[128];
    while (system_call3(SysRead, 0, (word)buffer, sizeof buffer) > 0) {
    }
    const word written = system_call3(SysWrite, 1, (word)answer, sizeof answer - 1);
    system_call3(SysExitGroup, written == (word)(sizeof answer - 1) ? 0 : 1, 0, 0);
    __builtin_unreachable();
}

/* The kernel enters with the stack aligned to 16 bytes and no return address. */
#if defined(__x86_64__)
__asm__(".globl _start\n_start:\n  xor %ebp, %ebp\n  call raw_main\n");
#else
__asm__(".globl _start\n_start:\n  mov x29, #0\n  bl raw_main\n");
#endif
