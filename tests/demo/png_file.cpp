/*
 * Converts between PNG files and packed 0x00RRGGBB pixels through libpng's simplified API, with a
 * plain buffer of three bytes per pixel as the step in between. Either direction returns false and
 * writes a path and reason through error, which therefore must not be null.
 */
#include "demo/png_file.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace zuk::testing_png {

namespace {
using File = std::unique_ptr<FILE, int (*)(FILE*)>;
}

bool ReadPng(const std::string& path, Image& image, std::string* error) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    *error = path + ": " + png.message;
    return false;
  }
  // Set before the buffer is sized, because PNG_IMAGE_SIZE works from the format as well as the
  // dimensions.
  png.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) {
    *error = path + ": " + png.message;
    png_image_free(&png);
    return false;
  }
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.pixels.resize(static_cast<size_t>(image.width) * image.height);
  // Bytes 0x12, 0x34, 0x56 become 0x00123456; the top byte stays zero.
  for (size_t i = 0; i < image.pixels.size(); ++i)
    image.pixels[i] = (uint32_t{rgb[3 * i]} << 16) | (uint32_t{rgb[3 * i + 1]} << 8) | rgb[3 * i + 2];
  return true;
}

bool WritePng(const std::string& path, const Image& image, std::string* error) {
  // Sized from pixels, while libpng reads width * height * 3 bytes, so pixels must hold width *
  // height values.
  std::vector<uint8_t> rgb(image.pixels.size() * 3);
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    rgb[3 * i] = static_cast<uint8_t>(image.pixels[i] >> 16);
    rgb[3 * i + 1] = static_cast<uint8_t>(image.pixels[i] >> 8);
    rgb[3 * i + 2] = static_cast<uint8_t>(image.pixels[i]);
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  // In the same folder as the target, so the rename stays on one file system.
  const std::string temp = path + ".part";
  if (!png_image_write_to_file(&png, temp.c_str(), 0, rgb.data(), 0, nullptr)) {
    *error = temp + ": " + png.message;
    std::remove(temp.c_str());
    return false;
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    *error = path + ": cannot rename into place";
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace zuk::testing_png
