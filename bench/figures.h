#pragma once
// The figures one benchmark run can measure. Each takes Windows paths and
// returns what it did; the engine figures go through the program's own
// code, the raw ones through the plainest Win32 loop that does the same.
#include <cstdint>
#include <string>

#include "bench/measure.h"
#include "staging/manifest.h"

namespace ravel::bench {

// A category whose one location is the tree at `folder`, its folders
// listed by `threads` threads (0: one per core, as the programs run).
Report engineScan(const std::wstring& folder, unsigned threads = 0);
// The same scan (the pool as the programs run it) with the user's
// exclusion list installed: `entries` places that exclude nothing in the
// tree, so that every file is still weighed and only the judging costs.
// The same scan with every folder listing held up 1 ms first, as on a
// cold disk or a network share.
Report engineScanSlowListing(const std::wstring& folder, unsigned threads);
Report engineScanExcluded(const std::wstring& folder, int64_t entries);
Report engineCollect(const std::wstring& folder);
// The space map's size tree of the tree at `folder`, walked as the
// programs walk it; reports the tree's own bytes beside the peak memory.
// The space map's walk; threads 0 takes the machine's count.
Report engineSpace(const std::wstring& folder, unsigned threads = 0);
// A clean run of one category (staged or direct) over `folder`; the data
// folder is wherever LOCALAPPDATA points.
Report engineClean(const std::wstring& folder, bool stage);
Report engineManifestSave(int64_t entries);
// manifestJson alone: the part of a save that is not I/O.
Report engineManifestText(int64_t entries);
Report engineManifestLoad();
// Reading, parsing, bounding and detecting a rules file.
Report engineRulesLoad(const std::wstring& file);
// The scan of a rule whose one FileKey is `folder`, recursive, every name.
Report engineRuleScan(const std::wstring& folder);

// The file list of the user temp category with TEMP at `folder`, as the
// window opens it and fills it; `open_us` is the time to the dialog shown.
Report previewWindow(const std::wstring& folder);
// The UI thread's round trip while the window program scans `folder`:
// the worst and the median wait of a step posted every 10 ms.
Report uiRoundTrip(const std::wstring& folder);
// The treemap of an in-memory size tree of `files` files laid out whole at
// 1360×960 (`picture_us`: the window's picture of it, layout and cushions).
Report treemapLayout(int64_t files);
// A full repaint of that map from its cached picture: a paint's median.
Report treemapRepaint(int64_t files);
// The UI thread's round trip while the space map walks `folder`.
Report spaceRoundTrip(const std::wstring& folder);

// The duplicate search over the tree at `folder`, timed after the walk
// that collects it (whose time it reports as walk_us), with the bytes it
// read and the bytes of the duplicate groups it found.
Report engineDuplicates(const std::wstring& folder);
// SHA-256 of each file `listFile` names (one Windows path a line), read
// whole in 1 MB blocks: the floor of any duplicate search.
Report rawDuplicates(const std::wstring& listFile);

Report rawScan(const std::wstring& folder);
// The plain listing loop on `threads` threads sharing one stack of folders,
// in no order: how far listing alone gains from threads here.
Report rawScanThreads(const std::wstring& folder, unsigned threads);
// Moves every file below `folder` into the staging layout of batch "raw".
Report rawStage(const std::wstring& folder);
Report rawDelete(const std::wstring& folder);
// The bytes saveManifest would write, written and read back plainly
// (create, write, flush; open, read).
Report rawManifestWrite(int64_t entries);
Report rawManifestRead();

// The batch both manifest figures write: `entries` files of a tree three
// folders deep, staged under a fixed id.
batchManifest benchBatch(int64_t entries);

}  // namespace ravel::bench
