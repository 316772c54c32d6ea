// What the compiler makes of the figures' objects in the build it is compiled in, as JSON, for
// layout-test.mjs to hold against the layout that the build read from the DWARF: each figure's
// size, the offsets of r and h, and where the table pointer sits, if there is one.
#include "figures.h"

#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {

using figures::konus;
using figures::okr;
using figures::zilindr;

// r and h are protected: a class derived from the figure names them.
template <class Figure>
struct Fields : Figure
{
    static constexpr auto radius() { return &Fields::r; }
    static constexpr auto height() { return &Fields::h; }
};

std::ptrdiff_t offset(const void* figure, const float& field)
{
    return reinterpret_cast<const char*>(&field) - static_cast<const char*>(figure);
}

template <class Figure>
std::array<unsigned char, sizeof(Figure)> bytes(const Figure& figure)
{
    std::array<unsigned char, sizeof(Figure)> copy;
    std::memcpy(copy.data(), static_cast<const void*>(&figure),
                sizeof(Figure)); // the table pointer too
    return copy;
}

// Value-initialised, a cone and a cylinder hold zeros but for the table pointer, which points at
// each class's own table: the aligned pointer-sized word around the first byte where they differ.
// -1 where none differs.
std::ptrdiff_t table_pointer()
{
    static_assert(sizeof(konus) == sizeof(zilindr));
    const auto cone = bytes(konus{});
    const auto cylinder = bytes(zilindr{});
    for (std::size_t i = 0; i < cone.size(); ++i) {
        if (cone[i] != cylinder[i]) {
            return static_cast<std::ptrdiff_t>(i / sizeof(void*) * sizeof(void*));
        }
    }
    return -1;
}

} // namespace

int main()
{
    const okr circle{};
    const konus cone{};
    const zilindr cylinder{};
    const std::ptrdiff_t table = table_pointer();
    std::printf("{\"pointer\":%zu,\"okr\":{\"size\":%zu,\"r\":%td},", sizeof(void*), sizeof(okr),
                offset(&circle, circle.*Fields<okr>::radius()));
    std::printf("\"zilindr\":{\"size\":%zu,\"r\":%td,\"h\":%td,\"table\":%td},", sizeof(zilindr),
                offset(&cylinder, cylinder.*Fields<zilindr>::radius()),
                offset(&cylinder, cylinder.*Fields<zilindr>::height()), table);
    std::printf("\"konus\":{\"size\":%zu,\"r\":%td,\"h\":%td,\"table\":%td}}\n", sizeof(konus),
                offset(&cone, cone.*Fields<konus>::radius()),
                offset(&cone, cone.*Fields<konus>::height()), table);
}
