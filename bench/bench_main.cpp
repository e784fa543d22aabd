// ravelmoss-bench: measures one figure per run and prints it as one line of
// key=value pairs. scripts/bench builds the trees, runs the figures in
// interleaved rounds and writes the table.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "bench/figures.h"
#include "fs/held_folder.h"

namespace {

constexpr wchar_t kUsage[] =
    L"usage: ravelmoss-bench DATA FIGURE [ARG]\n"
    L"  DATA is the folder LOCALAPPDATA points to for the run (the data folder is DATA\\Ravelmoss)\n"
    L"  figures: scan DIR | scan-one-thread DIR | scan-threads DIR N | scan-slow-listing DIR N | scan-excluded DIR N |\n"
    L"           scan-raw DIR | scan-raw-threads DIR N | collect DIR | space DIR | space-one-thread DIR | stage DIR | stage-raw DIR | delete DIR |\n"
    L"           delete-as-on-windows DIR | delete-raw DIR | manifest-save N | manifest-text N |\n"
    L"           manifest-write-raw N | manifest-load | manifest-read-raw | rules-load FILE |\n"
    L"           rule-scan DIR | preview-window DIR | ui-roundtrip DIR | duplicates DIR |\n"
    L"           duplicates-raw LISTFILE | map-layout N | map-repaint N | map-roundtrip DIR\n";

bool is(const wchar_t* a, const wchar_t* b) { return std::wcscmp(a, b) == 0; }

}  // namespace

int wmain(int argc, wchar_t** argv) {
  using namespace ravel::bench;
  if (argc < 3) {
    std::fwprintf(stderr, L"%ls", kUsage);
    return 2;
  }
  // Everything the run stages or saves stays inside the benchmark's tree.
  ::SetEnvironmentVariableW(L"LOCALAPPDATA", argv[1]);
  const wchar_t* figure = argv[2];
  const std::wstring arg = argc > 3 ? argv[3] : L"";
  const long long count = argc > 3 ? std::wcstoll(argv[3], nullptr, 10) : 0;
  const unsigned threads = argc > 4 ? static_cast<unsigned>(std::wcstoul(argv[4], nullptr, 10)) : 0;

  Report report;
  if (is(figure, L"scan")) report = engineScan(arg);
  else if (is(figure, L"scan-one-thread")) report = engineScan(arg, 1);
  else if (is(figure, L"scan-excluded")) report = engineScanExcluded(arg, argc > 4 ? std::wcstoll(argv[4], nullptr, 10) : 0);
  else if (is(figure, L"scan-threads")) report = engineScan(arg, threads);
  else if (is(figure, L"scan-slow-listing")) report = engineScanSlowListing(arg, threads);
  else if (is(figure, L"scan-raw")) report = rawScan(arg);
  else if (is(figure, L"scan-raw-threads")) report = rawScanThreads(arg, threads);
  else if (is(figure, L"collect")) report = engineCollect(arg);
  else if (is(figure, L"space")) report = engineSpace(arg);
  else if (is(figure, L"space-one-thread")) report = engineSpace(arg, 1);
  else if (is(figure, L"stage")) report = engineClean(arg, true);
  else if (is(figure, L"stage-raw")) report = rawStage(arg);
  else if (is(figure, L"delete")) report = engineClean(arg, false);
  else if (is(figure, L"delete-as-on-windows")) {
    // Without the per-file name check that only Wine needs (its opens
    // follow a link to a file): what the engine costs where links open as
    // themselves. The benchmark's trees hold no links.
    ravel::assumeLinksOpenAsThemselvesForBenchmark();
    report = engineClean(arg, false);
  } else if (is(figure, L"delete-raw")) report = rawDelete(arg);
  else if (is(figure, L"manifest-save")) report = engineManifestSave(count);
  else if (is(figure, L"manifest-text")) report = engineManifestText(count);
  else if (is(figure, L"manifest-write-raw")) report = rawManifestWrite(count);
  else if (is(figure, L"manifest-load")) report = engineManifestLoad();
  else if (is(figure, L"manifest-read-raw")) report = rawManifestRead();
  else if (is(figure, L"rules-load")) report = engineRulesLoad(arg);
  else if (is(figure, L"rule-scan")) report = engineRuleScan(arg);
  else if (is(figure, L"duplicates")) report = engineDuplicates(arg);
  else if (is(figure, L"duplicates-raw")) report = rawDuplicates(arg);
  else if (is(figure, L"preview-window")) report = previewWindow(arg);
  else if (is(figure, L"ui-roundtrip")) report = uiRoundTrip(arg);
  else if (is(figure, L"map-layout")) report = treemapLayout(count);
  else if (is(figure, L"map-repaint")) report = treemapRepaint(count);
  else if (is(figure, L"map-roundtrip")) report = spaceRoundTrip(arg);
  else {
    std::fwprintf(stderr, L"%ls", kUsage);
    return 2;
  }
  print(report);
  return 0;
}
