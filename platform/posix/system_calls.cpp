// The system calls of the POSIX handle layer, made as they are.
#include "platform/posix/system_calls.h"

#include <unistd.h>

namespace platform::posix {

ssize_t ReadCall(int descriptor, void* buffer, size_t capacity) { return ::read(descriptor, buffer, capacity); }

ssize_t WriteCall(int descriptor, const void* bytes, size_t count) { return ::write(descriptor, bytes, count); }

int FileStatusCall(int descriptor, struct stat* info) { return ::fstat(descriptor, info); }

int CloseCall(int descriptor) { return ::close(descriptor); }

int DuplicateCall(int descriptor) { return ::dup(descriptor); }

}  // namespace platform::posix
