// The numbers of the runtime's error kinds and of processor faults.
#include "platform/faults.h"
#include "runtime/run_error.h"

namespace runtime {

// Fixed rows (see run_error.h): kind i gives the number at index i.
// NOLINTBEGIN(readability-magic-numbers)
const std::uint8_t ErrorKindTable[ErrorKindCount] = {
    0,   203, 204, 200, 201, 215, 207, 200, 205, 206, 219, 216, 218,
    217, 202, 220, 221, 222, 223, 224, 225, 227, 0,   228, 229,
};

// Fixed, like the kinds' rows: each processor fault ends the run with the
// number users know for it.
std::uint32_t FaultErrorNumber(std::uint32_t faultCode) {
    switch (faultCode) {
        case platform::FaultAccessViolation: return 216;
        case platform::FaultArrayBoundsExceeded: return 201;
        case platform::FaultFloatDenormalOperand: return 206;
        case platform::FaultFloatDivideByZero: return 200;
        case platform::FaultFloatInexactResult:
        case platform::FaultFloatInvalidOperation: return 207;
        case platform::FaultFloatOverflow: return 205;
        case platform::FaultFloatStackCheck: return 207;
        case platform::FaultFloatUnderflow: return 206;
        case platform::FaultIntegerDivideByZero: return 200;
        case platform::FaultIntegerOverflow: return 215;
        case platform::FaultPrivilegedInstruction: return 218;
        case platform::FaultStackOverflow: return 202;
        case platform::FaultControlCExit: return 217;
        default: return 255;
    }
}
// NOLINTEND(readability-magic-numbers)

}  // namespace runtime
