/*
 * Writes 8-bit PNG files through libpng, either with a 256-entry palette or as RGB, and reads
 * 8-bit palette PNGs back as one index byte per pixel plus a palette in the 0–63 range. Both
 * writers pass through one helper that sets the header, writes the rows top to bottom and frees
 * libpng's structs. Errors inside libpng jump back to the setjmp points, which free the structs
 * and return false, and File closes the stream on every return.
 */
#include "png_io.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace tk::png {
namespace {

struct File {
  std::FILE* f;
  explicit File(std::FILE* file) : f(file) {}
  ~File() {
    if (f) std::fclose(f);
  }
};

// Writes height rows, each starting stride bytes after the previous one, at a fixed depth of 8
// bits; a palette, when given, must hold 256 colours.
bool write(const std::string& path, int width, int height, int colour_type, const uint8_t* rows, int stride,
           const png_color* palette) {
  File file(std::fopen(path.c_str(), "wb"));
  if (!file.f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // libpng jumps back here on any later error; the structs are freed and File closes the stream as
  // false returns.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file.f);
  png_set_IHDR(png, info, width, height, 8, colour_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (palette) png_set_PLTE(png, info, palette, 256);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, rows + static_cast<size_t>(y) * stride);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool write_indexed(const std::string& path, const uint8_t* pixels, int width, int height, const uint8_t* rgb6) {
  png_color palette[256];
  // rgb6 holds 768 bytes, three per colour, and each byte goes through widen.
  for (int i = 0; i < 256; ++i) palette[i] = {widen(rgb6[i * 3]), widen(rgb6[i * 3 + 1]), widen(rgb6[i * 3 + 2])};
  return write(path, width, height, PNG_COLOR_TYPE_PALETTE, pixels, width, palette);
}

bool write_rgb(const std::string& path, const uint8_t* rgb, int width, int height) {
  return write(path, width, height, PNG_COLOR_TYPE_RGB, rgb, width * 3, nullptr);
}

bool read_indexed(const std::string& path, Indexed& out) {
  File file(std::fopen(path.c_str(), "rb"));
  if (!file.f) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file.f);
  png_read_info(png, info);
  // Only 8-bit palette images are accepted; on refusal, out is untouched because nothing has been
  // assigned yet.
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE || png_get_bit_depth(png, info) != 8) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  out.width = static_cast<int>(png_get_image_width(png, info));
  out.height = static_cast<int>(png_get_image_height(png, info));
  png_colorp palette = nullptr;
  int count = 0;
  png_get_PLTE(png, info, &palette, &count);
  // Always 768 bytes, so colours past the file's palette count stay zero.
  out.rgb6.assign(768, 0);
  for (int i = 0; i < count && i < 256; ++i) {
    // Scales 0–255 down to 0–63, rounded to nearest: 255 gives (16065 + 127) / 255 = 63, 128 gives
    // 8191 / 255 = 32, and 0 gives 0.
    out.rgb6[i * 3] = static_cast<uint8_t>((palette[i].red * 63 + 127) / 255);
    out.rgb6[i * 3 + 1] = static_cast<uint8_t>((palette[i].green * 63 + 127) / 255);
    out.rgb6[i * 3 + 2] = static_cast<uint8_t>((palette[i].blue * 63 + 127) / 255);
  }
  out.pixels.resize(static_cast<size_t>(out.width) * out.height);
  for (int y = 0; y < out.height; ++y) png_read_row(png, out.pixels.data() + static_cast<size_t>(y) * out.width, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace tk::png
