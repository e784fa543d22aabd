#pragma once
// A dialog of the program's own window class, shown over its owner through
// the modal loop (ui/dialogs/modal_loop.h): the staging area and a row's
// file list. Unlike ModalDialog (ui/dialogs/modal_dialog.h) it is an
// ordinary window, so a test or a flow can open it, drive it and pump its
// background steps without a nested loop of the dialog manager's.
//
// The base keeps the window procedure they share: the widgets made on
// WM_CREATE, a least size (never more than the display's work area), the
// layout run on WM_SIZE and WM_DPICHANGED, the buttons' commands, Enter on
// the focused button, the focus back to the main widget on activation, and
// the owner enabled again before the dialog goes. A dialog with more to it
// (the space map) takes the other commands and messages through control
// and message.
#include <windows.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/controls/owned_window.h"
#include "ui/dialogs/laid_out_window.h"

namespace ravel {

class OwnedDialog : protected LaidOutWindow {
 public:
  // `minimum` is the least size the user can drag it to, 96-dpi units.
  OwnedDialog(HWND owner, SIZE minimum) : owner_(owner), minimum_(minimum) {}
  virtual ~OwnedDialog() = default;
  OwnedDialog(const OwnedDialog&) = delete;
  OwnedDialog& operator=(const OwnedDialog&) = delete;

  LRESULT handle(HWND window, UINT message, WPARAM wp, LPARAM lp);

 protected:
  // Makes the widgets and the layout (window_ is set); false when one
  // could not be made, and the window is not created.
  virtual bool create() = 0;
  // A child's notification; the check table's, by default.
  virtual std::optional<LRESULT> notify(const NMHDR& header);
  // The widget that takes the focus when the dialog is activated with the
  // focus outside it.
  virtual HWND mainWidget() const = 0;
  // Places the widgets in the client area.
  virtual void relayout();
  // Gives the owner back and destroys the window.
  virtual void close();
  // A command no button takes: a menu item, a combo box's change, or
  // Enter (IDOK) when the focus is on no button. Nothing by default.
  virtual void control(UINT id, UINT code);
  // A message the base leaves alone (a timer, an owner-drawn item, a
  // context menu); nullopt passes it to DefWindowProcW.
  virtual std::optional<LRESULT> message(UINT message, WPARAM wp, LPARAM lp);

  // A push button along the dialog's bottom row that does `pressed`; Enter
  // presses it when it has the focus, and Esc the one whose id is
  // IDCANCEL. Null on failure.
  HWND button(const wchar_t* text, UINT id, std::function<void()> pressed);
  // The widgets besides the buttons that take the window font, at each DPI.
  void useWindowFontFor(std::vector<HWND> widgets);
  // Reads the DPI, gives the widgets the window font and lays them out.
  void applyDpi();
  // The layout of a list dialog: a line of text, the list taking the room
  // left, and the buttons given (null ones left out) in one row of equal
  // widths; then applyDpi().
  void layOutListDialog(HWND summary, HWND list, std::initializer_list<HWND> buttons);

  HWND owner_;

 private:
  SIZE minimum_;
  struct Button {
    HWND window;
    UINT id;
    std::function<void()> pressed;
  };
  // True when a button took the command.
  bool command(UINT id);

  std::vector<Button> buttons_;
  std::vector<HWND> fonted_;
};

namespace owned_dialog_detail {
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN;
// The program's icon in the new dialog's title bar.
void giveIcon(HWND dialog);
}  // namespace owned_dialog_detail

// Creates `dialog`'s window, hidden, of its own class in the button face
// colour, with the program's icon; `size` is its size at opening, 96-dpi
// units. Null when it cannot be created (creationFailure says why); the
// dialog is gone then. A window that is more than a dialog (the space map)
// passes its own styles.
template <typename T>
HWND createOwnedDialog(std::unique_ptr<T> dialog, const wchar_t* className, const wchar_t* title, SIZE size,
                       HWND owner, DWORD style = owned_dialog_detail::kStyle,
                       DWORD exStyle = owned_dialog_detail::kExStyle) {
  WNDCLASSEXW look{};
  look.hbrBackground = ::GetSysColorBrush(COLOR_BTNFACE);
  if (!registerOwnedClass<T>(className, look)) return nullptr;
  HWND window = createOwnedWindow(std::move(dialog), exStyle, className, title, style, CW_USEDEFAULT, CW_USEDEFAULT,
                                  size.cx, size.cy, owner);
  if (window) owned_dialog_detail::giveIcon(window);
  return window;
}

// Centres the dialog over `owner`, disables the owner until the dialog
// closes, and shows it.
void showOver(HWND dialog, HWND owner, SIZE size);
// The same for a window that may be larger than the display at a high DPI:
// no larger than the work area of the owner's display, and inside it.
void showWithinWorkArea(HWND dialog, HWND owner, SIZE size);

// The system's words for why the dialog could not be created, from
// GetLastError.
std::wstring creationFailure();

}  // namespace ravel
