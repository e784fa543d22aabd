#include "ui/dialogs/space_map_pane.h"

#include <commctrl.h>

#include <utility>
#include <vector>

#include "ui/controls/child_widgets.h"
#include "ui/controls/space_cells.h"
#include "ui/controls/treemap_picture.h"
#include "ui/controls/treemap_view.h"
#include "ui/state/app_state.h"
#include "ui/state/background.h"
#include "ui/texts/space_texts.h"

namespace ravel {

namespace {

// While the walk runs, a new picture at most this often.
constexpr auto kRedrawEvery = std::chrono::milliseconds(1000);

}  // namespace

SpaceMapPane::SpaceMapPane(AppState& state, Events events)
    : state_(state), events_(std::move(events)), link_(std::make_shared<Link>()) {
  link_->pane = this;
}

SpaceMapPane::~SpaceMapPane() { link_->pane = nullptr; }

bool SpaceMapPane::create(HWND window, UINT mapId) {
  TreemapViewEvents events;
  // The map's nodes are the tree's entries.
  events.hovered = [this](uint32_t node) {
    if (tree_ && picture_) events_.hovered(node);
  };
  events.clicked = [this](uint32_t node) {
    if (tree_ && node != kNoSpaceEntry) events_.clicked(node);
  };
  events.doubleClicked = [this](uint32_t node) {
    if (tree_ && node != kNoSpaceEntry) zoomTo(tree_->isFolder(node) ? node : tree_->parent(node));
  };
  events.keyDown = [this](UINT key) {
    if (key == VK_BACK) zoomOut();
    else events_.keyDown(key);
  };
  events.resized = [this](int, int) { request(); };
  events.contextMenu = [this](POINT at) { events_.contextMenu(at); };
  map_ = createTreemapView(window, mapId, std::move(events));
  if (map_) ::SetWindowLongPtrW(map_, GWL_STYLE, ::GetWindowLongPtrW(map_, GWL_STYLE) | WS_CLIPSIBLINGS);
  legend_ = createChild(window, WC_STATICW, L"", WS_VISIBLE | SS_OWNERDRAW, 0);
  return map_ && legend_;
}

void SpaceMapPane::reset(std::shared_ptr<SpaceTree> tree) {
  tree_ = std::move(tree);
  colours_ = std::make_shared<SpaceTypeColours>();
  picture_.reset();
  setTreemapImage(map_, nullptr);
  zoom_ = kSpaceRoot;
  outlined_ = kNoSpaceEntry;
}

bool SpaceMapPane::dueForRedraw() const { return Clock::now() - drawnAt_ >= kRedrawEvery; }

void SpaceMapPane::request() {
  if (!tree_) return;
  if (drawing_) {
    drawAgain_ = true;
    return;
  }
  RECT client{};
  ::GetClientRect(map_, &client);
  if (client.right <= 0 || client.bottom <= 0) return;
  drawing_ = true;
  drawAgain_ = false;
  drawnAt_ = Clock::now();
  startTask(
      state_.queue,
      [&state = state_, link = link_, tree = tree_, colours = colours_, root = zoom_, w = int(client.right),
       h = int(client.bottom)] {
        std::shared_ptr<const SpaceMapPicture> picture = drawSpaceMap(*tree, *colours, root, w, h);
        state.queue.post([link, tree, picture] {
          SpaceMapPane* pane = link->pane;
          if (!pane) return;
          pane->drawing_ = false;
          if (pane->tree_ == tree) pane->arrived(picture);
          else if (pane->drawAgain_) pane->request();
        });
      },
      [link = link_](const std::wstring&) {
        if (link->pane) link->pane->drawing_ = false;  // the next tick or size asks again
      });
}

void SpaceMapPane::arrived(std::shared_ptr<const SpaceMapPicture> picture) {
  picture_ = std::move(picture);
  setTreemapImage(map_, picture_);
  outline(outlined_);
  ::InvalidateRect(legend_, nullptr, TRUE);
  events_.arrived(*picture_);
  RECT client{};
  ::GetClientRect(map_, &client);
  if (drawAgain_ || picture_->root != zoom_ || client.right != picture_->width || client.bottom != picture_->height)
    request();
}

void SpaceMapPane::outline(SpaceIndex entry) {
  outlined_ = entry;
  if (!picture_ || entry == kNoSpaceEntry) {
    setTreemapOutline(map_, std::nullopt);
    return;
  }
  const SpaceMapSource source(*tree_, *colours_);  // only its parents are read
  setTreemapOutline(map_, picture_->layout.tileOf(source, entry));
}

void SpaceMapPane::zoomTo(SpaceIndex folder) {
  if (!tree_ || folder == kNoSpaceEntry || folder == zoom_ || !tree_->isFolder(folder)) return;
  zoom_ = folder;
  events_.zoomed(folder);
  request();
}

void SpaceMapPane::zoomOut() {
  if (tree_ && zoom_ != kSpaceRoot) zoomTo(tree_->parent(zoom_));
}

void SpaceMapPane::leaveRemoved() {
  for (SpaceIndex z = zoom_; tree_ && z != kNoSpaceEntry; z = tree_->parent(z)) {
    if (tree_->has(z, spaceFlag::removed)) zoom_ = tree_->parent(z);
  }
}

bool SpaceMapPane::drawItem(const DRAWITEMSTRUCT& item, HFONT font, unsigned dpi) const {
  if (item.hwndItem != legend_) return false;
  std::vector<LegendKey> keys;
  if (picture_) {
    for (const auto& ranked : picture_->legend) keys.push_back({treemapColour(ranked.colour), typeText(ranked.type)});
    keys.push_back({kOtherTypeColour, kOtherTypesText});
    keys.push_back({kFolderTileColour, kFolderKeyText});
  }
  paintLegend(item.hDC, item.rcItem, font, keys, dpi);
  return true;
}

}  // namespace ravel
