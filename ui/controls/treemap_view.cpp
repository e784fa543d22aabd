#include "ui/controls/treemap_view.h"

#include <windowsx.h>

#include <cstring>

#include "ui/controls/owned_window.h"
#include "ui/controls/painted_control.h"
#include "ui/controls/painting.h"
#include "win/unique_handle.h"

namespace ravel {

namespace {

constexpr wchar_t kClassName[] = L"RavelmossTreemapView";

class TreemapView : public PaintedControl {
 public:
  explicit TreemapView(TreemapViewEvents events) : events_(std::move(events)) {}

  void setImage(std::shared_ptr<const TreemapImage> image);
  void setOutline(std::optional<TreemapRect> tile);
  const std::shared_ptr<const TreemapImage>& image() const { return image_; }

 private:
  void paint(HDC dc) override;
  std::optional<LRESULT> message(UINT message, WPARAM wp, LPARAM lp) override;
  uint32_t nodeAt(LPARAM lp) const;
  void hover(uint32_t node);
  RECT outlineRect() const;

  TreemapViewEvents events_;
  std::shared_ptr<const TreemapImage> image_;
  UniqueBitmap bitmap_;  // the picture's pixels, as the screen takes them
  std::optional<TreemapRect> outline_;
  uint32_t hovered_ = kNoNode;
  bool tracking_ = false;  // asked to hear when the pointer leaves
};

void TreemapView::setImage(std::shared_ptr<const TreemapImage> image) {
  image_ = std::move(image);
  outline_.reset();
  hovered_ = kNoNode;
  bitmap_.reset();
  if (image_ && image_->width > 0 && image_->height > 0) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = image_->width;
    info.bmiHeader.biHeight = -image_->height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_.reset(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    // 0x00RRGGBB is a 32-bit DIB's own order (blue in the lowest byte).
    if (bitmap_ && bits) std::memcpy(bits, image_->pixels.data(), image_->pixels.size() * sizeof(uint32_t));
  }
  ::InvalidateRect(window_, nullptr, FALSE);
}

void TreemapView::setOutline(std::optional<TreemapRect> tile) {
  const auto same = [](const TreemapRect& a, const TreemapRect& b) {
    return a.node == b.node && a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
  };
  if (tile.has_value() == outline_.has_value() && (!tile || same(*tile, *outline_))) return;
  outline_ = tile;
  ::InvalidateRect(window_, nullptr, FALSE);
}

// The outlined tile in whole pixels; empty when there is none.
RECT TreemapView::outlineRect() const {
  if (!image_ || !outline_) return {};
  const auto edge = [](float v) { return static_cast<LONG>(v + 0.5f); };
  return {edge(outline_->x0), edge(outline_->y0), edge(outline_->x1), edge(outline_->y1)};
}

void TreemapView::paint(HDC dc) {
  RECT client{};
  ::GetClientRect(window_, &client);
  int drawnW = 0, drawnH = 0;
  if (bitmap_) {
    drawnW = image_->width;
    drawnH = image_->height;
    drawBitmap(dc, 0, 0, drawnW, drawnH, bitmap_.get(), false);
  }
  // Room the picture does not cover yet (a new size's picture is on its way).
  HBRUSH back = ::GetSysColorBrush(COLOR_BTNFACE);
  if (drawnW < client.right) {
    RECT r{drawnW, 0, client.right, client.bottom};
    ::FillRect(dc, &r, back);
  }
  if (drawnH < client.bottom) {
    RECT r{0, drawnH, drawnW, client.bottom};
    ::FillRect(dc, &r, back);
  }
  if (image_ && outline_) {
    // White inside black: seen on every colour.
    RECT r = outlineRect();
    ::FrameRect(dc, &r, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    ::InflateRect(&r, -1, -1);
    ::FrameRect(dc, &r, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    ::InflateRect(&r, -1, -1);
    ::FrameRect(dc, &r, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  }
  if (::GetFocus() == window_) ::DrawFocusRect(dc, &client);
}

uint32_t TreemapView::nodeAt(LPARAM lp) const {
  if (!image_) return kNoNode;
  const std::optional<TreemapRect> tile =
      image_->layout.tileAt(float(GET_X_LPARAM(lp)) + 0.5f, float(GET_Y_LPARAM(lp)) + 0.5f);
  return tile ? tile->node : kNoNode;
}

void TreemapView::hover(uint32_t node) {
  if (node == hovered_) return;
  hovered_ = node;
  if (events_.hovered) events_.hovered(node);
}

std::optional<LRESULT> TreemapView::message(UINT message, WPARAM wp, LPARAM lp) {
  switch (message) {
    case WM_SIZE:
      if (events_.resized) events_.resized(LOWORD(lp), HIWORD(lp));
      return 0;
    case WM_MOUSEMOVE:
      if (!tracking_) {
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window_, 0};
        tracking_ = ::TrackMouseEvent(&track) != 0;
      }
      hover(nodeAt(lp));
      return 0;
    case WM_MOUSELEAVE:
      tracking_ = false;
      hover(kNoNode);
      return 0;
    case WM_LBUTTONDOWN:
      ::SetFocus(window_);
      if (const uint32_t node = nodeAt(lp); node != kNoNode && events_.clicked) events_.clicked(node);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (const uint32_t node = nodeAt(lp); node != kNoNode && events_.doubleClicked) events_.doubleClicked(node);
      return 0;
    case WM_RBUTTONDOWN:
      ::SetFocus(window_);
      if (const uint32_t node = nodeAt(lp); node != kNoNode && events_.clicked) events_.clicked(node);
      return 0;
    case WM_CONTEXTMENU: {
      POINT at{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      if (at.x == -1 && at.y == -1) {  // from the keyboard: at the outlined tile, or the corner
        const RECT r = outlineRect();
        at = {r.left + 4, r.top + 4};
        ::ClientToScreen(window_, &at);
      }
      if (events_.contextMenu) events_.contextMenu(at);
      return 0;
    }
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
      if (events_.keyDown) events_.keyDown(static_cast<UINT>(wp));
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      ::InvalidateRect(window_, nullptr, FALSE);
      return 0;
    default:
      return std::nullopt;
  }
}

}  // namespace

HWND createTreemapView(HWND parent, UINT id, TreemapViewEvents events) {
  WNDCLASSEXW look{};
  look.style = CS_DBLCLKS;
  if (!registerOwnedClass<TreemapView>(kClassName, look)) return nullptr;
  HWND view = createOwnedWindow(std::make_unique<TreemapView>(std::move(events)), 0, kClassName, L"",
                                WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 0, 0, parent);
  if (view) ::SetWindowLongPtrW(view, GWLP_ID, static_cast<LONG_PTR>(id));
  return view;
}

void setTreemapImage(HWND view, std::shared_ptr<const TreemapImage> image) {
  if (auto* v = ownedObject<TreemapView>(view, kClassName)) v->setImage(std::move(image));
}

void setTreemapOutline(HWND view, std::optional<TreemapRect> tile) {
  if (auto* v = ownedObject<TreemapView>(view, kClassName)) v->setOutline(tile);
}

std::shared_ptr<const TreemapImage> treemapImage(HWND view) {
  auto* v = ownedObject<TreemapView>(view, kClassName);
  return v ? v->image() : nullptr;
}

}  // namespace ravel
