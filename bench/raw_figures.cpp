// The floors: the plainest Win32 loops that do what the engine does, with
// no checks, no sorting and no bookkeeping beyond what the loop needs.
#include <windows.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "bench/figures.h"
#include "data/data_folder.h"

namespace ravel::bench {

namespace {

// Lists one folder: its files to `onFile`, its real sub-folders to `onFolder`.
template <class OnFile, class OnFolder>
void rawList(const std::wstring& folder, WIN32_FIND_DATAW& data, OnFile onFile, OnFolder onFolder) {
  HANDLE find = ::FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                   FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    const wchar_t* n = data.cFileName;
    if (n[0] == L'.' && (n[1] == 0 || (n[1] == L'.' && n[2] == 0))) continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) onFolder(folder + L"\\" + n);
      continue;
    }
    onFile(data);
  } while (::FindNextFileW(find, &data));
  ::FindClose(find);
}

// Every file below `root`, depth first, from FindFirstFileExW listings.
template <class OnFile>
void rawWalk(const std::wstring& root, OnFile onFile) {
  std::vector<std::wstring> pending{root};
  WIN32_FIND_DATAW data;
  while (!pending.empty()) {
    const std::wstring folder = std::move(pending.back());
    pending.pop_back();
    rawList(
        folder, data, [&](const WIN32_FIND_DATAW& d) { onFile(folder, d); },
        [&](std::wstring sub) { pending.push_back(std::move(sub)); });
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

Report rawScanThreads(const std::wstring& folder, unsigned threads) {
  // One shared stack of folders; a thread that finds it empty while others
  // still list waits for them. No order is kept: this is the ceiling of
  // listing on several threads, not a walk.
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::wstring> pending{folder};
  unsigned busy = 0;
  int64_t files = 0, bytes = 0;
  auto work = [&] {
    WIN32_FIND_DATAW data;
    int64_t myFiles = 0, myBytes = 0;
    std::vector<std::wstring> found;
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      changed.wait(lock, [&] { return !pending.empty() || busy == 0; });
      if (pending.empty()) break;
      std::wstring next = std::move(pending.back());
      pending.pop_back();
      ++busy;
      lock.unlock();
      found.clear();
      rawList(
          next, data,
          [&](const WIN32_FIND_DATAW& d) {
            ++myFiles;
            myBytes += static_cast<int64_t>((static_cast<uint64_t>(d.nFileSizeHigh) << 32) | d.nFileSizeLow);
          },
          [&](std::wstring sub) { found.push_back(std::move(sub)); });
      lock.lock();
      --busy;
      for (std::wstring& f : found) pending.push_back(std::move(f));
      changed.notify_all();
    }
    files += myFiles;
    bytes += myBytes;
  };
  Measurement m;
  std::vector<std::thread> others;
  for (unsigned i = 1; i < threads; ++i) others.emplace_back(work);
  work();
  for (std::thread& t : others) t.join();
  Report r = m.report(files);
  r.extra.emplace_back("bytes", bytes);
  r.extra.emplace_back("threads", threads);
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
