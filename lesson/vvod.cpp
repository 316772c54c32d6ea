// The dimension input: the one place where the program reads standard input. (The closing key
// wait reads the console itself.)

#include "console/cp866.h"
#include "console/standard_streams.h"
#include "figures.h"
#include "numbers/read_number.h"

namespace figures {

namespace {
// "высоту" stands below "радиус": the eight blanks are as wide as "Введите ".
constexpr auto radius_prompt = console::cp866(u8"\nВведите радиус  ");
constexpr auto height_prompt = console::cp866(u8"\n        высоту  ");
} // namespace

void zilindr::vvod()
{
    console::standard_output() << radius_prompt;
    reader::read_number(console::standard_input(), r);
    console::standard_output() << height_prompt;
    reader::read_number(console::standard_input(), h);
}

} // namespace figures
