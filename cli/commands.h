#pragma once
// The commands of ravelmoss-cli. Each takes the arguments after its name
// and returns the process exit code; 2 always means bad usage.
#include <string>
#include <string_view>
#include <vector>

#include "cli/usage.h"
#include "engine/category.h"
#include "rules/rule_set.h"
#include "rules/rules_in_use.h"

namespace ravel::cli {

class ProgressLine;

using Args = std::vector<std::wstring>;

constexpr int kExitOk = 0;
constexpr int kExitPartial = 1;  // a clean skipped files, or a restore or a purge kept some entries
constexpr int kExitUsage = 2;
constexpr int kExitNoBatch = 3;   // no batch has the id given
constexpr int kExitInternal = 4;  // out of memory, or a failure nobody foresaw
constexpr int kExitBatchBusy = 5;  // a clean is still writing the batch, or another program holds its manifest
constexpr int kExitTaskScheduler = 6;  // the Task Scheduler could not be reached, or refused the change
constexpr int kExitNotWritten = 7;  // a rules file could not be read, or not written into the data folder

int scanCommand(const Args& args);
int previewCommand(const Args& args);
int cleanCommand(const Args& args);
int historyCommand(const Args& args);
int batchesCommand(const Args& args);
int restoreCommand(const Args& args);
int purgeCommand(const Args& args);
int scheduleCommand(const Args& args);
int rulesCommand(const Args& args);
int excludeCommand(const Args& args);
int spaceCommand(const Args& args);
int stageCommand(const Args& args);

// "unknown category nosuch (known: usertemp, systemp, ...)", the rules
// left out of the list.
std::string unknownCategoryText(const CategoryList& cats, std::string_view id);

// Why an id names no category or detected rule, naming the id.
std::string unknownIdText(const CategoryList& cats, const RuleSet& rules, std::string_view id);

// Scans the categories in turn, each with a progress line of its own while
// `line` is shown. A scan sets each tick to the recommendation.
void scanWithProgress(const std::vector<Category*>& cats, ProgressLine& line);

}  // namespace ravel::cli
