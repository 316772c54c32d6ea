#pragma once

// The texts of the run, in code page 866. A line break starts a text and never ends one. The
// other texts live with the operations that own them, by design: the two prompts with vvod
// (vvod.cpp), the names "Конус" and "Цилиндр" with imya (figures.cpp).

#include "console/cp866.h"

namespace demo {

inline constexpr auto line_break = console::cp866(u8"\n");
inline constexpr auto name_end = console::cp866(u8" u"); // the Latin u, the pointer's name

// Both labels are 18 characters wide after the tab, so the numbers of a group line up.
inline constexpr auto area_label = console::cp866(u8"\n\tПлощадь основания ");
inline constexpr auto volume_label = console::cp866(u8"\n\tОбъем             ");

inline constexpr auto as_cylinder = console::cp866(u8"\nРассмотрим u как указатель на цилиндр");
inline constexpr auto closing = console::cp866(u8"\n Для выхода - нажмите клавишу");

} // namespace demo
