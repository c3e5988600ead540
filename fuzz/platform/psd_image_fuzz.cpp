// Feeds arbitrary bytes, as a Photoshop document, to the image decoding the
// program uses (the file's own walk first, then the image library): a
// damaged document must be refused, never decoded into a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/image_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The signature is given, so that every input is taken as a document.
  std::string bytes = "8BPS";
  bytes.append(reinterpret_cast<const char*>(data), size);
  pl3::DecodedPng decoded;
  pl3::DecodeImageBytes(bytes.data(), bytes.size(), decoded);
  return 0;
}
