// ravelmoss-cli's words, run end to end: what each prints, where, and its
// exit code. A fault names the word that was wrong, and where the usage is,
// on stderr; help and the version go to stdout.
#include <gtest/gtest.h>

#include "ravel_version.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_tree.h"
#include "win/utf.h"

namespace ravel {
namespace {

struct Case {
  std::vector<std::wstring> args;
  int exitCode;
  const char* out;  // a part of stdout, or "" for none at all
  const char* err;  // a part of stderr, or "" for none at all
};

const Case kCases[] = {
    {{L"--help"}, 0, "usage: ravelmoss-cli <command>", ""},
    {{L"-h"}, 0, "exit codes:", ""},
    {{L"help"}, 0, "  4  internal error", ""},
    {{L"scan", L"--help"}, 0, "usage: ravelmoss-cli <command>", ""},
    {{L"--version"}, 0, "ravelmoss-cli " RAVEL_VERSION_TEXT "\n", ""},
    {{}, 2, "", "ravelmoss-cli: missing command\nrun 'ravelmoss-cli --help' for usage\n"},
    {{L"frobnicate"}, 2, "", "ravelmoss-cli: unknown command frobnicate\nrun 'ravelmoss-cli --help' for usage\n"},
    {{L"SCAN"}, 2, "", "unknown command SCAN\n"},
    {{L"--bogus"}, 2, "", "ravelmoss-cli: unknown option --bogus\nrun 'ravelmoss-cli --help' for usage\n"},
    {{L"scan", L"--bogus"}, 2, "", "ravelmoss-cli: unknown option --bogus\nrun 'ravelmoss-cli --help' for usage\n"},
    {{L"scan", L"extra"}, 2, "", "unexpected argument extra\n"},
    {{L"history", L"--all"}, 2, "", "unknown option --all\n"},
    {{L"batches", L"--everything"}, 2, "", "unknown option --everything\n"},
    {{L"preview"}, 2, "", "ravelmoss-cli: missing category id\n"},
    {{L"preview", L"nosuch"}, 2, "",
     "unknown category nosuch (known: usertemp, systemp, winupdate, recycle, thumbcache, chrome, edge, syslogs, "
     "delivery, devcache, wechat, winold, olddownloads, oldchatfiles, duplicates, oldrecycle)\n"},
    {{L"preview", L"usertemp", L"chrome"}, 2, "", "unexpected argument chrome (one category id only)\n"},
    {{L"clean"}, 2, "", "missing category id (or --recommended)\n"},
    {{L"clean", L"nosuch", L"--yes"}, 2, "", "unknown category nosuch (known: usertemp, "},
    {{L"clean", L"usrtemp", L"--yes"}, 2, "", "unknown category usrtemp (did you mean usertemp?)\n"},
    {{L"preview", L"TEMP"}, 2, "", "unknown category TEMP (did you mean usertemp or systemp?)\n"},
    {{L"clean", L"--recommended", L"usertemp", L"--yes"}, 2, "", "give --recommended or category ids, not both\n"},
    {{L"clean", L"usertemp", L"--force"}, 2, "", "unknown option --force\n"},
    {{L"clean", L"usertemp"}, 2, "", "refusing to clean without --yes when standard input is not a console\n"},
    {{L"restore"}, 2, "", "ravelmoss-cli: missing batch id\n"},
    {{L"purge", L"a", L"b"}, 2, "", "unexpected argument b (one batch id only)\n"},
    {{L"restore", L"--all"}, 2, "", "unknown option --all\n"},
    {{L"purge", L"nosuch"}, 3, "", "no batch nosuch\n"},
    {{L"history"}, 0, "no clean recorded yet", ""},
};

TEST(CliOptions, EachWordGivesItsTextAndExitCode) {
  test::TempTree t;
  test::ScopedEnv temp(L"TEMP", t.path(L"Temp")), local(L"LOCALAPPDATA", t.path(L"Local")),
      home(L"USERPROFILE", t.path(L"Home"));
  t.file(L"Temp\\keep.tmp", "old junk");
  for (const Case& c : kCases) {
    std::string command = "ravelmoss-cli";
    for (const std::wstring& a : c.args) command.append(" ").append(narrow(a));
    SCOPED_TRACE(command);
    test::ProgramResult run = test::runProgram(L"ravelmoss-cli.exe", c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    if (*c.out) EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
    else EXPECT_TRUE(run.out.empty()) << run.out;
    if (*c.err) EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    else EXPECT_TRUE(run.err.empty()) << run.err;
    // The way to the usage follows a fault, and only a fault of usage; the
    // usage itself goes only to stdout, on request.
    EXPECT_EQ(run.err.find("run 'ravelmoss-cli --help' for usage\n") != std::string::npos,
              c.exitCode == 2 && run.err.find("refusing") == std::string::npos);
    EXPECT_EQ(run.err.find("usage: "), std::string::npos);
  }
  EXPECT_TRUE(test::pathExists(t.path(L"Temp\\keep.tmp")));  // no refused clean took anything
}

}  // namespace
}  // namespace ravel
