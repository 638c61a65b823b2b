// WASI numbers its errors in the alphabetical order of their names; Linux
// has its own order. The table below lists, at each WASI number, the Linux
// error of the same name.
#include "platform/wasi/error_numbers.h"

namespace platform::wasi {
namespace {

// Numbers fixed by the two systems, not tunable.
// NOLINTBEGIN(readability-magic-numbers)
constexpr std::uint8_t LinuxNumbers[] = {
    0,    // success
    7,    // 2big
    13,   // acces
    98,   // addrinuse
    99,   // addrnotavail
    97,   // afnosupport
    11,   // again
    114,  // already
    9,    // badf
    74,   // badmsg
    16,   // busy
    125,  // canceled
    10,   // child
    103,  // connaborted
    111,  // connrefused
    104,  // connreset
    35,   // deadlk
    89,   // destaddrreq
    33,   // dom
    122,  // dquot
    17,   // exist
    14,   // fault
    27,   // fbig
    113,  // hostunreach
    43,   // idrm
    84,   // ilseq
    115,  // inprogress
    4,    // intr
    22,   // inval
    5,    // io
    106,  // isconn
    21,   // isdir
    40,   // loop
    24,   // mfile
    31,   // mlink
    90,   // msgsize
    72,   // multihop
    36,   // nametoolong
    100,  // netdown
    102,  // netreset
    101,  // netunreach
    23,   // nfile
    105,  // nobufs
    19,   // nodev
    2,    // noent
    8,    // noexec
    37,   // nolck
    67,   // nolink
    12,   // nomem
    42,   // nomsg
    92,   // noprotoopt
    28,   // nospc
    38,   // nosys
    107,  // notconn
    20,   // notdir
    39,   // notempty
    131,  // notrecoverable
    88,   // notsock
    95,   // notsup
    25,   // notty
    6,    // nxio
    75,   // overflow
    130,  // ownerdead
    1,    // perm
    32,   // pipe
    71,   // proto
    93,   // protonosupport
    91,   // prototype
    34,   // range
    30,   // rofs
    29,   // spipe
    3,    // srch
    116,  // stale
    110,  // timedout
    26,   // txtbsy
    18,   // xdev
    13,   // notcapable (EACCES)
};
// NOLINTEND(readability-magic-numbers)

// A number that WASI does not define yet: no Linux error has it, so the
// message and exit code still tell that something failed.
constexpr std::uint32_t UnknownError = 255;

}  // namespace

std::uint32_t LinuxErrorNumber(std::uint16_t wasiError) {
    return wasiError < sizeof LinuxNumbers ? LinuxNumbers[wasiError] : UnknownError;
}

}  // namespace platform::wasi
