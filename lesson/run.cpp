#include "run.h"

#include "console/console.h"
#include "console/standard_streams.h"
#include "figures.h"
#include "numbers/number_format.h"
#include "texts.h"

namespace demo {

namespace {
// A result rounded to the nearest float, as it is printed.
std::string number(figures::Extended result)
{
    return format_number(result.to_float());
}
} // namespace

void run()
{
    using figures::konus;
    using figures::zilindr;
    console::TextOutput& out = console::standard_output();

    // The empty braces make r and h 0 (konus is an aggregate, whose base zilindr they
    // value-initialise), so that a dimension whose read fails holds 0 rather than garbage. The
    // object lives until the process ends.
    konus* u = new konus{};

    // Through its own static type, the cone answers as a cone.
    out << line_break << u->imya() << name_end;
    u->vvod();
    out << area_label << number(u->ploshad());
    out << volume_label << number(u->obem());

    // The same object through a cylinder pointer: the cylinder's operations are chosen at compile
    // time, so it answers with the cylinder's name and volume.
    out << as_cylinder;
    out << line_break << static_cast<zilindr*>(u)->imya() << name_end;
    out << area_label << number(static_cast<zilindr*>(u)->ploshad());
    out << volume_label << number(static_cast<zilindr*>(u)->obem());

    out << closing;
    console::wait_for_key();
}

} // namespace demo
