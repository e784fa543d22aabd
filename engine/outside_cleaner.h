#pragma once
// A category that code other than ours cleans: Windows' own cleanup
// handlers. The engine walks and lists nothing for such a category; it
// asks the cleaner to weigh and to clean, and shows what the cleaner says.
// A cleaner runs that code where a hang or a crash cannot take the
// program with it, and always returns.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace ravel {

struct Category;
struct catResult;

// Told the bytes freed so far.
using OutsideProgressFn = std::function<void(int64_t bytesFreed)>;

class OutsideCleaner {
 public:
  virtual ~OutsideCleaner() = default;
  // Sets the category's Size and Exists (Count stays 0: the cleaner does
  // not count files). May stop early once `cancel` is set.
  virtual void weigh(Category& category, const std::atomic<bool>* cancel) = 0;
  // Cleans and fills `result` (its Err says why a clean did not finish).
  virtual void clean(Category& category, const OutsideProgressFn& progress, const std::atomic<bool>* cancel,
                     catResult& result) = 0;
  // The drive it cleans ("C:").
  virtual std::wstring drive() const = 0;
};

}  // namespace ravel
