// Image decoding of every format, GIF frames, thumbnails and pixel access. Fixture images are
// made at run time: PNG, JPEG, BMP and ICO with gdk-pixbuf, GIF by a tiny encoder here.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gdi_test_util.h"
#include "platform/base/cstring.h"
#include "platform/gdi/gdiplus.h"
#include "platform/gdi/image_decode.h"

namespace {

using Gdiplus::Image;

// A 4 × 2 RGBA picture: top row red, green, blue, half-transparent white; bottom row black.
GdkPixbuf* MakePixbuf(bool alpha) {
  // n is 3 without alpha and 4 with it. The rowstride can be wider than 4 × n, so row 1 starts at
  // stride, not at 4 × n.
  GdkPixbuf* p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, alpha, 8, 4, 2);
  guchar* px = gdk_pixbuf_get_pixels(p);
  const int stride = gdk_pixbuf_get_rowstride(p);
  const int n = gdk_pixbuf_get_n_channels(p);
  // With three channels, the fourth value of each colour is never read.
  const guchar colours[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 128}};
  for (int x = 0; x < 4; ++x) {
    for (int c = 0; c < n; ++c) px[x * n + c] = colours[x][c];
    // The bottom row gets 0 in R, G and B and 255 in alpha when there is an alpha channel.
    for (int c = 0; c < n; ++c) px[stride + x * n + c] = c == 3 ? 255 : 0;
  }
  return p;
}

// An empty result means the encoder failed. The error is cleared and the buffer freed on both
// paths.
std::vector<std::uint8_t> Encode(GdkPixbuf* p, const char* type) {
  gchar* buffer = nullptr;
  gsize size = 0;
  GError* error = nullptr;
  // The nullptr after error ends the list of option keys.
  const gboolean ok = gdk_pixbuf_save_to_buffer(p, &buffer, &size, type, &error, nullptr);
  if (error) g_clear_error(&error);
  std::vector<std::uint8_t> out;
  if (ok) out.assign(buffer, buffer + size);
  g_free(buffer);
  return out;
}

