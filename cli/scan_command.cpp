#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "cli/console.h"
#include "common/fmt_size.h"
#include "engine/catalogue.h"
#include "win/utf.h"

namespace ravel::cli {

namespace {

nlohmann::ordered_json categoryJson(const Category& c) {
  return {{"id", c.ID},           {"name", narrow(c.Name)},   {"stage", c.Stage},
          {"defaultOn", c.DefaultOn}, {"exists", c.Exists.load()}, {"size", c.Size.load()},
          {"count", c.Count.load()}, {"scanSkips", c.ScanSkips.load()}, {"checked", c.Checked.load()}};
}

// Characters, not bytes: "—" takes one column but three UTF-8 bytes.
size_t columns(const std::string& utf8) {
  size_t n = 0;
  for (unsigned char byte : utf8) n += (byte & 0xC0) != 0x80;
  return n;
}

std::string tableRow(const Category& c) {
  std::string row = c.Checked ? "[x] " : "[ ] ";
  row += c.ID;
  row.append(c.ID.size() < 12 ? 12 - c.ID.size() : 1, ' ');
  std::string size = narrow(fmtSize(c.Size));
  row.append(size.size() < 11 ? 11 - size.size() : 1, ' ').append(size);
  std::string count = c.Exists ? std::to_string(c.Count.load()) : "—";
  row.append("  ").append(count);
  row.append(columns(count) < 9 ? 9 - columns(count) : 1, ' ');
  row.append(narrow(c.modeText())).append("  ").append(narrow(c.Name));
  if (c.ScanSkips > 0) row.append("  (unreadable: ").append(std::to_string(c.ScanSkips.load())).append(")");
  return row + "\n";
}

}  // namespace

int scanCommand(const Args& args) {
  bool json = false;
  for (const std::wstring& a : args) {
    if (a == L"--json") json = true;
    else return usage();
  }
  CategoryList cats = buildCategories();
  for (const auto& c : cats) c->scan();

  if (json) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& c : cats) list.push_back(categoryJson(*c));
    out(list.dump(2) + "\n");
    return kExitOk;
  }
  int64_t total = 0;
  for (const auto& c : cats) {
    out(tableRow(*c));
    if (c->Checked) total += c->Size;
  }
  out("ticked: " + narrow(fmtSize(total)) + "\n");
  return kExitOk;
}

}  // namespace ravel::cli
