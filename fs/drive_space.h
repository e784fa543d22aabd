#pragma once
// The space of a drive: how much is free and how large it is. Figures are
// wanted only where they are real: a drive that cannot be measured (gone,
// not ready, the call refused) has no figures at all, never zeros, and
// whoever shows drives leaves it out.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ravel {

struct DriveSpace {
  int64_t Free = 0;   // bytes free to the caller (quotas counted)
  int64_t Total = 0;  // bytes the drive holds in all
};

// "C:" for a path on a drive letter ("C:\...", "\\?\C:\..."), upper case;
// empty for any other path (a share, a relative path).
std::wstring driveOf(std::wstring_view path);

// True for a drive letter of a fixed disk ("C:"), not removable, remote
// or optical.
bool isFixedDrive(std::wstring_view drive);

// The drive's space now ("C:"), or none when it cannot be measured.
std::optional<DriveSpace> measureDrive(std::wstring_view drive);

// A seam for tests: measureDrive asks `source` instead of the system while
// one is installed (null removes it). It must outlive every measurement.
using DriveSpaceSource = std::function<std::optional<DriveSpace>(std::wstring_view drive)>;
void setDriveSpaceSource(const DriveSpaceSource* source);

}  // namespace ravel
