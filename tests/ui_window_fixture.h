#pragma once
// The real main window in the test process, on the virtual display that
// scripts/test starts: a fixture that opens it with fresh state, and the
// helpers the window tests read and drive it with.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "desktop/icons.h"
#include "desktop/picture.h"
#include "engine/catalogue.h"
#include "resources/resource_ids.h"
#include "tests/support/temp_tree.h"
#include "ui/app/main_window.h"
#include "ui/app/startup.h"
#include "ui/state/app_state.h"

namespace ravel {

inline std::wstring textOf(HWND w) {
  wchar_t buffer[1024] = {};
  ::GetWindowTextW(w, buffer, static_cast<int>(std::size(buffer)));
  return buffer;
}

inline std::wstring itemText(HWND list, int row, int col) {
  wchar_t buffer[512] = {};
  ListView_GetItemText(list, row, col, buffer, static_cast<int>(std::size(buffer)));
  return buffer;
}

// The column titles of a list view's header, left to right.
inline std::vector<std::wstring> columnTitles(HWND list) {
  HWND header = ListView_GetHeader(list);
  std::vector<std::wstring> titles;
  for (int col = 0; col < Header_GetItemCount(header); ++col) {
    wchar_t buffer[64] = {};
    HDITEMW item{};
    item.mask = HDI_TEXT;
    item.pszText = buffer;
    item.cchTextMax = 64;
    Header_GetItem(header, col, &item);
    titles.emplace_back(buffer);
  }
  return titles;
}

inline bool itemChecked(HWND list, int row) { return ListView_GetCheckState(list, row) != 0; }

// Clicks a row's check box as the user would.
inline void clickCheckBox(HWND list, int row) {
  RECT bounds{};
  ASSERT_TRUE(ListView_GetItemRect(list, row, &bounds, LVIR_BOUNDS));
  int y = (bounds.top + bounds.bottom) / 2;
  for (int x = bounds.left; x < bounds.left + 60; ++x) {
    LVHITTESTINFO hit{};
    hit.pt = {x, y};
    ListView_SubItemHitTest(list, &hit);
    if (hit.iItem == row && (hit.flags & LVHT_ONITEMSTATEICON)) {
      ::SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
      ::SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
      return;
    }
  }
  FAIL() << "no check box found on row " << row;
}

// A message box the program asked for, as the tests' seam saw it.
struct Message {
  std::wstring text, title;
  UINT style;
};

inline RECT rectIn(HWND parent, HWND child) {
  RECT r{};
  ::GetWindowRect(child, &r);
  ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

inline void pump() {
  MSG msg;
  for (int round = 0; round < 3; ++round) {
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) continue;
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    ::Sleep(10);
  }
}

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static const bool controls = [] {
      INITCOMMONCONTROLSEX icc{sizeof icc, ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES | ICC_LINK_CLASS};
      return ::InitCommonControlsEx(&icc) != 0;
    }();
    ASSERT_TRUE(controls);
    state.settings = &settings;
    state.cats = buildCategories();
  }
  void TearDown() override {
    if (state.mainWindow) ::DestroyWindow(state.mainWindow);
    pump();
  }

  void open() {
    MainIcons icons;
    icons.app = appIcon();
    icons.tile = tileIcon();
    icons.menuFile = menuIcon(builtinData(RAVEL_PNG_MENU_FILE));
    icons.menuSettings = menuIcon(builtinData(RAVEL_PNG_MENU_SETTINGS));
    icons.menuHelp = menuIcon(builtinData(RAVEL_PNG_MENU_HELP));
    window = createMainWindow(state, std::move(icons));
    ASSERT_TRUE(window) << ::GetLastError();
    ::SetWindowPos(window, nullptr, 10, 10, 1120, 760, SWP_NOZORDER);
    showStartTexts(state, false);
    ::ShowWindow(window, SW_SHOWNORMAL);
    pump();
  }

  int row(std::string_view id) {
    for (size_t i = 0; i < state.cats.size(); ++i) {
      if (state.cats[i]->ID == id) return static_cast<int>(i);
    }
    return -1;
  }
  void scanned(std::string_view id, int64_t size, int64_t count) {
    Category& c = *state.cats[row(id)];
    c.Exists = true;
    c.Size = size;
    c.Count = count;
    c.Checked = c.DefaultOn && size > 0;
    c.Weighed = true;
  }

  // Clicks a row's check box of the category table as the user would.
  void clickTick(int r) {
    clickCheckBox(state.catTable, r);
    pump();
  }

  // Every message box is answered with `answer` and recorded.
  void recordMessages() {
    state.answerMessage = [this](const std::wstring& text, const std::wstring& title, UINT style) {
      messages.push_back({text, title, style});
      return answer;
    };
  }

  int defaultTicks() const {
    int n = 0;
    for (const auto& c : state.cats) n += c->DefaultOn;
    return n;
  }

  test::TempTree tree;
  test::ScopedEnv localAppData{L"LOCALAPPDATA", tree.path(L"local")};
  Settings settings;
  AppState state;
  HWND window = nullptr;
  std::vector<Message> messages;
  int answer = IDYES;
};

// Pumps messages until `done` holds or the time runs out; false then.
// `handled` sees each message first and keeps it from being dispatched by
// returning true, as a dialog's own loop does with its keys.
template <typename Condition, typename Handled>
bool pumpUntil(Condition done, int timeoutMs, Handled handled) {
  for (int waited = 0; waited < timeoutMs; waited += 10) {
    if (done()) return true;
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT || handled(msg)) continue;
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    ::Sleep(10);
  }
  return done();
}

template <typename Condition>
bool pumpUntil(Condition done, int timeoutMs = 30000) {
  return pumpUntil(done, timeoutMs, [](MSG&) { return false; });
}

// A visible window of thread `thread` with this title, or null.
inline HWND shownWindowOf(DWORD thread, const std::wstring& title) {
  std::pair<const std::wstring*, HWND> found{&title, nullptr};
  ::EnumThreadWindows(
      thread,
      [](HWND w, LPARAM lp) -> BOOL {
        auto* f = reinterpret_cast<std::pair<const std::wstring*, HWND>*>(lp);
        if (::IsWindowVisible(w) && textOf(w) == *f->first) f->second = w;
        return f->second ? FALSE : TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found.second;
}

// Runs `inspect` on a thread of its own once a window of the UI thread
// with this title shows, while the UI thread runs the dialog's modal loop.
class WhenShown {
 public:
  WhenShown(std::wstring title, std::function<void(HWND)> inspect)
      : thread_([ui = ::GetCurrentThreadId(), title = std::move(title), inspect = std::move(inspect)] {
          for (int i = 0; i < 1000; ++i) {
            if (HWND found = shownWindowOf(ui, title)) {
              ::Sleep(200);  // let it settle
              inspect(found);
              return;
            }
            ::Sleep(10);
          }
        }) {}
  ~WhenShown() { thread_.join(); }

 private:
  std::thread thread_;
};

inline HWND childWithText(HWND parent, const std::wstring& text) {
  std::pair<const std::wstring*, HWND> found{&text, nullptr};
  ::EnumChildWindows(
      parent,
      [](HWND w, LPARAM lp) -> BOOL {
        auto* f = reinterpret_cast<std::pair<const std::wstring*, HWND>*>(lp);
        if (textOf(w) == *f->first) f->second = w;
        return f->second ? FALSE : TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found.second;
}

}  // namespace ravel
