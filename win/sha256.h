#pragma once
// SHA-256 through Windows' own cryptography (BCrypt): the digest that
// decides whether two files hold the same bytes.
#include <windows.h>
#include <bcrypt.h>

#include <array>
#include <cstdint>
#include <string_view>

namespace ravel {

using Sha256Digest = std::array<uint8_t, 32>;

// One running digest. A failure of the provider (which Windows does not
// have in practice) leaves the object unusable: ok() is false, and a
// caller treats the data as unhashable.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(Sha256&& other) noexcept;
  Sha256& operator=(Sha256&& other) noexcept;
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  bool ok() const { return hash_ != nullptr; }
  // Adds bytes; false when the provider refused them.
  bool add(std::string_view bytes);
  // The digest of everything added; the object is spent afterwards.
  bool finish(Sha256Digest& out);

 private:
  void close();
  BCRYPT_HASH_HANDLE hash_ = nullptr;
};

}  // namespace ravel
