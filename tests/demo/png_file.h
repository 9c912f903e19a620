// Reading and writing 24-bit PNG files of 0x00RRGGBB pixels, for the
// expected pictures of the end-to-end tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zuk::testing_png {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, top row first
};

// False with a reason in *error.
bool ReadPng(const std::string& path, Image& image, std::string* error);
// Writes through a temporary file renamed into place.
bool WritePng(const std::string& path, const Image& image, std::string* error);

}  // namespace zuk::testing_png
