// Writes .ico files for the tests: solid-colour images of chosen sizes and depths.
#pragma once

#include <cstdint>
#include <vector>

namespace gdi_test {

struct IcoImage {
  int size;  // width and height
  int bits;  // 32 (BGRA) or 8 (a palette)
  std::uint32_t colour;  // 0xAARRGGBB, straight alpha (8-bit images are opaque)
};

inline void PutLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A DIB image as stored inside an .ico: header (height doubled), palette, bottom-up colour
// rows, then the all-clear AND mask.
inline std::vector<std::uint8_t> IcoDib(const IcoImage& image) {
  std::vector<std::uint8_t> out;
  const int n = image.size;
  const int colourRow = ((n * image.bits + 31) / 32) * 4;
  const int maskRow = ((n + 31) / 32) * 4;
  PutLe(out, 40, 4);
  PutLe(out, static_cast<std::uint32_t>(n), 4);
  PutLe(out, static_cast<std::uint32_t>(2 * n), 4);
  PutLe(out, 1, 2);
  PutLe(out, static_cast<std::uint32_t>(image.bits), 2);
  PutLe(out, 0, 4);  // BI_RGB
  PutLe(out, static_cast<std::uint32_t>((colourRow + maskRow) * n), 4);
  PutLe(out, 0, 4);
  PutLe(out, 0, 4);
  PutLe(out, image.bits == 8 ? 256 : 0, 4);
  PutLe(out, 0, 4);
  if (image.bits == 8) {
    PutLe(out, image.colour & 0x00FFFFFFu, 4);  // index 0: the colour (B, G, R, 0)
    for (int i = 1; i < 256; ++i) PutLe(out, 0, 4);
  }
  for (int y = 0; y < n; ++y) {
    const std::size_t start = out.size();
    for (int x = 0; x < n; ++x) {
      if (image.bits == 32)
        PutLe(out, image.colour, 4);
      else
        out.push_back(0);
    }
    out.resize(start + static_cast<std::size_t>(colourRow), 0);
  }
  out.resize(out.size() + static_cast<std::size_t>(maskRow * n), 0);
  return out;
}

inline std::vector<std::uint8_t> IcoFile(const std::vector<IcoImage>& images) {
  std::vector<std::vector<std::uint8_t>> dibs;
  for (const IcoImage& image : images) dibs.push_back(IcoDib(image));
  std::vector<std::uint8_t> out;
  PutLe(out, 0, 2);
  PutLe(out, 1, 2);
  PutLe(out, static_cast<std::uint32_t>(images.size()), 2);
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    out.push_back(static_cast<std::uint8_t>(images[i].size >= 256 ? 0 : images[i].size));
    out.push_back(static_cast<std::uint8_t>(images[i].size >= 256 ? 0 : images[i].size));
    out.push_back(0);  // palette size: 256 colours or none
    out.push_back(0);
    PutLe(out, 1, 2);
    PutLe(out, static_cast<std::uint32_t>(images[i].bits), 2);
    PutLe(out, static_cast<std::uint32_t>(dibs[i].size()), 4);
    PutLe(out, offset, 4);
    offset += static_cast<std::uint32_t>(dibs[i].size());
  }
  for (const auto& dib : dibs) out.insert(out.end(), dib.begin(), dib.end());
  return out;
}

}  // namespace gdi_test
