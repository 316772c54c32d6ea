#pragma once

// Every text the program writes, as the bytes of code page 866 that its byte tables give, typed
// out by hand rather than made by the encoder under test. A line break is the single byte 0x0A,
// as the program hands it to its output; on_screen() gives what text mode makes of it.

#include <string>

namespace test_support {

namespace texts {
// The names that imya returns.
inline const std::string cone_name = "\x8A\xAE\xAD\xE3\xE1";             // Конус
inline const std::string cylinder_name = "\x96\xA8\xAB\xA8\xAD\xA4\xE0"; // Цилиндр

// The prompts of vvod: "Введите радиус  " and below it "        высоту  ".
inline const std::string radius_prompt =
    "\n\x82\xA2\xA5\xA4\xA8\xE2\xA5 \xE0\xA0\xA4\xA8\xE3\xE1  ";
inline const std::string height_prompt = "\n        \xA2\xEB\xE1\xAE\xE2\xE3  ";

// The run's own texts.
inline const std::string name_start = "\n";
inline const std::string name_end = " u";
inline const std::string area_label =
    "\n\t\x8F\xAB\xAE\xE9\xA0\xA4\xEC \xAE\xE1\xAD\xAE\xA2\xA0\xAD\xA8\xEF "; // Площадь основания
inline const std::string volume_label = "\n\t\x8E\xA1\xEA\xA5\xAC" + std::string(13, ' '); // Объем
inline const std::string as_cylinder = // Рассмотрим u как указатель на цилиндр
    "\n\x90\xA0\xE1\xE1\xAC\xAE\xE2\xE0\xA8\xAC u \xAA\xA0\xAA "
    "\xE3\xAA\xA0\xA7\xA0\xE2\xA5\xAB\xEC \xAD\xA0 \xE6\xA8\xAB\xA8\xAD\xA4\xE0";
inline const std::string closing = // Для выхода - нажмите клавишу
    "\n \x84\xAB\xEF \xA2\xEB\xE5\xAE\xA4\xA0 - \xAD\xA0\xA6\xAC\xA8\xE2\xA5 "
    "\xAA\xAB\xA0\xA2\xA8\xE8\xE3";
} // namespace texts

// A text as standard output writes it: every line feed as a carriage return and a line feed.
inline std::string on_screen(const std::string& text)
{
    std::string written;
    for (const char c : text) {
        if (c == '\n') {
            written += '\r';
        }
        written += c;
    }
    return written;
}

// Everything a run writes, for the three numbers it prints (the area twice).
inline std::string run_output(const std::string& area, const std::string& cone_volume,
                              const std::string& cylinder_volume)
{
    using namespace texts;
    return on_screen(name_start + cone_name + name_end + radius_prompt + height_prompt +
                     area_label + area + volume_label + cone_volume + as_cylinder + name_start +
                     cylinder_name + name_end + area_label + area + volume_label + cylinder_volume +
                     closing);
}

// A text without the line break that begins it: what a test looks for on a terminal's screen.
inline std::string after_line_break(const std::string& text)
{
    return text.substr(text.find_first_not_of('\n'));
}

} // namespace test_support
