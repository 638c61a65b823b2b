// The powers of ten by which the formatter scales: each entry is the
// extended value nearest to the exact power (ties to even); the entries up
// to 10^27 are exact. A test recomputes every entry from exact integers.
#include "textio/format_real.h"

namespace textio {

using extended::ExtendedBits;

const ExtendedBits PowersOfTen[PowersOfTenLowCount + PowersOfTenMidCount + PowersOfTenHighCount] = {
    // PowersOfTenLow: 10^0 to 10^31
    {false, 16383, 0x8000000000000000ULL},  // 1e0
    {false, 16386, 0xA000000000000000ULL},  // 1e1
    {false, 16389, 0xC800000000000000ULL},  // 1e2
    {false, 16392, 0xFA00000000000000ULL},  // 1e3
    {false, 16396, 0x9C40000000000000ULL},  // 1e4
    {false, 16399, 0xC350000000000000ULL},  // 1e5
    {false, 16402, 0xF424000000000000ULL},  // 1e6
    {false, 16406, 0x9896800000000000ULL},  // 1e7
    {false, 16409, 0xBEBC200000000000ULL},  // 1e8
    {false, 16412, 0xEE6B280000000000ULL},  // 1e9
    {false, 16416, 0x9502F90000000000ULL},  // 1e10
    {false, 16419, 0xBA43B74000000000ULL},  // 1e11
    {false, 16422, 0xE8D4A51000000000ULL},  // 1e12
    {false, 16426, 0x9184E72A00000000ULL},  // 1e13
    {false, 16429, 0xB5E620F480000000ULL},  // 1e14
    {false, 16432, 0xE35FA931A0000000ULL},  // 1e15
    {false, 16436, 0x8E1BC9BF04000000ULL},  // 1e16
    {false, 16439, 0xB1A2BC2EC5000000ULL},  // 1e17
    {false, 16442, 0xDE0B6B3A76400000ULL},  // 1e18
    {false, 16446, 0x8AC7230489E80000ULL},  // 1e19
    {false, 16449, 0xAD78EBC5AC620000ULL},  // 1e20
    {false, 16452, 0xD8D726B7177A8000ULL},  // 1e21
    {false, 16456, 0x878678326EAC9000ULL},  // 1e22
    {false, 16459, 0xA968163F0A57B400ULL},  // 1e23
    {false, 16462, 0xD3C21BCECCEDA100ULL},  // 1e24
    {false, 16466, 0x84595161401484A0ULL},  // 1e25
    {false, 16469, 0xA56FA5B99019A5C8ULL},  // 1e26
    {false, 16472, 0xCECB8F27F4200F3AULL},  // 1e27
    {false, 16476, 0x813F3978F8940984ULL},  // 1e28
    {false, 16479, 0xA18F07D736B90BE5ULL},  // 1e29
    {false, 16482, 0xC9F2C9CD04674EDFULL},  // 1e30
    {false, 16485, 0xFC6F7C4045812296ULL},  // 1e31
    // PowersOfTenMid: 10^32 to 10^480 in steps of 32
    {false, 16489, 0x9DC5ADA82B70B59EULL},  // 1e32
    {false, 16595, 0xC2781F49FFCFA6D5ULL},  // 1e64
    {false, 16701, 0xEFB3AB16C59B14A3ULL},  // 1e96
    {false, 16808, 0x93BA47C980E98CE0ULL},  // 1e128
    {false, 16914, 0xB616A12B7FE617AAULL},  // 1e160
    {false, 17020, 0xE070F78D3927556BULL},  // 1e192
    {false, 17127, 0x8A5296FFE33CC930ULL},  // 1e224
    {false, 17233, 0xAA7EEBFB9DF9DE8EULL},  // 1e256
    {false, 17339, 0xD226FC195C6A2F8CULL},  // 1e288
    {false, 17446, 0x81842F29F2CCE376ULL},  // 1e320
    {false, 17552, 0x9FA42700DB900AD2ULL},  // 1e352
    {false, 17658, 0xC4C5E310AEF8AA17ULL},  // 1e384
    {false, 17764, 0xF28A9C07E9B09C59ULL},  // 1e416
    {false, 17871, 0x957A4AE1EBF7F3D4ULL},  // 1e448
    {false, 17977, 0xB83ED8DC0795A262ULL},  // 1e480
    // PowersOfTenHigh: 10^512 to 10^4608 in steps of 512
    {false, 18083, 0xE319A0AEA60E91C7ULL},  // 1e512
    {false, 19784, 0xC976758681750C17ULL},  // 1e1024
    {false, 21485, 0xB2B8353B3993A7E4ULL},  // 1e1536
    {false, 23186, 0x9E8B3B5DC53D5DE5ULL},  // 1e2048
    {false, 24887, 0x8CA554C020A1F0A6ULL},  // 1e2560
    {false, 26587, 0xF9895D25D88B5A8BULL},  // 1e3072
    {false, 28288, 0xDD5DC8A2BF27F3F8ULL},  // 1e3584
    {false, 29989, 0xC46052028A20979BULL},  // 1e4096
    {false, 31690, 0xAE3511626ED559F0ULL},  // 1e4608
};

}  // namespace textio
