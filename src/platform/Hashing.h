// A fast hash of byte strings and numbers for keys kept in files between runs: unlike std::hash it
// is the same in every build and every run. It is no defence against crafted input.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace iw {

// A 64-bit hash of the bytes and numbers added, in the order they are added.
class TStableHasher {
 public:
  TStableHasher& Add(std::string_view Bytes) noexcept {
    const char* P = Bytes.data();
    size_t N = Bytes.size();
    for (; N >= 8; P += 8, N -= 8) {
      uint64_t V;
      std::memcpy(&V, P, 8);
      Step(V);
    }
    uint64_t Tail = 0;
    if (N > 0) std::memcpy(&Tail, P, N);
    // The tail's length in the top byte, which its at most seven bytes leave free: "ab" and "ab\0"
    // differ.
    Step(Tail | (static_cast<uint64_t>(N) << 56));
    return *this;
  }
  TStableHasher& Add(uint64_t V) noexcept {
    Step(V);
    return *this;
  }
  uint64_t Hash() const noexcept { return Mix(FA, 0x9E3779B97F4A7C15ull); }

 private:
  static uint64_t Mix(uint64_t A, uint64_t B) noexcept {
    const unsigned __int128 R = static_cast<unsigned __int128>(A) * B;
    return static_cast<uint64_t>(R) ^ static_cast<uint64_t>(R >> 64);
  }
  void Step(uint64_t V) noexcept { FA = Mix(FA ^ V, 0xA0761D6478BD642Full) + V; }

  uint64_t FA = 0x243F6A8885A308D3ull;
};

}  // namespace iw
