#include "figures.h"

#include "console/cp866.h"
#include "constants.h"

namespace figures {

namespace {
constexpr auto cylinder_name = console::cp866(u8"Цилиндр");
constexpr auto cone_name = console::cp866(u8"Конус");
} // namespace

// The products are taken in this order, (pi * r) * r, each rounded to 64 bits.
Extended okr::ploshad() const
{
    const Extended radius = Extended::from_float(r);
    return Extended::from_double(pi) * radius * radius;
}

// The full extended base area, not a 32-bit rounding of it, times the height.
Extended zilindr::obem() const
{
    return ploshad() * Extended::from_float(h);
}

const char* zilindr::imya() const
{
    return cylinder_name.c_str();
}

// A third of the cylinder's volume, computed anew: multiplied by one third, never divided by 3.
Extended konus::obem() const
{
    return ploshad() * Extended::from_float(h) * one_third;
}

const char* konus::imya() const
{
    return cone_name.c_str();
}

} // namespace figures
