#include "engine/clean_category.h"
#include "win/utf.h"

namespace ravel {

std::wstring errText(const Error& error) {
  const std::wstring& message = error.message;
  size_t at = message.rfind(L": ");
  if (at == std::wstring::npos) return message;
  if (narrow(std::wstring_view(message).substr(at)).size() > 48) return message;
  return message.substr(at + 2);
}

}  // namespace ravel
