#include "desktop/picture.h"

#include <objbase.h>
#include <wincodec.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ravel {

namespace {

// Pictures larger than this are not ours: refuse them before allocating.
constexpr UINT kMaxSide = 4096;

// COM for the calling thread, for the duration of one call. A thread that
// already runs COM in the other apartment model can still use WIC, so that
// refusal is not a failure; only a successful initialisation is undone.
class ComScope {
 public:
  ComScope() : hr_(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
  ~ComScope() {
    if (SUCCEEDED(hr_)) ::CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  HRESULT hr_;
};

uint32_t premultiply(uint32_t argb) {
  uint32_t a = argb >> 24;
  auto channel = [a](uint32_t c) { return (c * a + 127) / 255; };
  return (a << 24) | (channel((argb >> 16) & 0xFF) << 16) | (channel((argb >> 8) & 0xFF) << 8) |
         channel(argb & 0xFF);
}

// A 32-bit top-down DIB section; its bits are returned through `bits`.
UniqueBitmap dibSection(int width, int height, void** bits) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  return UniqueBitmap(::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, bits, nullptr, 0));
}

// For each target index, the source indices it covers and their weights,
// so that every target pixel averages exactly the source area under it.
struct Span {
  int first = 0;
  std::vector<double> weights;
};

std::vector<Span> coverage(int source, int target) {
  std::vector<Span> spans(target);
  double step = static_cast<double>(source) / target;
  for (int i = 0; i < target; ++i) {
    double from = i * step, to = (i + 1) * step;
    if (step < 1) {  // enlarging: each target pixel takes the source pixel under its centre
      spans[i].first = std::min(source - 1, static_cast<int>((from + to) / 2));
      spans[i].weights = {1.0};
      continue;
    }
    int first = static_cast<int>(from);
    int last = std::min(source - 1, static_cast<int>(std::ceil(to)) - 1);
    spans[i].first = first;
    for (int j = first; j <= last; ++j) {
      double w = std::min<double>(to, j + 1) - std::max<double>(from, j);
      spans[i].weights.push_back(w > 0 ? w / step : 0);
    }
  }
  return spans;
}

}  // namespace

std::span<const uint8_t> builtinData(int resourceId) {
  HMODULE self = ::GetModuleHandleW(nullptr);
  HRSRC found = ::FindResourceW(self, MAKEINTRESOURCEW(resourceId), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  if (!found) return {};
  HGLOBAL loaded = ::LoadResource(self, found);
  const void* data = loaded ? ::LockResource(loaded) : nullptr;
  if (!data) return {};
  return {static_cast<const uint8_t*>(data), ::SizeofResource(self, found)};
}

std::optional<Picture> decodePng(std::span<const uint8_t> png) {
  if (png.empty() || png.size() > 64u * 1024 * 1024) return std::nullopt;
  ComScope com;
  IWICImagingFactory* rawFactory = nullptr;
  if (FAILED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void**>(&rawFactory)))) {
    return std::nullopt;
  }
  UniqueCom<IWICImagingFactory> factory(rawFactory);

  IWICStream* rawStream = nullptr;
  if (FAILED(factory.get()->CreateStream(&rawStream))) return std::nullopt;
  UniqueCom<IWICStream> stream(rawStream);
  if (FAILED(stream.get()->InitializeFromMemory(const_cast<BYTE*>(png.data()), static_cast<DWORD>(png.size())))) {
    return std::nullopt;
  }
  IWICBitmapDecoder* rawDecoder = nullptr;
  if (FAILED(factory.get()->CreateDecoder(GUID_ContainerFormatPng, nullptr, &rawDecoder))) return std::nullopt;
  UniqueCom<IWICBitmapDecoder> decoder(rawDecoder);
  if (FAILED(decoder.get()->Initialize(stream.get(), WICDecodeMetadataCacheOnDemand))) return std::nullopt;
  IWICBitmapFrameDecode* rawFrame = nullptr;
  if (FAILED(decoder.get()->GetFrame(0, &rawFrame))) return std::nullopt;
  UniqueCom<IWICBitmapFrameDecode> frame(rawFrame);
  IWICBitmapSource* rawConverted = nullptr;
  if (FAILED(::WICConvertBitmapSource(GUID_WICPixelFormat32bppBGRA, frame.get(), &rawConverted))) {
    return std::nullopt;
  }
  UniqueCom<IWICBitmapSource> converted(rawConverted);

  UINT width = 0, height = 0;
  if (FAILED(converted.get()->GetSize(&width, &height)) || width == 0 || height == 0 || width > kMaxSide ||
      height > kMaxSide) {
    return std::nullopt;
  }
  Picture picture{static_cast<int>(width), static_cast<int>(height), std::vector<uint32_t>(size_t(width) * height)};
  if (FAILED(converted.get()->CopyPixels(nullptr, width * 4, width * height * 4,
                                         reinterpret_cast<BYTE*>(picture.Pixels.data())))) {
    return std::nullopt;
  }
  return picture;
}

