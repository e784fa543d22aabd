#include "win/sha256.h"

#include <utility>

namespace ravel {

namespace {

// The algorithm provider is opened once and kept for the life of the
// process: opening it is the costly part, and it is safe to share between
// threads.
BCRYPT_ALG_HANDLE sha256Provider() {
  static const BCRYPT_ALG_HANDLE provider = [] {
    BCRYPT_ALG_HANDLE handle = nullptr;
    if (!BCRYPT_SUCCESS(::BCryptOpenAlgorithmProvider(&handle, BCRYPT_SHA256_ALGORITHM, nullptr, 0))) return BCRYPT_ALG_HANDLE{};
    return handle;
  }();
  return provider;
}

}  // namespace

Sha256::Sha256() {
  BCRYPT_ALG_HANDLE provider = sha256Provider();
  // The system allocates the hash object itself (no object buffer given).
  if (provider && !BCRYPT_SUCCESS(::BCryptCreateHash(provider, &hash_, nullptr, 0, nullptr, 0, 0))) hash_ = nullptr;
}

Sha256::~Sha256() { close(); }

Sha256::Sha256(Sha256&& other) noexcept : hash_(std::exchange(other.hash_, nullptr)) {}

Sha256& Sha256::operator=(Sha256&& other) noexcept {
  if (this != &other) {
    close();
    hash_ = std::exchange(other.hash_, nullptr);
  }
  return *this;
}

void Sha256::close() {
  if (hash_) ::BCryptDestroyHash(hash_);
  hash_ = nullptr;
}

bool Sha256::add(std::string_view bytes) {
  if (!hash_) return false;
  // BCryptHashData takes at most 4 GB at once; the callers' blocks are far smaller.
  auto* data = reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data()));
  if (BCRYPT_SUCCESS(::BCryptHashData(hash_, data, static_cast<ULONG>(bytes.size()), 0))) return true;
  close();
  return false;
}

bool Sha256::finish(Sha256Digest& out) {
  if (!hash_) return false;
  const bool done = BCRYPT_SUCCESS(::BCryptFinishHash(hash_, out.data(), static_cast<ULONG>(out.size()), 0));
  close();
  return done;
}

}  // namespace ravel
