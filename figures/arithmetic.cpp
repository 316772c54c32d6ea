#include "figures/arithmetic.h"

#include <cfenv>

namespace figures {

void use_extended_precision()
{
    std::fesetround(FE_TONEAREST);
#if defined(__i386__) || defined(__x86_64__)
    // The x87 control word: bits 8-9 choose the precision (0b11: 64 bits), bits 10-11 the
    // rounding (0b00: to nearest).
    constexpr unsigned short precision_and_rounding = 0x0F00;
    constexpr unsigned short precision_64_nearest = 0x0300;
    unsigned short control = 0;
    asm volatile("fnstcw %0" : "=m"(control));
    control =
        static_cast<unsigned short>((control & ~precision_and_rounding) | precision_64_nearest);
    asm volatile("fldcw %0" : : "m"(control));
#endif
}

} // namespace figures
