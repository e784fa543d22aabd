// Counts what a clean run writes to keep its record: the manifest saves
// and the journal. The link routes the calls through here (--wrap), so the
// figures are the bytes really written, without touching the engine.
#include <windows.h>

#include "bench/measure.h"
#include "data/data_folder.h"
#include "staging/manifest.h"
#include "win/long_path.h"

namespace {
int64_t g_saves = 0;
int64_t g_savedBytes = 0;
int64_t g_journalBytes = 0;
}  // namespace

// The symbols the linker pairs with saveManifest's mangled name.
extern "C" ravel::MaybeError __real__ZN5ravel12saveManifestERKNS_13batchManifestE(const ravel::batchManifest& manifest);

extern "C" ravel::MaybeError __wrap__ZN5ravel12saveManifestERKNS_13batchManifestE(const ravel::batchManifest& manifest) {
  ravel::MaybeError e = __real__ZN5ravel12saveManifestERKNS_13batchManifestE(manifest);
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!e && ::GetFileAttributesExW(ravel::osPath(ravel::manifestPath(manifest.ID)).c_str(), GetFileExInfoStandard, &data)) {
    ++g_saves;
    g_savedBytes += static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
  }
  return e;
}

// The journal's writes: writeAllFlushed is called from outside its own
// file only by the batch journal (the data files' whole writes call it
// within fs/whole_file.cpp, where the link does not reroute the call).
extern "C" ravel::MaybeError __real__ZN5ravel15writeAllFlushedEPvRKNSt7__cxx1112basic_stringIwSt11char_traitsIwESaIwEEESt17basic_string_viewIcS3_IcEE(
    HANDLE file, const std::wstring& path, std::string_view bytes);

extern "C" ravel::MaybeError __wrap__ZN5ravel15writeAllFlushedEPvRKNSt7__cxx1112basic_stringIwSt11char_traitsIwESaIwEEESt17basic_string_viewIcS3_IcEE(
    HANDLE file, const std::wstring& path, std::string_view bytes) {
  ravel::MaybeError e =
      __real__ZN5ravel15writeAllFlushedEPvRKNSt7__cxx1112basic_stringIwSt11char_traitsIwESaIwEEESt17basic_string_viewIcS3_IcEE(
          file, path, bytes);
  if (!e) g_journalBytes += static_cast<int64_t>(bytes.size());
  return e;
}

namespace ravel::bench {

SaveCount manifestSaves() { return {g_saves, g_savedBytes, g_journalBytes}; }

}  // namespace ravel::bench
