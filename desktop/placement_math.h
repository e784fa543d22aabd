#pragma once
// The arithmetic of window placement, in 96-dpi units (device-independent
// pixels), apart from any window so that it can be checked case by case.
#include <cstdint>
#include <optional>

#include "common/window_bounds.h"

namespace ravel {

// A window's DPI as a scale (DPI / 96); 1 when the DPI is unknown (0).
double dpiScale(unsigned dpi);

// The work area in device-independent pixels: each value divided by the
// scale and truncated, unless the result would be smaller than 400 x 300,
// in which case the pixel values stand as they are.
winBounds dipWorkArea(const winBounds& pixels, double scale);

// Where the main window opens: the remembered bounds when their size is
// within 720..4000 x 480..3000, else a default size centred in the area.
winBounds startupBounds(const winBounds& area, const std::optional<winBounds>& remembered);

// The bounds worth remembering: a normal window of at least 720 x 480.
std::optional<winBounds> boundsToRemember(const winBounds& current, bool minimised, bool maximised);

// A dialog of the given size centred over its owner, but never starting
// left of or above the owner's edge.
winBounds centeredBounds(const winBounds& owner, int64_t width, int64_t height);

// A window of the given size centred over its owner, made no larger than
// `area` (the work area) and moved inside it.
winBounds fittedBounds(const winBounds& owner, const winBounds& area, int64_t width, int64_t height);

}  // namespace ravel
