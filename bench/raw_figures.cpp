// The floors: the plainest Win32 loops that do what the engine does, with
// no checks, no sorting and no bookkeeping beyond what the loop needs.
#include <windows.h>

#include <cstdio>
#include <vector>

#include "bench/figures.h"
#include "data/data_folder.h"

namespace ravel::bench {

namespace {

// Every file below `root`, depth first, from FindFirstFileExW listings.
template <class OnFile>
void rawWalk(const std::wstring& root, OnFile onFile) {
  std::vector<std::wstring> pending{root};
  WIN32_FIND_DATAW data;
  while (!pending.empty()) {
    std::wstring folder = std::move(pending.back());
    pending.pop_back();
    HANDLE find = ::FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                     FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) continue;
    do {
      const wchar_t* n = data.cFileName;
      if (n[0] == L'.' && (n[1] == 0 || (n[1] == L'.' && n[2] == 0))) continue;
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) pending.push_back(folder + L"\\" + n);
        continue;
      }
      onFile(folder, data);
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
  }
}

std::vector<std::wstring> rawFileList(const std::wstring& root) {
  std::vector<std::wstring> files;
  rawWalk(root, [&](const std::wstring& folder, const WIN32_FIND_DATAW& data) {
    files.push_back(folder + L"\\" + data.cFileName);
  });
  return files;
}

std::wstring rawManifestPath() { return dataDir() + L"\\raw-manifest.json"; }

}  // namespace

Report rawScan(const std::wstring& folder) {
  Measurement m;
  int64_t files = 0, bytes = 0;
  rawWalk(folder, [&](const std::wstring&, const WIN32_FIND_DATAW& data) {
    ++files;
    bytes += static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
  });
  Report r = m.report(files);
  r.extra.emplace_back("bytes", bytes);
  return r;
}

Report rawStage(const std::wstring& folder) {
  Measurement m;
  std::vector<std::wstring> files = rawFileList(folder);
  const std::wstring batch = stagingRoot() + L"\\raw";
  ::CreateDirectoryW(dataDir().c_str(), nullptr);
  ::CreateDirectoryW(stagingRoot().c_str(), nullptr);
  ::CreateDirectoryW(batch.c_str(), nullptr);
  int64_t moved = 0;
  wchar_t number[16];
  for (size_t i = 0; i < files.size(); ++i) {
    std::swprintf(number, std::size(number), L"\\%08zu", i);
    if (::MoveFileExW(files[i].c_str(), (batch + number).c_str(), MOVEFILE_REPLACE_EXISTING)) ++moved;
  }
  return m.report(moved);
}

Report rawDelete(const std::wstring& folder) {
  Measurement m;
  int64_t deleted = 0;
  for (const std::wstring& file : rawFileList(folder))
    if (::DeleteFileW(file.c_str())) ++deleted;
  return m.report(deleted);
}

Report rawManifestWrite(int64_t entries) {
  const std::string bytes = manifestJson(benchBatch(entries));
  ::CreateDirectoryW(dataDir().c_str(), nullptr);
  Measurement m;
  HANDLE file = ::CreateFileW(rawManifestPath().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
  DWORD written = 0;
  bool ok = file != INVALID_HANDLE_VALUE && ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
            written == bytes.size() && ::FlushFileBuffers(file);
  if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
  Report r = m.report(ok ? entries : 0);
  r.extra.emplace_back("bytes", static_cast<int64_t>(bytes.size()));
  return r;
}

Report rawManifestRead() {
  Measurement m;
  HANDLE file = ::CreateFileW(rawManifestPath().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  std::string bytes;
  if (file != INVALID_HANDLE_VALUE) {
    LARGE_INTEGER size{};
    ::GetFileSizeEx(file, &size);
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD got = 0;
    if (!::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr)) got = 0;
    bytes.resize(got);
    ::CloseHandle(file);
  }
  Report r = m.report(0);
  r.extra.emplace_back("bytes", static_cast<int64_t>(bytes.size()));
  return r;
}

}  // namespace ravel::bench
