// LoadImageW: icons and bitmaps from files and module resources, the size choice among the
// images of an .ico, and files that are not what they claim.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "gdi_test_util.h"
#include "ico_bytes.h"
#include "platform/base/cstring.h"
#include "platform/gdi/load_image.h"
#include "platform/system/resources.h"

namespace {

using gdi_test::IcoFile;
using gdi_test::IcoImage;

constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kBlue = 0xFF0000FFu;
constexpr std::uint32_t kGreen = 0xFF00FF00u;

// Every file written is removed in TearDown, which runs even when an ASSERT ends the test body
// early.
class LoadImageTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const std::string& path : written_) std::remove(path.c_str());
  }
  std::wstring Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::string path = "/tmp/gdi-tests-" + std::to_string(getpid()) + "-" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (f) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    // The path is recorded even if opening failed; removing a file that does not exist has no
    // effect.
    written_.push_back(path);
    return platform::FromUtf8(path);
  }

 private:
  std::vector<std::string> written_;
};

struct SizeCase {
  int cx, cy;
  UINT flags;
  int width, height;  // of the icon made
  std::uint32_t colour;  // tells which image was chosen
  const char* why;
};

TEST_F(LoadImageTest, IcoFileGivesTheImageNearestTheAskedSize) {
  // The 8-bit 48 comes first: an exact size match still prefers the 32-bit image of that size.
  const std::wstring path = Write("three.ico", IcoFile({{48, 8, kRed}, {16, 32, kBlue}, {48, 32, kGreen}}));
  // 20 is 4 away from 16 and 28 from 48, so the blue 16 is scaled up. 40 is 8 away from 48 and 24
  // from 16, so the green 48 is scaled down.
  const SizeCase cases[] = {
      {16, 16, 0, 16, 16, kBlue, "exact small"},
      {48, 48, 0, 48, 48, kGreen, "exact large, the 32-bit one"},
      {20, 20, 0, 20, 20, kBlue, "nearer to 16, scaled up"},
      {40, 40, 0, 40, 40, kGreen, "nearer to 48, scaled down"},
      {0, 0, 0, 48, 48, kGreen, "no size: the first image's size"},
      {0, 0, LR_DEFAULTSIZE, 32, 32, kBlue, "system size 32: both 16 away, the first 32-bit one"},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.why);
    HICON icon =
        static_cast<HICON>(LoadImageW(nullptr, path.c_str(), IMAGE_ICON, c.cx, c.cy, c.flags | LR_LOADFROMFILE));
    ASSERT_NE(icon, nullptr);
    const platform::Bitmap* pixels = platform::GetIconBitmap(icon);
    EXPECT_EQ(pixels->width(), c.width);
    EXPECT_EQ(pixels->height(), c.height);
    // Each image is one solid colour, so one pixel tells which image was chosen. The top-right
    // pixel also checks that scaling filled the whole width.
    EXPECT_EQ(pixels->PixelAt(c.width / 2, c.height / 2), c.colour);
    EXPECT_EQ(pixels->PixelAt(c.width - 1, 0), c.colour);
    EXPECT_TRUE(::DestroyIcon(icon));
  }
}

