#pragma once

// The three figures of the demonstration: a circle, the cylinder standing on it, and the cone
// standing on the same circle.
//
// Nothing here is virtual, on purpose. konus declares its own obem and imya under the same
// names as zilindr's, and so hides them: through a konus pointer, u->obem() looks the name up in
// konus, finds konus::obem there and looks no further. Through a zilindr pointer the lookup starts
// in zilindr and finds zilindr::obem, and since obem is not virtual that is the function that
// runs: it is chosen when the program is compiled, by the pointer's static type, whatever the
// object is. A konus reached through a zilindr pointer therefore answers with the cylinder's name
// and the cylinder's volume. Without a table of virtual functions an object holds its dimensions
// and nothing else.
//
// The destructors are not virtual either, and that has a price: deleting a konus through a
// zilindr pointer is undefined behaviour, even where nothing seems to go wrong, since only the
// static type's destructor is known there.
// So the run never deletes its cone through a base pointer (it never deletes it at all). A virtual
// destructor would make that delete well defined, running konus's destructor first, but it would
// also make the classes polymorphic: a table pointer in every object, which the lesson has none of.
//
// The results are Extended: the x87's 80-bit extended format, computed by the program itself so
// that every processor and compiler prints the same numbers.

#include "numbers/extended.h"

#include <type_traits>

namespace figures {

// The circle at the base of both solids.
class okr
{
public:
    // The area of the circle, pi * r * r, in extended precision.
    Extended ploshad() const;

protected:
    float r; // the radius: left unset by construction, stored by vvod
};

// A right circular cylinder over the circle.
class zilindr : public okr
{
public:
    // The volume: base area times height.
    Extended obem() const;

    // Asks for the radius and the height and reads them from standard input.
    void vvod();

    // "Цилиндр", in code page 866.
    const char* imya() const;

protected:
    float h; // the height: left unset by construction, stored by vvod
};

// A right circular cone over the same circle: no data of its own.
class konus : public zilindr
{
public:
    // The volume: a third of base area times height. Hides zilindr::obem.
    Extended obem() const;

    // "Конус", in code page 866. Hides zilindr::imya.
    const char* imya() const;
};

// The lesson depends on these: no hidden table pointer, no data beyond the dimensions.
static_assert(!std::is_polymorphic_v<okr> && !std::is_polymorphic_v<zilindr> &&
              !std::is_polymorphic_v<konus>);
static_assert(sizeof(okr) == 4 && sizeof(zilindr) == 8 && sizeof(konus) == 8);

} // namespace figures
