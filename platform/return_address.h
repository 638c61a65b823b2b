// The return address of the running function, the caller's next
// instruction, as CodeLocation takes it. WebAssembly code has no return
// address to read: there it is null, and CodeLocation gives a location that
// says only that an error was found.
#pragma once

#if defined(__wasm__)
#define SEGMENTS_RETURN_ADDRESS() nullptr
#else
#define SEGMENTS_RETURN_ADDRESS() __builtin_return_address(0)
#endif
