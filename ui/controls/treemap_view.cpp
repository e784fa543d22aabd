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
  void setOutline(uint32_t tile);
  const std::shared_ptr<const TreemapImage>& image() const { return image_; }

 private:
  void paint(HDC dc) override;
  std::optional<LRESULT> message(UINT message, WPARAM wp, LPARAM lp) override;
  uint32_t tileAt(LPARAM lp) const;
  void hover(uint32_t tile);
  RECT tileRect(uint32_t tile) const;

  TreemapViewEvents events_;
  std::shared_ptr<const TreemapImage> image_;
  UniqueBitmap bitmap_;  // the picture's pixels, as the screen takes them
  uint32_t outline_ = kNoNode;
  uint32_t hovered_ = kNoNode;
  bool tracking_ = false;  // asked to hear when the pointer leaves
};

void TreemapView::setImage(std::shared_ptr<const TreemapImage> image) {
  image_ = std::move(image);
  outline_ = kNoNode;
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

void TreemapView::setOutline(uint32_t tile) {
  if (tile == outline_) return;
  outline_ = tile;
  ::InvalidateRect(window_, nullptr, FALSE);
}

RECT TreemapView::tileRect(uint32_t tile) const {
  const TreemapTile& t = image_->layout.tiles()[tile];
  const auto edge = [](float v) { return static_cast<LONG>(v + 0.5f); };
  return {edge(t.x0), edge(t.y0), edge(t.x1), edge(t.y1)};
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
  if (image_ && outline_ < image_->layout.tiles().size()) {
    // White inside black: seen on every colour.
    RECT r = tileRect(outline_);
    ::FrameRect(dc, &r, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    ::InflateRect(&r, -1, -1);
    ::FrameRect(dc, &r, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    ::InflateRect(&r, -1, -1);
    ::FrameRect(dc, &r, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  }
  if (::GetFocus() == window_) ::DrawFocusRect(dc, &client);
}

uint32_t TreemapView::tileAt(LPARAM lp) const {
  if (!image_) return kNoNode;
  return image_->layout.tileAt(float(GET_X_LPARAM(lp)) + 0.5f, float(GET_Y_LPARAM(lp)) + 0.5f);
}

void TreemapView::hover(uint32_t tile) {
  if (tile == hovered_) return;
  hovered_ = tile;
  if (events_.hovered) events_.hovered(tile);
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
      hover(tileAt(lp));
      return 0;
    case WM_MOUSELEAVE:
      tracking_ = false;
      hover(kNoNode);
      return 0;
    case WM_LBUTTONDOWN:
      ::SetFocus(window_);
      if (const uint32_t tile = tileAt(lp); tile != kNoNode && events_.clicked) events_.clicked(tile);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (const uint32_t tile = tileAt(lp); tile != kNoNode && events_.doubleClicked) events_.doubleClicked(tile);
      return 0;
    case WM_RBUTTONDOWN:
      ::SetFocus(window_);
      if (const uint32_t tile = tileAt(lp); tile != kNoNode && events_.clicked) events_.clicked(tile);
      return 0;
    case WM_CONTEXTMENU: {
      POINT at{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      if (at.x == -1 && at.y == -1) {  // from the keyboard: at the outlined tile, or the corner
        RECT r = image_ && outline_ < image_->layout.tiles().size() ? tileRect(outline_) : RECT{};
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

void setTreemapOutline(HWND view, uint32_t tile) {
  if (auto* v = ownedObject<TreemapView>(view, kClassName)) v->setOutline(tile);
}

std::shared_ptr<const TreemapImage> treemapImage(HWND view) {
  auto* v = ownedObject<TreemapView>(view, kClassName);
  return v ? v->image() : nullptr;
}

}  // namespace ravel
