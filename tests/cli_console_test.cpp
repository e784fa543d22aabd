// ravelmoss-cli on a console: this test process makes a console of its own
// and hands it to the program as standard input or error, then reads what
// the console shows. Progress lines appear there and never in a pipe; the
// clean asks its question only when a person can answer it.
#include <gtest/gtest.h>

#include <windows.h>

#include "tests/support/run_program.h"
#include "tests/support/temp_tree.h"
#include "win/unique_handle.h"
#include "win/utf.h"

namespace ravel {
namespace {

class CliConsole : public ::testing::Test {
 protected:
  // Wine attaches a process started from Unix to a console that has no
  // screen buffer; a console of our own has one (it needs the display that
  // scripts/test starts).
  static void SetUpTestSuite() {
    ::FreeConsole();
    allocated_ = ::AllocConsole();
    allocError_ = ::GetLastError();
  }
  static inline BOOL allocated_ = FALSE;
  static inline DWORD allocError_ = 0;

  void SetUp() override {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    screen_.reset(::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                OPEN_EXISTING, 0, nullptr));
    keyboard_.reset(::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                  OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(screen_) << "no console: AllocConsole " << allocated_ << " error " << allocError_ << ", CONOUT$ error "
                         << ::GetLastError();
    ASSERT_TRUE(keyboard_);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    ASSERT_TRUE(::GetConsoleScreenBufferInfo(screen_.get(), &info));
    DWORD written = 0;
    ::FillConsoleOutputCharacterW(screen_.get(), L' ', info.dwSize.X * info.dwSize.Y, {0, 0}, &written);
    ::SetConsoleCursorPosition(screen_.get(), {0, 0});
    ::FlushConsoleInputBuffer(keyboard_.get());
    for (const wchar_t* name : {L"a.tmp", L"b.tmp", L"sub\\c.tmp"}) t.file(std::wstring(L"Temp\\") + name, "junk");
  }

  // The console's lines, trailing blanks taken off, down to the cursor.
  std::vector<std::string> screenLines() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    ::GetConsoleScreenBufferInfo(screen_.get(), &info);
    std::vector<std::string> lines;
    for (SHORT row = 0; row <= info.dwCursorPosition.Y; ++row) {
      std::wstring text(info.dwSize.X, L' ');
      DWORD read = 0;
      ::ReadConsoleOutputCharacterW(screen_.get(), text.data(), info.dwSize.X, {0, row}, &read);
      text.resize(read);
      text.erase(text.find_last_not_of(L' ') + 1);
      lines.push_back(narrow(text));
    }
    return lines;
  }

  // Types the text into the console, as a person would, Enter included.
  void type(std::wstring_view text) {
    std::vector<INPUT_RECORD> keys;
    for (wchar_t c : text) {
      for (BOOL down : {TRUE, FALSE}) {
        INPUT_RECORD r{};
        r.EventType = KEY_EVENT;
        r.Event.KeyEvent.bKeyDown = down;
        r.Event.KeyEvent.wRepeatCount = 1;
        r.Event.KeyEvent.uChar.UnicodeChar = c;
        r.Event.KeyEvent.wVirtualKeyCode = c == L'\r' ? VK_RETURN : 0;
        keys.push_back(r);
      }
    }
    DWORD written = 0;
    ::WriteConsoleInputW(keyboard_.get(), keys.data(), static_cast<DWORD>(keys.size()), &written);
  }

  static bool has(const std::vector<std::string>& lines, std::string_view part) {
    for (const std::string& line : lines)
      if (line.find(part) != std::string::npos) return true;
    return false;
  }

  UniqueFile screen_, keyboard_;
  test::TempTree t;
  test::ScopedEnv temp_{L"TEMP", t.path(L"Temp")};
  test::ScopedEnv local_{L"LOCALAPPDATA", t.path(L"Local")};
  test::ScopedEnv home_{L"USERPROFILE", t.path(L"Home")};
};

TEST_F(CliConsole, ScanShowsALineForEachCategoryOnTheConsoleOnly) {
  test::ProgramResult run = test::runProgram(L"ravelmoss-cli.exe", {L"scan"}, {nullptr, screen_.get()});
  ASSERT_EQ(run.exitCode, 0);
  std::vector<std::string> lines = screenLines();
  ASSERT_GE(lines.size(), 12u) << run.out;
  EXPECT_EQ(lines[0], "scan 1/16 用户临时文件: 3 files, 12 B");
  EXPECT_EQ(lines[11], "scan 12/16 Windows.old 旧系统备份: 0 files, 0 B");
  EXPECT_EQ(run.out.find("scan 1/12"), std::string::npos);  // the table alone on stdout
  EXPECT_NE(run.out.find("usertemp"), std::string::npos);

  // --json, and a pipe, get none of it.
  for (const auto& streams : {test::ProgramStreams{nullptr, screen_.get()}, test::ProgramStreams{}}) {
    SetUp();
    test::ProgramResult quiet = test::runProgram(L"ravelmoss-cli.exe", {L"scan", L"--json"}, streams);
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_FALSE(has(screenLines(), "scan 1/12"));
    EXPECT_TRUE(quiet.err.empty()) << quiet.err;
  }
  test::ProgramResult piped = test::runProgram(L"ravelmoss-cli.exe", {L"scan"});
  EXPECT_TRUE(piped.err.empty()) << piped.err;
}

TEST_F(CliConsole, CleanShowsFilesDoneAgainstTheScannedCount) {
  test::ProgramResult run =
      test::runProgram(L"ravelmoss-cli.exe", {L"clean", L"usertemp", L"--yes"}, {nullptr, screen_.get()});
  ASSERT_EQ(run.exitCode, 0) << run.out;
  std::vector<std::string> lines = screenLines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "scan 1/1 用户临时文件: 3 files, 12 B");
  EXPECT_EQ(lines[1], "clean 用户临时文件: 3 of 3 files");
  EXPECT_FALSE(test::pathExists(t.path(L"Temp\\a.tmp")));
}

// A no is not a clean done: exit code 1 and "cancelled", so a script that
// asked tells it from a clean.
TEST_F(CliConsole, CleanAsksOnAConsoleAndANoKeepsEveryFile) {
  type(L"n\r");
  test::ProgramResult run =
      test::runProgram(L"ravelmoss-cli.exe", {L"clean", L"usertemp"}, {keyboard_.get(), screen_.get()});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_NE(run.out.find("Continue? [y/N]"), std::string::npos) << run.out;
  EXPECT_TRUE(has(screenLines(), "cancelled"));
  EXPECT_TRUE(test::pathExists(t.path(L"Temp\\a.tmp")));
}

// NUL is a character device like a console, but nobody can answer there.
TEST_F(CliConsole, CleanWithoutYesRefusesWhenInputIsNul) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  UniqueFile nul(::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                                       0, nullptr));
  ASSERT_TRUE(nul);
  ASSERT_EQ(::GetFileType(nul.get()), static_cast<DWORD>(FILE_TYPE_CHAR));
  test::ProgramResult run = test::runProgram(L"ravelmoss-cli.exe", {L"clean", L"usertemp"}, {nul.get(), nullptr});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find("without --yes"), std::string::npos) << run.err;
  EXPECT_TRUE(run.out.empty()) << run.out;
  EXPECT_TRUE(test::pathExists(t.path(L"Temp\\a.tmp")));
}

}  // namespace
}  // namespace ravel
