#pragma once
// The plain widgets a window makes for itself: a child of a system class
// with an id, and a virtual report list whose rows the window supplies.
// Both start hidden or shown as `style` says, at no size, for a layout to
// place.
#include <windows.h>

#include <initializer_list>

namespace ravel {

// A child of `parent`, clipped by its siblings; null when it cannot be made.
HWND createChild(HWND parent, const wchar_t* className, const wchar_t* text, DWORD style, UINT id, DWORD exStyle = 0);

// A virtual report list (LVS_OWNERDATA) with full-row selection and the
// given column titles; the columns whose bit is set in `rightAligned` hold
// figures. `multiple` lets more than one row be selected. Null on failure.
HWND createVirtualList(HWND parent, UINT id, const wchar_t* const* titles, int columns, unsigned rightAligned,
                       bool multiple);

// Gives a report list's columns after the first the widths given (96-dpi
// units, at `dpi`); the first takes the rest of the list's width, and at
// least `leastFirst` units.
void fitListColumns(HWND list, std::initializer_list<int> widths, unsigned dpi, int leastFirst = 140);

}  // namespace ravel
