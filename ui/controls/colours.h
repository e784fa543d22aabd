#pragma once
// The program's own colours, in one place, so that the windows that share
// a look share the values: the main window's header, summary and strip,
// the quiet text of hints, the drive band's bars and the space map's
// share bars. Everything else takes the system's colours.
#include <windows.h>

namespace ravel::colours {

constexpr COLORREF headerBlue = RGB(47, 123, 255);
constexpr COLORREF summaryBack = RGB(234, 241, 255);
constexpr COLORREF hintText = RGB(113, 134, 163);  // hints and the maker's line
constexpr COLORREF stripBack = RGB(236, 239, 243);
constexpr COLORREF white = RGB(255, 255, 255);

constexpr COLORREF bandBack = RGB(246, 248, 251);
constexpr COLORREF bandText = RGB(51, 51, 51);
constexpr COLORREF barTrack = RGB(221, 226, 233);
constexpr COLORREF usedSpace = RGB(118, 145, 186);
constexpr COLORREF cleanable = RGB(255, 150, 30);
constexpr COLORREF shareBar = RGB(120, 165, 235);

}  // namespace ravel::colours
