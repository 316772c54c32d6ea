#include "figures/figures.h"

#include "console/cp866.h"
#include "figures/arithmetic.h"

namespace figures {

namespace {
constexpr auto cylinder_name = console::cp866(u8"Цилиндр");
constexpr auto cone_name = console::cp866(u8"Конус");
} // namespace

// The products are taken in this order, (pi * r) * r, each rounded to 64 bits.
long double okr::ploshad() const
{
    return static_cast<long double>(pi) * r * r;
}

// The full extended base area, not a 32-bit rounding of it, times the height.
long double zilindr::obem() const
{
    return ploshad() * h;
}

const char* zilindr::imya() const
{
    return cylinder_name.c_str();
}

// A third of the cylinder's volume, computed anew: multiplied by one third, never divided by 3.
long double konus::obem() const
{
    return ploshad() * h * one_third;
}

const char* konus::imya() const
{
    return cone_name.c_str();
}

} // namespace figures
