#pragma once
// The commands of ravelmoss-cli. Each takes the arguments after its name
// and returns the process exit code; 2 always means bad usage.
#include <string>
#include <vector>

namespace ravel::cli {

using Args = std::vector<std::wstring>;

constexpr int kExitOk = 0;
constexpr int kExitPartial = 1;  // a restore or a purge kept some entries
constexpr int kExitUsage = 2;
constexpr int kExitNoBatch = 3;  // no batch has the id given
constexpr int kExitBusy = 5;     // another program holds the batch's manifest open

int scanCommand(const Args& args);
int previewCommand(const Args& args);
int cleanCommand(const Args& args);
int historyCommand(const Args& args);
int batchesCommand(const Args& args);
int restoreCommand(const Args& args);
int purgeCommand(const Args& args);

// Prints the usage text on stderr and returns kExitUsage.
int usage();

}  // namespace ravel::cli
