#pragma once
// One owner for every handle-like Windows resource. The traits name the
// "no handle" value and how to release one; the owner is movable and never
// copyable, so nothing is ever closed twice.
#include <windows.h>

#include <utility>

namespace ravel {

template <typename Traits>
class UniqueHandle {
 public:
  using Type = typename Traits::Type;

  UniqueHandle() noexcept = default;
  explicit UniqueHandle(Type h) noexcept : h_(h) {}
  UniqueHandle(UniqueHandle&& other) noexcept : h_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { reset(); }

  Type get() const noexcept { return h_; }
  explicit operator bool() const noexcept { return h_ != Traits::invalid(); }

  Type release() noexcept { return std::exchange(h_, Traits::invalid()); }
  // For an out-parameter: releases what is held and hands over the slot.
  Type* put() noexcept {
    reset();
    return &h_;
  }
  void reset(Type h = Traits::invalid()) noexcept {
    Type old = std::exchange(h_, h);
    if (old != Traits::invalid()) Traits::close(old);
  }

 private:
  Type h_ = Traits::invalid();
};

struct FileHandleTraits {  // CreateFileW: INVALID_HANDLE_VALUE when none
  using Type = HANDLE;
  static Type invalid() noexcept { return INVALID_HANDLE_VALUE; }
  static void close(Type h) noexcept { ::CloseHandle(h); }
};
struct KernelHandleTraits {  // tokens, threads, events: NULL when none
  using Type = HANDLE;
  static Type invalid() noexcept { return nullptr; }
  static void close(Type h) noexcept { ::CloseHandle(h); }
};
struct FindHandleTraits {
  using Type = HANDLE;
  static Type invalid() noexcept { return INVALID_HANDLE_VALUE; }
  static void close(Type h) noexcept { ::FindClose(h); }
};
struct RegKeyTraits {
  using Type = HKEY;
  static Type invalid() noexcept { return nullptr; }
  static void close(Type h) noexcept { ::RegCloseKey(h); }
};
struct ModuleTraits {
  using Type = HMODULE;
  static Type invalid() noexcept { return nullptr; }
  static void close(Type h) noexcept { ::FreeLibrary(h); }
};
struct LocalMemTraits {  // buffers the system allocates with LocalAlloc
  using Type = HLOCAL;
  static Type invalid() noexcept { return nullptr; }
  static void close(Type h) noexcept { ::LocalFree(h); }
};

// GDI objects (fonts, brushes, bitmaps) are all released by DeleteObject.
template <typename H>
struct GdiObjectTraits {
  using Type = H;
  static Type invalid() noexcept { return nullptr; }
  static void close(Type h) noexcept { ::DeleteObject(h); }
};
struct IconTraits {  // icons this program made itself (CreateIconIndirect, ExtractIconEx)
  using Type = HICON;
  static Type invalid() noexcept { return nullptr; }
  static void close(Type h) noexcept { ::DestroyIcon(h); }
};
struct MenuTraits {  // a menu that is not (or no longer) attached to a window
  using Type = HMENU;
  static Type invalid() noexcept { return nullptr; }
  static void close(Type h) noexcept { ::DestroyMenu(h); }
};
struct AcceleratorTraits {
  using Type = HACCEL;
  static Type invalid() noexcept { return nullptr; }
  static void close(Type h) noexcept { ::DestroyAcceleratorTable(h); }
};
// COM interfaces: one reference, released once.
template <typename I>
struct ComTraits {
  using Type = I*;
  static Type invalid() noexcept { return nullptr; }
  static void close(Type p) noexcept { p->Release(); }
};

using UniqueFile = UniqueHandle<FileHandleTraits>;
using UniqueKernelHandle = UniqueHandle<KernelHandleTraits>;
using UniqueFind = UniqueHandle<FindHandleTraits>;
using UniqueRegKey = UniqueHandle<RegKeyTraits>;
using UniqueModule = UniqueHandle<ModuleTraits>;
using UniqueLocalMem = UniqueHandle<LocalMemTraits>;
using UniqueFont = UniqueHandle<GdiObjectTraits<HFONT>>;
using UniqueBrush = UniqueHandle<GdiObjectTraits<HBRUSH>>;
using UniqueBitmap = UniqueHandle<GdiObjectTraits<HBITMAP>>;
using UniqueIcon = UniqueHandle<IconTraits>;
using UniqueMenu = UniqueHandle<MenuTraits>;
using UniqueAccelerators = UniqueHandle<AcceleratorTraits>;
template <typename I>
using UniqueCom = UniqueHandle<ComTraits<I>>;

}  // namespace ravel