// GIF with a 4-colour palette, every picture `width` × `height`, one palette index per frame
// (filled), 10 ms delays. Codes are written uncompressed: a clear code before every pixel keeps
// the code width at 3 bits.
std::vector<std::uint8_t> MakeGif(int width, int height, const std::vector<int>& frameColours) {
  std::vector<std::uint8_t> g = {'G', 'I', 'F', '8', '9', 'a'};
  auto word = [&](int v) {
    g.push_back(static_cast<std::uint8_t>(v & 0xFF));
    g.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  word(width);
  word(height);
  // Packed byte 0x81 sets the global colour table flag with size field 1, which gives 2^(1 + 1) =
  // 4 entries.
  g.insert(g.end(), {0x81, 0, 0});  // global table of 4 colours
  // Palette index 0 is red, 1 green, 2 blue and 3 white.
  g.insert(g.end(), {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
  g.insert(g.end(), {0x21, 0xFF, 0x0B});  // loop forever
  for (char c : std::string("NETSCAPE2.0")) g.push_back(static_cast<std::uint8_t>(c));
  // Sub-block of 3 bytes: id 1, then loop count 0 (repeat forever), then the block terminator.
  g.insert(g.end(), {0x03, 0x01, 0x00, 0x00, 0x00});
  for (int colour : frameColours) {
    // Graphic control extension: 4 data bytes, no flags, a delay of 10 as a little-endian word,
    // transparent index 0, then a terminator. GetFrameDelay reads this back as 100.
    g.insert(g.end(), {0x21, 0xF9, 0x04, 0x00, 10, 0, 0, 0});  // 10 hundredths of a second
    // The image descriptor places the frame at (0, 0) at full size, with packed byte 0: no local
    // table and not interlaced.
    g.push_back(0x2C);
    word(0);
    word(0);
    word(width);
    word(height);
    g.push_back(0);
    // With a minimum code size of 2, the clear code is 4, the end code is 5, and codes start 3
    // bits wide.
    g.push_back(2);  // LZW minimum code size
    std::vector<std::uint8_t> data;
    std::uint32_t bits = 0;
    int count = 0;
    // Codes are packed least significant bit first, and each whole byte is moved to data as soon
    // as one is complete.
    auto code = [&](int c) {
      bits |= static_cast<std::uint32_t>(c) << count;
      count += 3;
      while (count >= 8) {
        data.push_back(static_cast<std::uint8_t>(bits & 0xFF));
        bits >>= 8;
        count -= 8;
      }
    };
    // Clearing before each pixel keeps the decoder's table from growing, so 3-bit codes stay
    // valid. For 3 × 2 this writes 12 codes plus the end code: 39 bits, which is four full bytes
    // and 7 leftover bits.
    for (int i = 0; i < width * height; ++i) {
      code(4);  // clear
      code(colour);
    }
    code(5);  // end
    // Flushes the leftover bits, such as the 7 in the 3 × 2 case, as a final partial byte.
    if (count > 0) data.push_back(static_cast<std::uint8_t>(bits & 0xFF));
    // Image data is split into sub-blocks of at most 255 bytes, each preceded by its length.
    for (size_t i = 0; i < data.size(); i += 255) {
      const size_t n = std::min<size_t>(255, data.size() - i);
      g.push_back(static_cast<std::uint8_t>(n));
      g.insert(g.end(), data.begin() + static_cast<long>(i), data.begin() + static_cast<long>(i + n));
    }
    // A zero-length sub-block ends the frame's data, and 0x3B after the loop ends the file.
    g.push_back(0);
  }
  g.push_back(0x3B);
  return g;
}

// Reads the active frame's stored pixel, premultiplied ARGB.
std::uint32_t PixelOf(Image* image, int x, int y) { return image->ActiveFrame()->PixelAt(x, y); }

// alpha chooses an RGBA pixbuf; exact means the decoded pixel must match bit for bit, which the
// lossy JPEG case does not.
struct FormatCase {
  const char* type;
  bool alpha;
  bool exact;
};

const FormatCase kFormats[] = {
    {"png", true, true},
    {"bmp", false, true},
    {"ico", true, true},
    {"jpeg", false, false},
};

class DecodeFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(DecodeFormat, SizeAndPixels) {
  const FormatCase& c = GetParam();
  GdkPixbuf* p = MakePixbuf(c.alpha);
  // The ICO writer wants square pictures of at least 16 pixels; JPEG needs blocks larger than its
  // colour subsampling to keep colours apart.
  const std::string type = c.type;
  // With nearest scaling, 16 × 16 gives each source column 4 pixels and each row 8, so (3, 5)
  // still lies in the red top-left cell. At 32 the cells are 8 × 16 and (3, 5) is red too. A scale
  // of 0 keeps 4 × 2 and reads (0, 0).
  const int scale = type == "ico" ? 16 : (type == "jpeg" ? 32 : 0);
  // The extra reference lets both branches release source the same way at the end.
  GdkPixbuf* source = scale ? gdk_pixbuf_scale_simple(p, scale, scale, GDK_INTERP_NEAREST) : g_object_ref(p);
  const std::vector<std::uint8_t> bytes = Encode(source, c.type);
  ASSERT_FALSE(bytes.empty()) << c.type;
  // FromMemory returns an Image even when decoding fails; the outcome is read from GetLastStatus.
  std::unique_ptr<Image> image(Image::FromMemory(bytes.data(), bytes.size()));
  ASSERT_EQ(image->GetLastStatus(), Gdiplus::Ok) << c.type;
  EXPECT_EQ(image->GetWidth(), static_cast<UINT>(gdk_pixbuf_get_width(source)));
  EXPECT_EQ(image->GetHeight(), static_cast<UINT>(gdk_pixbuf_get_height(source)));
  const std::uint32_t red = PixelOf(image.get(), scale ? 3 : 0, scale ? 5 : 0);
  if (c.exact) {
    EXPECT_EQ(red, 0xFFFF0000u) << c.type;
    if (c.alpha && std::string(c.type) == "png") {
      EXPECT_EQ(PixelOf(image.get(), 3, 0), 0x80808080u);  // 255 × 128 / 255, premultiplied
    }
  } else {
    // JPEG only has to stay opaque and clearly red.
    EXPECT_EQ(red >> 24, 0xFFu);
    EXPECT_GT((red >> 16) & 0xFF, 200u);
    EXPECT_LT((red >> 8) & 0xFF, 60u);
  }
  g_object_unref(source);
  g_object_unref(p);
}

INSTANTIATE_TEST_SUITE_P(Formats, DecodeFormat, testing::ValuesIn(kFormats),
                         [](const testing::TestParamInfo<FormatCase>& i) { return std::string(i.param.type); });

TEST(Gif, FramesInTheTimeDimension) {
  const std::vector<std::uint8_t> gif = MakeGif(3, 2, {0, 1, 2});
  // CountGifFrames counts the frames straight from the bytes, without building an Image.
  EXPECT_EQ(platform::CountGifFrames(gif.data(), gif.size()), 3);
  std::unique_ptr<Image> image(Image::FromMemory(gif.data(), gif.size()));
  ASSERT_EQ(image->GetLastStatus(), Gdiplus::Ok);
  EXPECT_EQ(image->GetWidth(), 3u);
  ASSERT_EQ(image->GetFrameDimensionsCount(), 1u);
  GUID dimension{};
  ASSERT_EQ(image->GetFrameDimensionsList(&dimension, 1), Gdiplus::Ok);
  EXPECT_TRUE(dimension == Gdiplus::FrameDimensionTime);
  EXPECT_EQ(image->GetFrameCount(&Gdiplus::FrameDimensionTime), 3u);
  // An animated GIF exposes only the time dimension, so the page dimension reports 0 frames.
  EXPECT_EQ(image->GetFrameCount(&Gdiplus::FrameDimensionPage), 0u);
  const std::uint32_t expected[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
  for (UINT i = 0; i < 3; ++i) {
    ASSERT_EQ(image->SelectActiveFrame(&Gdiplus::FrameDimensionTime, i), Gdiplus::Ok);
    // Frames were filled with palette indices 0, 1 and 2, which are red, green and blue; (2, 1) is
    // the last pixel.
    EXPECT_EQ(PixelOf(image.get(), 2, 1), expected[i]) << "frame " << i;
    EXPECT_EQ(image->GetFrameDelay(i), 100u);
  }
  // Valid indices are 0..2, so 3 is rejected.
  EXPECT_EQ(image->SelectActiveFrame(&Gdiplus::FrameDimensionTime, 3), Gdiplus::InvalidParameter);
}

// A GIF with one frame is counted under the page dimension. It was filled with palette index 3,
// which is white.
TEST(Gif, SingleFrameIsAPage) {
  const std::vector<std::uint8_t> gif = MakeGif(2, 2, {3});
  std::unique_ptr<Image> image(Image::FromMemory(gif.data(), gif.size()));
  ASSERT_EQ(image->GetLastStatus(), Gdiplus::Ok);
  EXPECT_EQ(image->GetFrameCount(&Gdiplus::FrameDimensionPage), 1u);
  EXPECT_EQ(PixelOf(image.get(), 1, 1), 0xFFFFFFFFu);
}

TEST(ImageLoading, FilesAndFailures) {
  // The process id keeps concurrent runs from sharing the file.
  const std::string path = "/tmp/gdi-tests-image-" + std::to_string(getpid()) + ".png";
  GdkPixbuf* p = MakePixbuf(true);
  ASSERT_TRUE(gdk_pixbuf_save(p, path.c_str(), "png", nullptr, nullptr));
  g_object_unref(p);
  std::unique_ptr<Image> image(Image::FromFile(platform::FromUtf8(path).c_str()));
  EXPECT_EQ(image->GetLastStatus(), Gdiplus::Ok);
  EXPECT_EQ(image->GetWidth(), 4u);
  // Scaling 4 × 2 to 8 × 4 doubles each pixel, so (0, 0) is still the red top-left pixel.
  std::unique_ptr<Image> thumb(image->GetThumbnailImage(8, 4));
  EXPECT_EQ(thumb->GetWidth(), 8u);
  EXPECT_EQ(thumb->GetHeight(), 4u);
  EXPECT_EQ(PixelOf(thumb.get(), 0, 0), 0xFFFF0000u);
  // A requested size of 0 × 0 gives the image's own size.
  std::unique_ptr<Image> same(image->GetThumbnailImage(0, 0));
  EXPECT_EQ(same->GetWidth(), 4u);
  std::remove(path.c_str());

  std::unique_ptr<Image> missing(Image::FromFile(L"/nonexistent/picture.png"));
  EXPECT_EQ(missing->GetLastStatus(), Gdiplus::FileNotFound);
  EXPECT_EQ(missing->GetWidth(), 0u);
  const std::uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8};
  std::unique_ptr<Image> bad(Image::FromMemory(junk, sizeof junk));
  // Any status other than Ok is accepted for bytes of no known format.
  EXPECT_NE(bad->GetLastStatus(), Gdiplus::Ok);
  EXPECT_EQ(bad->GetFrameDimensionsCount(), 0u);
}

TEST(BitmapPixels, StraightAlphaAccessAndConversions) {
  Gdiplus::Bitmap b(2, 2);
  // SetPixel takes straight alpha and stores premultiplied: 255 × 128 / 255 = 128 gives
  // 0x80800000.
  ASSERT_EQ(b.SetPixel(0, 0, Gdiplus::Color(128, 255, 0, 0)), Gdiplus::Ok);
  EXPECT_EQ(b.ActiveFrame()->PixelAt(0, 0), 0x80800000u);  // stored premultiplied
  Gdiplus::Color c;
  ASSERT_EQ(b.GetPixel(0, 0, &c), Gdiplus::Ok);
  // GetPixel converts back to straight alpha.
  EXPECT_EQ(c.GetValue(), 0x80FF0000u);
  Gdiplus::BitmapData data{};
  Gdiplus::Rect all(0, 0, 2, 2);
  // LockBits in 32bppARGB shows straight values. Writing opaque green and then UnlockBits stores
  // it back into the bitmap.
  ASSERT_EQ(b.LockBits(&all, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeWrite, Gdiplus::PixelFormat32bppARGB, &data),
            Gdiplus::Ok);
  EXPECT_EQ(static_cast<std::uint32_t*>(data.Scan0)[0], 0x80FF0000u);
  static_cast<std::uint32_t*>(data.Scan0)[1] = 0xFF00FF00u;
  ASSERT_EQ(b.UnlockBits(&data), Gdiplus::Ok);
  EXPECT_EQ(b.ActiveFrame()->PixelAt(1, 0), 0xFF00FF00u);
  HBITMAP h = nullptr;
  // The bitmap is composited over opaque blue: red stays 0x80 and blue is 255 × (255 − 128) / 255
  // = 127 (0x7F).
  ASSERT_EQ(b.GetHBITMAP(Gdiplus::Color(255, 0, 0, 255), &h), Gdiplus::Ok);
  EXPECT_EQ(platform::GetBitmapPixels(h)->PixelAt(0, 0), 0xFF80007Fu);  // red at half over blue
  Gdiplus::Bitmap back(h, nullptr);
  // The pixel at (1, 0) is opaque green, so reading it back through the HBITMAP leaves it
  // unchanged.
  EXPECT_EQ(back.ActiveFrame()->PixelAt(1, 0), 0xFF00FF00u);
  ::DeleteObject(h);
  HICON icon = nullptr;
  ASSERT_EQ(b.GetHICON(&icon), Gdiplus::Ok);
  // The icon keeps the pixel premultiplied with its alpha; it is not composited.
  EXPECT_EQ(platform::GetIconBitmap(icon)->PixelAt(0, 0), 0x80800000u);
  EXPECT_TRUE(::DestroyIcon(icon));
}

TEST(Icons, FromImageFiles) {
  const std::string path = "/tmp/gdi-tests-icon-" + std::to_string(getpid()) + ".ico";
  GdkPixbuf* p = MakePixbuf(true);
  GdkPixbuf* square = gdk_pixbuf_scale_simple(p, 16, 16, GDK_INTERP_NEAREST);
  ASSERT_TRUE(gdk_pixbuf_save(square, path.c_str(), "ico", nullptr, nullptr));
  g_object_unref(square);
  g_object_unref(p);
  std::wstring wide = platform::FromUtf8(path);
  WORD index = 7;
  // index starts at 7 and must come back as 0, the index of the icon found in the file.
  HICON icon = ::ExtractAssociatedIconW(nullptr, wide.data(), &index);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(platform::GetIconBitmap(icon)->width(), 16);
  ICONINFO info{};
  // GetIconInfo hands back bitmaps that the caller deletes, which the lines below do.
  ASSERT_TRUE(::GetIconInfo(icon, &info));
  EXPECT_EQ(platform::GetBitmapPixels(info.hbmColor)->PixelAt(0, 0), 0xFFFF0000u);
  ::DeleteObject(info.hbmColor);
  ::DeleteObject(info.hbmMask);
  ::DestroyIcon(icon);
  std::remove(path.c_str());
  std::wstring none = L"/nonexistent.ico";
  // A null index pointer is passed for a file that does not exist, and the call returns null.
  EXPECT_EQ(::ExtractAssociatedIconW(nullptr, none.data(), nullptr), nullptr);
}

}  // namespace
