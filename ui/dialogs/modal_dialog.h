#pragma once
// A modal dialog built in code: an empty dialog template, children made
// when it opens and laid out by a box layout at the owner's DPI. The
// dialog manager gives Tab, Esc and the close box; "关闭" is IDCANCEL, so
// all three end the dialog. No button is a default button.
#include <windows.h>
#include <commctrl.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "ui/controls/box_layout.h"
#include "win/unique_handle.h"

namespace ravel {

class ModalDialog {
 public:
  virtual ~ModalDialog() = default;
  // Shows the dialog over `owner` until it closes. False when it could not
  // be built; nothing is shown then.
  bool run(HWND owner);

 protected:
  HWND dialog() const { return dialog_; }
  unsigned dpi() const { return dpi_; }

  // Children, in the dialog font unless given another; null on failure.
  HWND addLabel(const wchar_t* text, HFONT font = nullptr, COLORREF colour = CLR_INVALID);
  HWND addControl(const wchar_t* className, const wchar_t* text, DWORD style, UINT id);
  // "关闭": IDCANCEL.
  HWND addCloseButton();
  // A font of the dialog's, at its DPI ("Microsoft YaHei").
  HFONT font(int points, bool bold);

  // Makes the children and returns their layout; null when they could not
  // be made.
  virtual std::unique_ptr<Box> build() = 0;
  // The smallest size the user can make it, 96-dpi units.
  virtual SIZE minimumSize() const = 0;
  // Sets the dialog's bounds before it shows.
  virtual void place(HWND owner) = 0;
  virtual void opened() {}
  virtual std::optional<INT_PTR> notify(const NMHDR&) { return std::nullopt; }
  // A child's WM_COMMAND (id, notification code); true when handled.
  virtual bool command(UINT /*id*/, UINT /*code*/) { return false; }

 private:
  static INT_PTR CALLBACK proc(HWND dialog, UINT message, WPARAM wp, LPARAM lp);
  INT_PTR handle(UINT message, WPARAM wp, LPARAM lp);
  bool open(HWND dialog);
  void relayout();

  HWND dialog_ = nullptr;
  unsigned dpi_ = USER_DEFAULT_SCREEN_DPI;
  std::map<std::pair<int, bool>, UniqueFont> fonts_;
  std::map<HWND, COLORREF> colours_;
  std::unique_ptr<Box> layout_;
  bool built_ = false;
};

}  // namespace ravel
