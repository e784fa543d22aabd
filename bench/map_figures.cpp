// The space map's figures: the treemap layout of a size tree of a million
// files (built in memory, so the figure is the layout's alone), a full
// repaint of the map from its cached picture at 1360×960, and the UI
// thread's round trip while the window walks a tree on disk.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bench/figures.h"
#include "bench/round_trip_probe.h"
#include "engine/space_tree.h"
#include "ui/state/app_state.h"
#include "ui/app/main_window.h"
#include "ui/controls/treemap_view.h"
#include "ui/dialogs/space_window.h"
#include "ui/models/space_map_model.h"

namespace ravel::bench {

namespace {

constexpr int kMapWidth = 1360, kMapHeight = 960;

// A walked tree of `files` files without the disk: 100 folders of 100
// folders, the files spread over them, sizes from bytes to gigabytes and
// twenty types.
std::unique_ptr<SpaceTree> memoryTree(int64_t files) {
  auto tree = std::make_unique<SpaceTree>(L"C:\\bench");
  constexpr int kFolders = 100;
  std::vector<std::wstring> names;
  std::vector<NewSpaceEntry> entries;
  const auto add = [&](SpaceIndex parent, int count, bool folder, uint32_t& seed) {
    names.clear();
    entries.clear();
    static const wchar_t* const types[] = {L".mp4", L".jpg", L".dll", L".exe", L".log", L".zip", L".iso",
                                           L".txt", L".png", L".pdf", L".docx", L".vhdx", L".tmp", L".cab",
                                           L".msi", L".json", L".dat", L".bin", L".mkv", L""};
    for (int i = 0; i < count; ++i) names.push_back((folder ? L"d" : L"f") + std::to_wstring(100000 + i) +
                                                    (folder ? L"" : types[i % 20]));
    for (int i = 0; i < count; ++i) {
      seed = seed * 1103515245u + 12345u;
      const int64_t size = folder ? 0 : int64_t((seed >> 8) % 4096 + 1) << ((seed >> 4) % 20);
      entries.push_back({names[i], folder ? SpaceKind::folder : SpaceKind::file, size, 0, 0});
    }
    return tree->addChildren(parent, entries);
  };
  uint32_t seed = 7;
  const SpaceIndex top = add(kSpaceRoot, kFolders, true, seed);
  const int64_t perFolder = std::max<int64_t>(1, files / (kFolders * kFolders));
  int64_t placed = 0;
  for (int a = 0; a < kFolders; ++a) {
    const SpaceIndex middle = add(top + a, kFolders, true, seed);
    for (int b = 0; b < kFolders; ++b) {
      const int64_t count = a == kFolders - 1 && b == kFolders - 1 ? files - placed : std::min(perFolder, files - placed);
      if (count > 0) add(middle + b, static_cast<int>(count), false, seed);
      placed += std::max<int64_t>(count, 0);
      tree->markComplete(middle + b);
    }
    tree->markComplete(top + a);
  }
  tree->markComplete(kSpaceRoot);
  tree->setState(SpaceWalkState::done);
  return tree;
}

}  // namespace

Report treemapLayout(int64_t files) {
  const std::unique_ptr<SpaceTree> tree = memoryTree(files);
  SpaceTypeColours colours;
  Stopwatch typing;
  colours.catchUp(*tree);
  const double typesSeconds = typing.seconds();
  const SpaceMapSource source(*tree, colours);
  TreemapLayout layout;
  // Every tile is made and handed on, as the picture takes them; counting
  // them is all this visitor does.
  int64_t tiles = 0;
  const auto count = [&tiles](const TreemapTile&) { ++tiles; };
  const int64_t cpuBefore = threadCpuMicroseconds();
  Measurement m;
  layout.layout(source, kSpaceRoot, kMapWidth, kMapHeight, {}, count);  // every file, however small
  Report r = m.report(files);
  r.extra.emplace_back("cpu_us", threadCpuMicroseconds() - cpuBefore);
  r.extra.emplace_back("tiles", tiles);
  r.extra.emplace_back("types_us", static_cast<int64_t>(typesSeconds * 1e6));
  // The same layout again, in memory the first one touched: a resize or a
  // new picture during the walk.
  Stopwatch again;
  layout.layout(source, kSpaceRoot, kMapWidth, kMapHeight, {}, count);
  r.extra.emplace_back("again_us", static_cast<int64_t>(again.seconds() * 1e6));
  // What the window makes off the UI thread: the layout cut at a few
  // pixels, and the cushions painted.
  Stopwatch picture;
  SpaceTypeColours fresh;
  const auto drawn = drawSpaceMap(*tree, fresh, kSpaceRoot, kMapWidth, kMapHeight);
  r.extra.emplace_back("picture_us", static_cast<int64_t>(picture.seconds() * 1e6));
  r.extra.emplace_back("picture_tiles", static_cast<int64_t>(drawn->layout.tileCount()));
  return r;
}

Report treemapRepaint(int64_t files) {
  const std::unique_ptr<SpaceTree> tree = memoryTree(files);
  SpaceTypeColours colours;
  std::shared_ptr<const SpaceMapPicture> picture = drawSpaceMap(*tree, colours, kSpaceRoot, kMapWidth, kMapHeight);
  WNDCLASSEXW frame{sizeof frame};
  frame.lpfnWndProc = ::DefWindowProcW;
  frame.hInstance = ::GetModuleHandleW(nullptr);
  frame.lpszClassName = L"RavelmossBenchFrame";
  ::RegisterClassExW(&frame);
  HWND host = ::CreateWindowExW(0, frame.lpszClassName, L"map", WS_POPUP | WS_VISIBLE, 0, 0, kMapWidth, kMapHeight,
                                nullptr, nullptr, frame.hInstance, nullptr);
  HWND view = createTreemapView(host, 1, {});
  if (!host || !view) return Report{};
  ::MoveWindow(view, 0, 0, kMapWidth, kMapHeight, TRUE);
  setTreemapImage(view, picture);
  setTreemapOutline(view, picture->layout.tileAt(kMapWidth / 2.0f, kMapHeight / 2.0f));
  ::UpdateWindow(view);
  std::vector<double> paintsUs;
  Measurement m;
  for (int i = 0; i < 200; ++i) {
    Stopwatch paint;
    ::InvalidateRect(view, nullptr, FALSE);
    ::UpdateWindow(view);
    ::GdiFlush();
    paintsUs.push_back(paint.seconds() * 1e6);
  }
  Report r = m.report(files);
  std::sort(paintsUs.begin(), paintsUs.end());
  r.seconds = paintsUs[paintsUs.size() / 2] / 1e6;  // a paint's median
  r.extra.emplace_back("median_us", static_cast<int64_t>(paintsUs[paintsUs.size() / 2]));
  r.extra.emplace_back("worst_us", static_cast<int64_t>(paintsUs.back()));
  ::DestroyWindow(host);
  return r;
}

Report spaceRoundTrip(const std::wstring& folder) {
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES | ICC_TAB_CLASSES};
  ::InitCommonControlsEx(&icc);
  AppState& state = app();
  Settings settings;
  state.settings = &settings;
  // The map opens over the main window, whose thread runs the queue's steps.
  HWND window = createMainWindow(state, MainIcons{});
  if (!window) return Report{};
  ::ShowWindow(window, SW_SHOWNORMAL);
  // Opening the window (creating its panes and its first paint) is timed
  // on its own; the round trip is measured from the walk's start, when
  // the window is up and answering.
  Measurement m;
  Stopwatch opening;
  HWND map = openSpaceMap(state, window, folder);
  const double openSeconds = opening.seconds();
  RoundTripProbe probe(state.queue);
  MSG msg;
  while (map && ::IsWindow(map) && !spaceMapSettled(map) && ::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  const SpaceTree* tree = map ? spaceMapTree(map) : nullptr;
  Report r = m.report(tree ? tree->fileCount(kSpaceRoot) : 0);
  probe.stop();
  if (map) ::DestroyWindow(map);
  ::DestroyWindow(window);  // steps still queued are dropped with it
  probe.report(r);
  r.extra.emplace_back("open_us", static_cast<int64_t>(openSeconds * 1e6));
  return r;
}

}  // namespace ravel::bench
