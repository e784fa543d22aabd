#include "engine/file_preview.h"

#include "engine/clean_category.h"

namespace ravel {

void previewFiles(const Category& category, const PreviewSink& sink, const WalkControl& walk) {
  const PreviewAction taken = category.Stage && !category.isRecycle() ? PreviewAction::stage : PreviewAction::remove;
  WalkControl control = walk;
  control.passedOver = [&sink](std::wstring_view path, int64_t size, FileTime modTime, PassedOver why) {
    sink(PreviewRow{path, size, modTime, why == PassedOver::recent ? PreviewAction::recent : PreviewAction::unreadable});
  };
  const VisitFn visit = [&sink, taken](std::wstring_view path, int64_t size, FileTime modTime) {
    sink(PreviewRow{path, size, modTime, taken});
  };
  if (category.choose) {
    // The copies are known only once every location is walked: the
    // entries passed over come first, then the chosen files.
    std::vector<std::wstring> kept;
    const Collection chosen = chooseFiles(category, collectFiles(category, control), walk, &kept);
    std::wstring path;
    for (size_t i = 0; i < chosen.files.size(); ++i) {
      chosen.files.fullPath(i, path);
      sink(PreviewRow{path, chosen.files.fileSize(i), chosen.files.modTime(i), taken, kept[i]});
    }
    return;
  }
  for (const scanUnit& unit : unitsToClean(category)) {
    if (walk.cancel && walk.cancel->load(std::memory_order_relaxed)) return;
    (void)walkUnit(unit, visit, nullptr, control);  // the skips are told one by one
  }
}

}  // namespace ravel
