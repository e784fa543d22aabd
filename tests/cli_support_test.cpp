// The console program's plumbing on its own: the progress line (through a
// recording sink and a clock of the test's), and the internal-error exit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <exception>
#include <new>
#include <stdexcept>

#include "cli/commands.h"
#include "cli/internal_error.h"
#include "cli/options.h"
#include "cli/progress.h"

namespace ravel::cli {
namespace {

struct Recorder {
  std::string text;
  uint64_t now = 1000;
  ProgressLine line{[this](std::string_view s) { text += s; }, [this] { return now; }};
};

TEST(ProgressLine, RewritesInPlacePaddingOverLongerTextAndEndsWithALineBreak) {
  Recorder r;
  r.line.update("scan 1/2 用户临时文件: 10 files, 1023 B");
  r.now += 100;
  r.line.update("scan 1/2 用户临时文件: 11 files, 1.0 KB");
  r.now += 100;
  r.line.finish("scan 1/2 用户临时文件: 11 files, 1 KB");
  r.line.update("scan 2/2 x: 0 files");
  EXPECT_EQ(r.text,
            "\rscan 1/2 用户临时文件: 10 files, 1023 B"
            "\rscan 1/2 用户临时文件: 11 files, 1.0 KB"
            "\rscan 1/2 用户临时文件: 11 files, 1 KB  \n"  // two characters shorter: two spaces over them
            "\rscan 2/2 x: 0 files");
}

TEST(ProgressLine, LeavesOutRewritesWithinATenthOfASecondButNeverTheLast) {
  Recorder r;
  r.line.update("a 1");
  r.now += 99;
  r.line.update("a 2");  // too soon: left out
  r.line.finish("a 3");
  EXPECT_EQ(r.text, "\ra 1\ra 3\n");
}

TEST(ProgressLine, AnEmptySinkShowsNothing) {
  ProgressLine line({});
  EXPECT_FALSE(line.shown());
  line.update("x");
  line.finish("y");
}

TEST(CommandArgs, TakesKnownOptionsAndNamesTheFirstFault) {
  CommandArgs ok({L"--json", L"usertemp"}, {L"--json"}, 1, "category id");
  EXPECT_TRUE(ok.fault().empty());
  EXPECT_TRUE(ok.has(L"--json"));
  EXPECT_EQ(ok.words(), (std::vector<std::wstring>{L"usertemp"}));
  EXPECT_EQ(CommandArgs({L"--JSON"}, {L"--json"}, 0, "").fault(), "unknown option --JSON");
  EXPECT_EQ(CommandArgs({L"-"}, {L"--json"}, 0, "").fault(), "unknown option -");
  EXPECT_EQ(CommandArgs({L"a", L"b", L"--bad"}, {}, 1, "batch id").fault(), "unexpected argument b (one batch id only)");
  EXPECT_EQ(CommandArgs({L"x"}, {}, 0, "").fault(), "unexpected argument x");
}

TEST(InternalError, AnExceptionOutOfACommandGivesItsOwnExitCode) {
  EXPECT_EQ(runGuarded([]() -> int { throw std::bad_alloc(); }), kExitInternal);
  EXPECT_EQ(runGuarded([]() -> int { throw std::runtime_error("boom"); }), kExitInternal);
  EXPECT_EQ(runGuarded([] { return 1; }), 1);
  EXPECT_NE(kExitInternal, kExitNoBatch);
  auto text = [](auto error) { return internalErrorText(std::make_exception_ptr(error)); };
  EXPECT_EQ(text(std::bad_alloc()), "ravelmoss-cli: internal error: out of memory");
  EXPECT_EQ(text(std::runtime_error("boom")), "ravelmoss-cli: internal error: boom");
  EXPECT_EQ(text(42), "ravelmoss-cli: internal error: unexpected failure");
  EXPECT_EQ(internalErrorText(nullptr), "ravelmoss-cli: internal error: unexpected failure");
}

// Without the handlers the runtime's abort ends the process with 3, the code
// that means "no such batch".
TEST(InternalErrorDeathTest, TerminateAndAbortExitWithTheInternalCode) {
  EXPECT_EXIT(
      {
        exitInternalOnTerminate();
        std::terminate();
      },
      ::testing::ExitedWithCode(kExitInternal), "internal error: unexpected failure");
  EXPECT_EXIT(
      {
        exitInternalOnTerminate();
        std::abort();
      },
      ::testing::ExitedWithCode(kExitInternal), "internal error");
}

}  // namespace
}  // namespace ravel::cli
