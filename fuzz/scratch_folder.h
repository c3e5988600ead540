// A fuzz run's scratch folder under the system's temporary folder, removed
// with everything in it when the fuzzer exits.
#pragma once
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

struct FuzzScratchFolder {
  std::filesystem::path path;
  explicit FuzzScratchFolder(const char* prefix) {
    std::random_device random;
    path = std::filesystem::temp_directory_path() / (prefix + std::to_string(random()));
    std::filesystem::create_directories(path);
  }
  ~FuzzScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  FuzzScratchFolder(const FuzzScratchFolder&) = delete;
  FuzzScratchFolder& operator=(const FuzzScratchFolder&) = delete;
};