Picture resizePicture(const Picture& picture, int width, int height) {
  Picture out{width, height, std::vector<uint32_t>(size_t(std::max(width, 0)) * std::max(height, 0))};
  if (width <= 0 || height <= 0 || picture.Width <= 0 || picture.Height <= 0) return out;
  std::vector<Span> xs = coverage(picture.Width, width), ys = coverage(picture.Height, height);
  for (int ty = 0; ty < height; ++ty) {
    for (int tx = 0; tx < width; ++tx) {
      double a = 0, r = 0, g = 0, b = 0;
      const Span& sy = ys[ty];
      const Span& sx = xs[tx];
      for (size_t j = 0; j < sy.weights.size(); ++j) {
        const uint32_t* row = &picture.Pixels[size_t(sy.first + j) * picture.Width];
        for (size_t i = 0; i < sx.weights.size(); ++i) {
          uint32_t p = row[sx.first + i];
          double w = sy.weights[j] * sx.weights[i];
          double pa = (p >> 24) * w;
          a += pa;
          r += ((p >> 16) & 0xFF) * pa;
          g += ((p >> 8) & 0xFF) * pa;
          b += (p & 0xFF) * pa;
        }
      }
      auto byte = [](double v) { return static_cast<uint32_t>(std::clamp(v + 0.5, 0.0, 255.0)); };
      uint32_t pixel = 0;
      if (a > 0) pixel = (byte(a) << 24) | (byte(r / a) << 16) | (byte(g / a) << 8) | byte(b / a);
      out.Pixels[size_t(ty) * width + tx] = pixel;
    }
  }
  return out;
}

UniqueIcon iconFromPicture(const Picture& picture) {
  if (picture.Width <= 0 || picture.Height <= 0) return {};
  void* bits = nullptr;
  UniqueBitmap color = dibSection(picture.Width, picture.Height, &bits);
  if (!color) return {};
  std::memcpy(bits, picture.Pixels.data(), picture.Pixels.size() * 4);
  // The alpha channel decides; the mask only has to exist.
  std::vector<uint8_t> maskBits(size_t((picture.Width + 15) / 16 * 2) * picture.Height, 0);
  UniqueBitmap mask(::CreateBitmap(picture.Width, picture.Height, 1, 1, maskBits.data()));
  if (!mask) return {};
  ICONINFO info{TRUE, 0, 0, mask.get(), color.get()};
  return UniqueIcon(::CreateIconIndirect(&info));
}

std::optional<Picture> pictureFromIcon(HICON icon) {
  ICONINFO info{};
  if (!icon || !::GetIconInfo(icon, &info)) return std::nullopt;
  UniqueBitmap color(info.hbmColor), mask(info.hbmMask);
  if (!color) return std::nullopt;
  BITMAP bm{};
  if (!::GetObjectW(color.get(), sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0 ||
      UINT(bm.bmWidth) > kMaxSide || UINT(bm.bmHeight) > kMaxSide) {
    return std::nullopt;
  }
  Picture picture{bm.bmWidth, bm.bmHeight, std::vector<uint32_t>(size_t(bm.bmWidth) * bm.bmHeight)};
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = bm.bmWidth;
  bi.bmiHeader.biHeight = -bm.bmHeight;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  HDC screen = ::GetDC(nullptr);
  int rows = ::GetDIBits(screen, color.get(), 0, bm.bmHeight, picture.Pixels.data(), &bi, DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, screen);
  if (rows != bm.bmHeight) return std::nullopt;
  // An icon without an alpha channel is opaque wherever it is drawn.
  if (std::none_of(picture.Pixels.begin(), picture.Pixels.end(), [](uint32_t p) { return p >> 24; })) {
    for (uint32_t& p : picture.Pixels) p |= 0xFF000000u;
  }
  return picture;
}

UniqueBitmap premultipliedBitmap(const Picture& picture) {
  if (picture.Width <= 0 || picture.Height <= 0) return {};
  void* bits = nullptr;
  UniqueBitmap bitmap = dibSection(picture.Width, picture.Height, &bits);
  if (!bitmap) return {};
  auto* out = static_cast<uint32_t*>(bits);
  for (size_t i = 0; i < picture.Pixels.size(); ++i) out[i] = premultiply(picture.Pixels[i]);
  return bitmap;
}

}  // namespace ravel
