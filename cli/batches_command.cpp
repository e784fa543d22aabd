#include "cli/commands.h"
#include "cli/console.h"
#include "cli/options.h"
#include "common/fmt_size.h"
#include "common/json_text.h"
#include "staging/manifest.h"
#include "win/utf.h"

namespace ravel::cli {

namespace {

Json batchJson(const batchManifest& b) {
  Json drives = Json::array();
  for (const std::wstring& d : b.drives()) drives.push_back(narrow(d));
  Json o = Json::object();
  o["id"] = narrow(b.ID);
  o["createdAt"] = formatRfc3339(b.CreatedAt);
  o["files"] = static_cast<int64_t>(b.Entries.size());
  o["size"] = b.totalSize();
  o["drives"] = std::move(drives);
  return o;
}

std::string batchRow(const batchManifest& b) {
  std::string row = narrow(b.ID);
  row.append("  ").append(localTimeText(b.CreatedAt));
  row.append("  ").append(std::to_string(b.Entries.size())).append(" files");
  row.append("  ").append(narrow(fmtSize(b.totalSize())));
  for (const std::wstring& d : b.drives()) row.append("  ").append(narrow(d));
  return row + "\n";
}

}  // namespace

int batchesCommand(const Args& args) {
  CommandArgs given(args, {L"--json"}, 0, "");
  if (!given.fault().empty()) return usageError(given.fault());
  const bool json = given.has(L"--json");
  std::vector<std::wstring> busy;
  const std::vector<batchManifest> batches = loadManifests(&busy);
  // Not listed for now, and said so: another program holds the manifest.
  for (const std::wstring& id : busy)
    err("batch " + narrow(id) + " is busy: another program holds its manifest open\n");
  if (json) {
    Json list = Json::array();
    for (const batchManifest& b : batches) list.push_back(batchJson(b));
    out(jsonText(list) + "\n");
    return kExitOk;
  }
  if (batches.empty()) out("no batches\n");
  for (const batchManifest& b : batches) out(batchRow(b));
  return kExitOk;
}

}  // namespace ravel::cli
