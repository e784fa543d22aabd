#pragma once
// A window class whose every window owns one C++ object. The object is
// handed over when the window is created (WM_NCCREATE), receives every
// message from then on, and is deleted with the window (WM_NCDESTROY), also
// when creation fails half-way. No exception leaves the window procedure:
// Windows calls it, and an exception crossing a system frame ends the
// process.
//
// The object's type provides
//   LRESULT handle(HWND window, UINT message, WPARAM wp, LPARAM lp);
// and calls DefWindowProcW itself for the messages it leaves alone.
#include <windows.h>

#include <memory>

namespace ravel {

namespace owned_window_detail {

template <typename T>
struct Handover {
  T* object;
  bool taken = false;
};

template <typename T>
LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wp, LPARAM lp) noexcept {
  try {
    auto* self = reinterpret_cast<T*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_NCCREATE) {
      auto* handover = static_cast<Handover<T>*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
      handover->taken = true;
      self = handover->object;
      ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    if (message == WM_NCDESTROY) {
      ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      LRESULT result = self ? self->handle(window, message, wp, lp) : ::DefWindowProcW(window, message, wp, lp);
      delete self;
      return result;
    }
    if (!self) return ::DefWindowProcW(window, message, wp, lp);
    return self->handle(window, message, wp, lp);
  } catch (...) {
    return ::DefWindowProcW(window, message, wp, lp);
  }
}

}  // namespace owned_window_detail

// Registers the class once per process (later calls answer whether the
// first worked). `base` gives the cursor, brush and icons; its procedure,
// instance and name are filled in here.
template <typename T>
bool registerOwnedClass(const wchar_t* name, WNDCLASSEXW base = {}) {
  static const bool registered = [&] {
    base.cbSize = sizeof base;
    base.lpfnWndProc = owned_window_detail::procedure<T>;
    base.hInstance = ::GetModuleHandleW(nullptr);
    base.lpszClassName = name;
    if (!base.hCursor) base.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    return ::RegisterClassExW(&base) != 0;
  }();
  return registered;
}

// Creates a window of a class registered with registerOwnedClass<T>, which
// takes `object` over. Null when the window cannot be created
// (GetLastError says why); the object is gone then.
template <typename T>
HWND createOwnedWindow(std::unique_ptr<T> object, DWORD exStyle, const wchar_t* className, const wchar_t* title,
                       DWORD style, int x, int y, int width, int height, HWND parent) {
  owned_window_detail::Handover<T> handover{object.get()};
  HWND window = ::CreateWindowExW(exStyle, className, title, style, x, y, width, height, parent, nullptr,
                                  ::GetModuleHandleW(nullptr), &handover);
  // Once the window procedure has it, the window deletes it, whether or
  // not creation went on to succeed.
  if (handover.taken) (void)object.release();
  return window;
}

// The object a window of such a class owns; null for another window.
template <typename T>
T* ownedObject(HWND window, const wchar_t* className) {
  wchar_t name[64] = {};
  if (!window || !::GetClassNameW(window, name, 64) || ::lstrcmpW(name, className) != 0) return nullptr;
  return reinterpret_cast<T*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

}  // namespace ravel
