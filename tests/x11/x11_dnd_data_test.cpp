// What other programs' drags carry, read without a server: file lists and image headers from a
// table of well-formed and hostile inputs, then many mutated inputs that must be read without a
// fault (run under the sanitizers, an out-of-bounds read fails the test).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/core/drag_drop.h"
#include "platform/gdi/gdi.h"

// From platform/x11/x11_dnd.h, whose Xlib headers cannot meet the drawing headers in one file.
namespace platform::x11 {
// These declarations must match the definitions exactly, or the test does not link.
std::vector<std::wstring> ParseUriList(const std::uint8_t* data, std::size_t size, std::size_t maxFiles);
bool EncodedImageSize(const std::uint8_t* data, std::size_t size, long long* width, long long* height);
}  // namespace platform::x11

namespace {

using platform::x11::EncodedImageSize;
using platform::x11::ParseUriList;

// Feeds a string's bytes to ParseUriList. The default cap of 4096 is far above the file count of
// any case.
std::vector<std::wstring> Parse(const std::string& text, std::size_t maxFiles = 4096) {
  return ParseUriList(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), maxFiles);
}

TEST(X11DndData, UriListsGiveLocalFilesOnly) {
  struct {
    const char* name;
    std::string text;
    std::vector<std::wstring> files;
  } cases[] = {
      {"two files, CRLF", "file:///a/b.png\r\nfile:///c\r\n", {L"/a/b.png", L"/c"}},
      {"LF only, no final line end", "file:///a\nfile:///b", {L"/a", L"/b"}},
      {"localhost", "file://localhost/x/y", {L"/x/y"}},
      {"escapes and UTF-8", "file:///t/with%20space/%C3%A9t%C3%A9.txt", {L"/t/with space/\u00e9t\u00e9.txt"}},
      {"comments and other schemes", "# a comment\r\nhttp://h/x\r\nsmb://h/y\r\nfile:///ok", {L"/ok"}},
      {"another host", "file://elsewhere/z", {}},
      {"bad escape", "file:///a%zz\r\nfile:///b%4", {}},
      {"a zero inside", "file:///a%00b", {}},
      {"empty", "", {}},
      {"only line ends", "\r\n\r\n\n", {}},
  };
  // Each list is compared whole, so the order and count of the files must both match.
  for (const auto& c : cases) EXPECT_EQ(Parse(c.text), c.files) << c.name;
  EXPECT_EQ(Parse("file:///1\nfile:///2\nfile:///3\n", 2).size(), 2u) << "the count is capped";
}

TEST(X11DndData, ImageHeadersGiveTheDeclaredSize) {
  // Builds the PNG signature, the IHDR chunk length 13 and its type, then width and height as
  // big-endian 32-bit values. For example, png(640, 480) appends 00 00 02 80 00 00 01 E0.
  auto png = [](std::uint32_t w, std::uint32_t h) {
    std::vector<std::uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (std::uint32_t v : {w, h}) {
      for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
    }
    return b;
  };
  // A 14-byte file header followed by a DIB header whose size field at offset 14 reads 40. The
  // width is little-endian at offset 18 and the height at offset 22. FD FF FF FF is -3, and the
  // expected height 3 is its magnitude.
  std::vector<std::uint8_t> bmp(26, 0);
  bmp[0] = 'B';
  bmp[1] = 'M';
  bmp[14] = 40;
  bmp[18] = 7;     // width 7
  bmp[22] = 0xFD;  // height -3 (top-down)
  bmp[23] = bmp[24] = bmp[25] = 0xFF;
  std::vector<std::uint8_t> pngCut = png(1, 1);
  // Twenty bytes keep the signature and the IHDR type but only the four width bytes, not the
  // height.
  pngCut.resize(20);
  // SOI, then an APP0 segment of length 4 (two data bytes), then SOF0 with length 11, precision 8,
  // height 5 and width 9. Cutting it to 14 bytes ends it inside the height field.
  const std::vector<std::uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 0, 0, 0xFF, 0xC0, 0, 11, 8, 0, 5, 0, 9};
  struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool known;
    long long width, height;
  } cases[] = {
      {"png", png(640, 480), true, 640, 480},
      {"png declaring 100000 square", png(100000, 100000), true, 100000, 100000},
      {"png cut short", pngCut, false, 0, 0},
      {"bmp top-down", bmp, true, 7, 3},
      {"jpeg after an APP0 segment", jpeg, true, 9, 5},
      {"jpeg cut in its frame header", std::vector<std::uint8_t>(jpeg.begin(), jpeg.begin() + 14), false, 0, 0},
      {"jpeg with a zero-length segment", {0xFF, 0xD8, 0xFF, 0xE0, 0, 0, 0xFF, 0xC0}, false, 0, 0},
      {"text", {'h', 'e', 'l', 'l', 'o'}, false, 0, 0},
      {"nothing", {}, false, 0, 0},
  };
  for (const auto& c : cases) {
    long long width = 0, height = 0;
    EXPECT_EQ(EncodedImageSize(c.bytes.data(), c.bytes.size(), &width, &height), c.known) << c.name;
    // When the result is false, the outputs are not checked.
    if (c.known) {
      EXPECT_EQ(width, c.width) << c.name;
      EXPECT_EQ(height, c.height) << c.name;
    }
  }
}