TEST_F(LoadImageTest, PngResourceAndFileLoadAsIconAndBitmap) {
  // PNG 101 is the 22 x 20 horizontal scroll-bar picture embedded in this test program.
  HRSRC found = ::FindResourceW(nullptr, 101u, L"PNG");
  ASSERT_NE(found, nullptr);
  // The resource bytes are written to a file so the file and the resource load the same picture.
  const auto* bytes = static_cast<const std::uint8_t*>(::LockResource(::LoadResource(nullptr, found)));
  const std::vector<std::uint8_t> png(bytes, bytes + ::SizeofResource(nullptr, found));
  const std::wstring path = Write("picture.png", png);

  // Size 0 × 0 without flags keeps the picture's own 22 × 20.
  HICON fromResource = static_cast<HICON>(LoadImageW(nullptr, MAKEINTRESOURCEW(101), IMAGE_ICON, 0, 0, 0));
  HICON fromFile = static_cast<HICON>(LoadImageW(nullptr, path.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
  // "#101" names the same resource as the number 101, and 11 × 10 is exactly half size.
  HICON byName = static_cast<HICON>(LoadImageW(nullptr, L"#101", IMAGE_ICON, 11, 10, 0));
  ASSERT_NE(fromResource, nullptr);
  ASSERT_NE(fromFile, nullptr);
  ASSERT_NE(byName, nullptr);
  const platform::Bitmap* a = platform::GetIconBitmap(fromResource);
  const platform::Bitmap* b = platform::GetIconBitmap(fromFile);
  EXPECT_EQ(a->width(), 22);
  EXPECT_EQ(a->height(), 20);
  EXPECT_EQ(platform::GetIconBitmap(byName)->width(), 11);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 22; ++x) ASSERT_EQ(a->PixelAt(x, y), b->PixelAt(x, y)) << x << "," << y;

  HBITMAP bitmap = static_cast<HBITMAP>(LoadImageW(nullptr, MAKEINTRESOURCEW(101), IMAGE_BITMAP, 0, 0, 0));
  BITMAP info{};
  // GetObjectW returns the number of bytes written, which is a full BITMAP.
  ASSERT_EQ(::GetObjectW(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
  EXPECT_EQ(info.bmWidth, 22);
  EXPECT_EQ(info.bmHeight, 20);
  EXPECT_EQ(platform::GetBitmapPixels(bitmap)->PixelAt(5, 5), a->PixelAt(5, 5));
  EXPECT_TRUE(::DeleteObject(bitmap));
  for (HICON icon : {fromResource, fromFile, byName}) EXPECT_TRUE(::DestroyIcon(icon));
}

TEST_F(LoadImageTest, RefusesWhatItCannotLoad) {
  std::vector<std::uint8_t> good = IcoFile({{16, 32, kBlue}, {32, 32, kRed}});
  std::vector<std::uint8_t> pastEnd = good;
  // The directory starts after the 6-byte header at 16 bytes per entry; the offset field begins 12
  // bytes into an entry. This overwrites the low two bytes of the little-endian offset.
  pastEnd[6 + 16 + 12] = 0xF0;  // the second image's offset points far past the end
  pastEnd[6 + 16 + 13] = 0xFF;
  // 30 bytes is less than the 6-byte header plus two 16-byte entries (38 bytes), so the file ends
  // inside the directory.
  std::vector<std::uint8_t> truncated(good.begin(), good.begin() + 30);
  std::vector<std::uint8_t> text{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'c', 'o', 'n'};
  const std::wstring none = L"/nonexistent/icon.ico";
  const std::wstring files[] = {Write("past-end.ico", pastEnd), Write("truncated.ico", truncated),
                                Write("text.ico", text), none};
  for (const std::wstring& file : files) {
    SCOPED_TRACE(platform::ToUtf8(file));
    EXPECT_EQ(LoadImageW(nullptr, file.c_str(), IMAGE_ICON, 32, 32, LR_LOADFROMFILE), nullptr);
  }
  EXPECT_EQ(LoadImageW(nullptr, MAKEINTRESOURCEW(9999), IMAGE_ICON, 32, 32, 0), nullptr) << "no such resource";
  EXPECT_EQ(LoadImageW(nullptr, MAKEINTRESOURCEW(7), IMAGE_ICON, 32, 32, 0), nullptr) << "TXT 7 is no image";
  EXPECT_EQ(LoadImageW(nullptr, files[0].c_str(), IMAGE_CURSOR, 32, 32, LR_LOADFROMFILE), nullptr);
  // The good file still loads.
  const std::wstring goodPath = Write("good.ico", good);
  // A request for 32 × 32 picks the red 32-pixel image, and pixel (3, 3) confirms it.
  HICON icon = static_cast<HICON>(LoadImageW(nullptr, goodPath.c_str(), IMAGE_ICON, 32, 32, LR_LOADFROMFILE));
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(platform::GetIconBitmap(icon)->PixelAt(3, 3), kRed);
  ::DestroyIcon(icon);
}

}  // namespace
