#pragma once

namespace ravel {

// Asks Windows to refuse redirections (junctions, mount points) created by
// non-administrators when this elevated process follows them. Available
// from Windows 10 22H2; elsewhere (and under Wine) it quietly does nothing.
void enableRedirectionTrust();

}  // namespace ravel
