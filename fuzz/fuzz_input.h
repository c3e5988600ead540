// The fuzzers' reader of their input: fixed-size fields taken from the front
// of the bytes until they run out.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

struct FuzzInput {
  const std::uint8_t* data;
  std::size_t size;
  // Copies the next n bytes out; false, taking nothing, when fewer are left.
  bool Take(void* out, std::size_t n) {
    if (size < n) return false;
    if (n == 0) return true;
    std::memcpy(out, data, n);
    data += n;
    size -= n;
    return true;
  }
  // The next byte, 0 once the input is spent.
  std::uint8_t Byte() {
    std::uint8_t b = 0;
    Take(&b, 1);
    return b;
  }
};
