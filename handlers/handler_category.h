#pragma once
// Windows' cleanup handlers as categories: one per registered key (the
// never-shown ones left out), id "windows:<key name>", deleted rather than
// staged ("直接"), never recommended. Weighing and cleaning run the
// handler in a worker process of its own (handler_worker.h), so a handler
// that hangs or crashes costs its own row and nothing else.
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/category.h"

namespace ravel {

struct HandlerTimeouts {
  DWORD weighMs = 2 * 60 * 1000;   // GetSpaceUsed
  DWORD purgeMs = 60 * 60 * 1000;  // Purge, which may run DISM for many minutes
  DWORD cancelGraceMs = 10 * 1000;  // from a cancel to the worker's end
};

inline constexpr char kHandlerIdPrefix[] = "windows:";

// Takes "--handler-timeout SECONDS" (1 to 86400) out of `args` into both
// the weigh's and the purge's timeout; the fault, or empty.
std::string takeHandlerTimeout(std::vector<std::wstring>& args, HandlerTimeouts& timeouts);

// True for "windows:..." ids.
bool isHandlerId(std::string_view id);

// The handlers registered now, in the registry's order, each named from
// its key until a weigh brings the handler's own words.
CategoryList handlerCategories(const HandlerTimeouts& timeouts = {});

// The handler category of `id` in `cats`, its key matched without regard
// to case as the registry does; null when none.
Category* findHandlerCategory(const CategoryList& cats, std::string_view id);

// After a scan, on the thread that owns the list: the rows whose handler
// asked not to be shown leave `cats` for `gone` (kept alive for whoever
// still holds one), and the rest take the name and description their
// handler gave.
void settleHandlerRows(CategoryList& cats, CategoryList& gone);

// Why the row's last weigh did not finish; empty when it did, and for
// categories of our own.
std::wstring handlerFailure(const Category& category);

}  // namespace ravel
