#include "ui/dialogs/modal_dialog.h"

#include "desktop/dpi.h"
#include "desktop/icons.h"
#include "ui/controls/fonts.h"
#include "ui/texts/texts.h"

namespace ravel {

namespace {

// An empty template: no controls, the title set when it opens. DLGTEMPLATE
// is followed by three empty arrays (menu, class, title).
struct EmptyTemplate {
  DLGTEMPLATE header;
  WORD menu = 0, windowClass = 0, title = 0;
};

}  // namespace

bool ModalDialog::run(HWND owner) {
  alignas(DWORD) EmptyTemplate t{};
  t.header.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | WS_CLIPCHILDREN;
  INT_PTR result = ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr), &t.header, owner, proc,
                                             reinterpret_cast<LPARAM>(this));
  return result != -1 && built_;
}

INT_PTR CALLBACK ModalDialog::proc(HWND dialog, UINT message, WPARAM wp, LPARAM lp) {
  auto* self = reinterpret_cast<ModalDialog*>(::GetWindowLongPtrW(dialog, DWLP_USER));
  if (message == WM_INITDIALOG) {
    self = reinterpret_cast<ModalDialog*>(lp);
    self->dialog_ = dialog;
    ::SetWindowLongPtrW(dialog, DWLP_USER, lp);
  }
  if (!self) return FALSE;
  try {
    return self->handle(message, wp, lp);
  } catch (...) {  // nothing may leave a dialog procedure
    ::EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
}

bool ModalDialog::open(HWND dialog) {
  dpi_ = windowDpi(dialog);
  ::SendMessageW(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font(9, false)), FALSE);
  if (HICON icon = appIcon()) {
    ::SendMessageW(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    ::SendMessageW(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  }
  layout_ = build();
  if (!layout_) return false;
  place(::GetWindow(dialog, GW_OWNER));
  relayout();
  return true;
}

INT_PTR ModalDialog::handle(UINT message, WPARAM wp, LPARAM lp) {
  switch (message) {
    case WM_INITDIALOG:
      built_ = open(dialog_);
      // A dialog that could not be built ends before it ever shows.
      if (built_) {
        opened();
      } else {
        ::EndDialog(dialog_, IDCANCEL);
      }
      return FALSE;  // opened() has set the focus
    case WM_SIZE:
      relayout();
      return TRUE;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lp);
      SIZE min = minimumSize();
      info->ptMinTrackSize = {dip(min.cx, dpi_), dip(min.cy, dpi_)};
      return TRUE;
    }
    case WM_CTLCOLORSTATIC: {
      auto it = colours_.find(reinterpret_cast<HWND>(lp));
      if (it == colours_.end()) return FALSE;
      HDC dc = reinterpret_cast<HDC>(wp);
      ::SetTextColor(dc, it->second);
      ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
      return reinterpret_cast<INT_PTR>(::GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_NOTIFY:
      if (auto result = notify(*reinterpret_cast<const NMHDR*>(lp))) {
        ::SetWindowLongPtrW(dialog_, DWLP_MSGRESULT, *result);
        return TRUE;
      }
      return FALSE;
    case WM_COMMAND:
      if (command(LOWORD(wp), HIWORD(wp))) return TRUE;
      // IDOK is Enter with no default button: nothing to do.
      if (LOWORD(wp) == IDCANCEL) ::EndDialog(dialog_, IDCANCEL);
      return TRUE;
  }
  return FALSE;
}

HWND ModalDialog::addControl(const wchar_t* className, const wchar_t* text, DWORD style, UINT id) {
  HWND control = ::CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, dialog_,
                                   reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), ::GetModuleHandleW(nullptr),
                                   nullptr);
  if (control) ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font(9, false)), FALSE);
  return control;
}

HWND ModalDialog::addLabel(const wchar_t* text, HFONT labelFont, COLORREF colour) {
  HWND label = addControl(WC_STATICW, text, SS_LEFT | SS_NOPREFIX, 0xFFFF);
  if (!label) return nullptr;
  if (labelFont) ::SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(labelFont), FALSE);
  if (colour != CLR_INVALID) colours_[label] = colour;
  return label;
}

HWND ModalDialog::addCloseButton() { return addControl(WC_BUTTONW, kCloseButton, WS_TABSTOP | BS_PUSHBUTTON, IDCANCEL); }

HFONT ModalDialog::font(int points, bool bold) {
  UniqueFont& f = fonts_[{points, bold}];
  if (!f) f = makeUiFont(points, bold, dpi_);
  return f.get();
}

void ModalDialog::relayout() {
  if (!layout_ || !dialog_) return;
  RECT client;
  ::GetClientRect(dialog_, &client);
  std::vector<PaintedArea> painted;  // the dialogs paint no areas of their own
  HDWP positions = ::BeginDeferWindowPos(8);
  layout_->place(client, dpi_, positions, painted);
  if (positions) ::EndDeferWindowPos(positions);
  ::InvalidateRect(dialog_, nullptr, TRUE);
}

}  // namespace ravel
