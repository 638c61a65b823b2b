/* The least a static program can do for the typical run: read its input to
   the end with read() and write the 16 bytes of the answer with one write().
   The whole-process comparison measures the program against it. */
#include <unistd.h>

int main(void) {
    static const char answer[] = "Yes\r\n1.000,1.000";
    char buffer[128];
    while (read(0, buffer, sizeof buffer) > 0) {
    }
    return write(1, answer, sizeof answer - 1) == (ssize_t)(sizeof answer - 1) ? 0 : 1;
}
