#include "fs/drive_space.h"

#include <windows.h>

#include <atomic>
#include <cwctype>

namespace ravel {

namespace {
std::atomic<const DriveSpaceSource*> g_source{nullptr};
}

std::wstring driveOf(std::wstring_view path) {
  if (path.starts_with(L"\\\\?\\") || path.starts_with(L"\\??\\")) path.remove_prefix(4);
  if (path.size() < 2 || path[1] != L':' || !std::iswalpha(path[0]) || path[0] > 0x7F) return {};
  return {static_cast<wchar_t>(std::towupper(path[0])), L':'};
}

bool isFixedDrive(std::wstring_view drive) {
  const std::wstring letter = driveOf(drive);
  if (letter.empty()) return false;
  const wchar_t root[] = {letter[0], L':', L'\\', 0};
  return ::GetDriveTypeW(root) == DRIVE_FIXED;
}

std::optional<DriveSpace> measureDrive(std::wstring_view drive) {
  if (const DriveSpaceSource* source = g_source.load(std::memory_order_acquire)) return (*source)(drive);
  const std::wstring letter = driveOf(drive);
  if (letter.empty()) return std::nullopt;
  const wchar_t root[] = {letter[0], L':', L'\\', 0};
  ULARGE_INTEGER freeToCaller{}, total{}, freeInAll{};
  if (!::GetDiskFreeSpaceExW(root, &freeToCaller, &total, &freeInAll) || total.QuadPart == 0) return std::nullopt;
  return DriveSpace{static_cast<int64_t>(freeToCaller.QuadPart), static_cast<int64_t>(total.QuadPart)};
}

void setDriveSpaceSource(const DriveSpaceSource* source) { g_source.store(source, std::memory_order_release); }

}  // namespace ravel
