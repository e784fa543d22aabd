#include "cli/usage.h"

#include <string>

#include "cli/commands.h"
#include "cli/console.h"
#include "ravel_version.h"

namespace ravel::cli {

namespace {

constexpr std::string_view kUsage =
    "usage: ravelmoss-cli <command> [options]\n"
    "commands:\n"
    "  scan [--json] [--days N] [--handler-timeout SECONDS]\n"
    "                                            weigh the categories, the detected rules and\n"
    "                                            Windows' cleanup handlers (windows:KEY)\n"
    "  preview ID [--json] [--days N]            list the files a clean of ID would take now,\n"
    "                                            and those it would skip, with why\n"
    "  clean (--recommended | ID...) [--yes] [--json] [--days N] [--handler-timeout SECONDS]\n"
    "                                            clean those categories as one run\n"
    "  --days N                                  the age, 1 to 3650 days, past which olddownloads,\n"
    "                                            oldchatfiles and oldrecycle take a file (else the\n"
    "                                            setting, 30 unless changed)\n"
    "  history [--json]                          the cleaning history\n"
    "  batches [--json]                          list the staging batches, newest first\n"
    "  restore ID                                put batch ID's files back where they were\n"
    "  purge ID                                  delete batch ID for good\n"
    "  schedule [--json]                         the cleaning schedule, or none\n"
    "  schedule (daily | weekly DAY | monthly N) --at HH:MM [--low-disk]\n"
    "                                            clean the recommended categories then (DAY: mon…sun)\n"
    "  schedule off                              no scheduled cleaning\n"
    "  rules [--json]                            the winapp2.ini rules: detected, not found or unusable\n"
    "  rules import FILE                         use FILE as the rules (kept in the data folder)\n"
    "  exclude [--json]                          the places no scan or clean touches\n"
    "  exclude add PATH[|PATTERN]                never touch PATH (or its files matching PATTERN)\n"
    "  exclude remove PATH[|PATTERN]             take an exclusion off the list\n"
    "  space [PATH] [--top N] [--json]           where the space of a drive or folder went (default: the\n"
    "                                            system drive): largest folders and files, file types\n"
    "  stage PATH... [--yes] [--json]            move files or folders of your profile into one new\n"
    "                                            batch, restorable with restore ID\n"
    "  help, -h, --help                          this text\n"
    "  --version                                 the program's version\n";

constexpr std::string_view kExitCodes =
    "exit codes:\n"
    "  0  done\n"
    "  1  done, but some files were skipped (clean) or stayed in the batch (restore); or the\n"
    "     clean's question was answered no (\"cancelled\")\n"
    "  2  bad usage, clean or stage without --yes when standard input is not a console, a category\n"
    "     or a schedule the administrator's policy controls, a path space or stage cannot take\n"
    "  3  no batch has the id given (restore, purge)\n"
    "  4  internal error (out of memory, an unexpected failure)\n"
    "  5  the batch is busy: a clean is still writing it (restore, purge)\n"
    "  6  the Task Scheduler could not be reached or refused the change (schedule)\n"
    "  7  a rules file could not be read or written (rules import)\n";

}  // namespace

int usageError(std::string_view what) {
  err("ravelmoss-cli: " + std::string(what) + "\nrun 'ravelmoss-cli --help' for usage\n");
  return kExitUsage;
}

int help() {
  out("ravelmoss-cli " RAVEL_VERSION_TEXT " - Ravelmoss 电脑清理 on the command line\n\n");
  out(kUsage);
  out("\n");
  out(kExitCodes);
  return kExitOk;
}

int version() {
  out("ravelmoss-cli " RAVEL_VERSION_TEXT "\n");
  return kExitOk;
}

}  // namespace ravel::cli