TEST(X11DndData, MutatedInputsAreReadWithoutFault) {
  // Seeds of each kind, mutated by flipping, cutting and growing with a fixed generator.
  std::vector<std::vector<std::uint8_t>> seeds;
  const std::string list = "file:///a%20b\r\n#x\r\nfile://localhost/c\r\n";
  seeds.emplace_back(list.begin(), list.end());
  seeds.push_back(
      {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 1, 0, 0, 0, 1, 0});
  seeds.push_back({0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 0, 0, 0xFF, 0xC0, 0, 11, 8, 0, 5, 0, 9});
  // A packed DIB: a 40-byte header giving width 2, height 2, 1 plane, 8 bits per pixel and 8
  // colours used at offset 32. Then come 8 palette entries of 4 bytes each and 8 pixel bytes (two
  // rows padded to 4 bytes).
  std::vector<std::uint8_t> dib(40 + 8 * 4 + 8, 0);
  dib[0] = 40;
  dib[4] = 2;
  dib[8] = 2;
  dib[12] = 1;
  dib[14] = 8;
  dib[32] = 8;
  seeds.push_back(dib);
  // A fixed seed gives every run the same 4000 inputs, so a failure repeats.
  std::mt19937 random(1234);
  int pictures = 0;
  for (int round = 0; round < 4000; ++round) {
    // The rounds take the four seeds in turn.
    std::vector<std::uint8_t> bytes = seeds[round % seeds.size()];
    const int edits = 1 + static_cast<int>(random() % 4);
    // Stops once a cut empties the vector, because every edit takes random() % size.
    for (int e = 0; e < edits && !bytes.empty(); ++e) {
      switch (random() % 3) {
        case 0:
          bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
          break;
        case 1:
          // Cuts to any shorter length, including zero.
          bytes.resize(random() % bytes.size());
          break;
        default:
          bytes.insert(bytes.begin() + static_cast<long>(random() % bytes.size()), static_cast<std::uint8_t>(random()));
          break;
      }
    }
    // An exact-size copy, so a read past the end is a read past the allocation.
    std::vector<std::uint8_t> exact(bytes.begin(), bytes.end());
    exact.shrink_to_fit();
    long long width = 0, height = 0;
    // These results are ignored; only the absence of a fault is tested.
    EncodedImageSize(exact.data(), exact.size(), &width, &height);
    ParseUriList(exact.data(), exact.size(), 4096);
    // Counts only the inputs that still parse as a bitmap, and deletes each one made.
    if (HBITMAP bitmap = platform::CreateBitmapFromPackedDib(exact.data(), exact.size())) {
      ++pictures;
      ::DeleteObject(bitmap);
    }
  }
  // Shows that the bitmap reader's success path was reached at least once among the mutations.
  EXPECT_GT(pictures, 0) << "some mutated bitmaps are still well formed";
}

}  // namespace
