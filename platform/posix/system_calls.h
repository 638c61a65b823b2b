// The five system calls that the POSIX handle layer makes, behind one seam.
// The program links system_calls.cpp, which makes the calls themselves; the
// fault-injection test links its own definitions in their place, so that the
// layer's own loops (the retry on EINTR, the rest of a partial write) run
// against every answer a system can give. Each behaves as the call it
// stands for: a negative result leaves the reason in errno.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

namespace platform::posix {

ssize_t ReadCall(int descriptor, void* buffer, size_t capacity);
ssize_t WriteCall(int descriptor, const void* bytes, size_t count);
int FileStatusCall(int descriptor, struct stat* info);
int CloseCall(int descriptor);
int DuplicateCall(int descriptor);

}  // namespace platform::posix
