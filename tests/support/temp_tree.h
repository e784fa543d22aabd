#pragma once
// Fixtures for file tests: a fresh folder tree per test, file times set
// where a test needs them, and environment variables restored afterwards.
#include <optional>
#include <string>
#include <string_view>

#include "common/file_time.h"

namespace ravel::test {

// A time comfortably outside the recent-files guard.
FileTime longAgo();
FileTime hoursAgo(double hours);

class TempTree {
 public:
  TempTree();
  ~TempTree();
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::wstring& root() const { return root_; }
  std::wstring path(std::wstring_view rel) const;
  // Creates the file (and its parents) with the content and time given.
  std::wstring file(std::wstring_view rel, std::string_view content = "x", FileTime modTime = longAgo());
  std::wstring dir(std::wstring_view rel);

 private:
  std::wstring root_;
};

void writeFile(const std::wstring& path, std::string_view content, FileTime modTime = longAgo());
void setModTime(const std::wstring& path, FileTime modTime);
std::optional<std::string> readFile(const std::wstring& path);
bool pathExists(const std::wstring& path);
// Creates the folder with its missing parents.
void makeDirs(const std::wstring& path);
void removeTree(const std::wstring& path);

// Sets (or, with nullopt, unsets) an environment variable of this process
// for the scope's lifetime.
class ScopedEnv {
 public:
  ScopedEnv(const wchar_t* name, std::optional<std::wstring> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::wstring name_;
  std::optional<std::wstring> old_;
};

// The folder where the link fixtures were planted as Unix symlinks before
// the tests ran (tests/support/plant_links.sh).
std::wstring linkFixtures();

}  // namespace ravel::test
