// Module resources: the entries embedded into this test program by vq_embed_resources (the
// toolkit's scroll-bar pictures and font, rendered from the same sources, and a sample text).
#include <cstring>
#include <memory>
#include <string>

#include "gdi_test_util.h"
#include "platform/gdi/gdiplus.h"
#include "platform/system/resources.h"

namespace {

// Defined in this test program, so its address must map to the program's module.
int LocalFunction() { return 1; }

TEST(Resources, ProgramModuleAndLookupByTypeWithoutCase) {
  HMODULE program = platform::ProgramModule();
  ASSERT_NE(program, nullptr);
  EXPECT_EQ(platform::ModuleFromAddress(reinterpret_cast<const void*>(&LocalFunction)), program);
  // A null module searches the program, as the equal handle from the explicit lookup shows. Type
  // names match whatever their case.
  HRSRC text = ::FindResourceW(nullptr, 7u, L"txt");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(::FindResourceW(program, 7u, L"TXT"), text);
  const DWORD size = ::SizeofResource(program, text);
  const void* bytes = ::LockResource(::LoadResource(program, text));
  ASSERT_NE(bytes, nullptr);
  // The bytes carry no terminator, so the string is built from the pointer and the size
  // SizeofResource gives.
  EXPECT_EQ(std::string(static_cast<const char*>(bytes), size), "embedded sample\n");
  // A wrong id, a wrong type, or a string name where the entry has a number each find nothing.
  EXPECT_EQ(::FindResourceW(program, 8u, L"TXT"), nullptr);
  EXPECT_EQ(::FindResourceW(program, 7u, L"PNG"), nullptr);
  EXPECT_EQ(::FindResourceW(program, L"sample", L"TXT"), nullptr);
  // The platform library's own module holds none of them.
  HMODULE library = platform::ModuleFromAddress(reinterpret_cast<const void*>(&platform::ProgramModule));
  // ProgramModule's own address lies in the platform library, a module apart from the program.
  EXPECT_NE(library, program);
  EXPECT_EQ(::FindResourceW(library, 7u, L"TXT"), nullptr);
}

struct PictureCase {
  unsigned id;
  UINT width;
  UINT height;
};

class ScrollPictures : public testing::TestWithParam<PictureCase> {};

// Each case decodes one embedded PNG with GDI+ straight from the resource memory. It checks the
// decoded size and that some pixel has alpha, the top byte of PixelAt, above 100.
TEST_P(ScrollPictures, DecodeToTheSizesTheScrollBarsExpect) {
  const PictureCase& c = GetParam();
  HMODULE program = platform::ProgramModule();
  HRSRC r = ::FindResourceW(program, c.id, L"PNG");
  ASSERT_NE(r, nullptr);
  // The unique_ptr deletes the Image that FromMemory returns.
  std::unique_ptr<Gdiplus::Image> image(
      Gdiplus::Image::FromMemory(::LockResource(::LoadResource(program, r)), ::SizeofResource(program, r)));
  ASSERT_EQ(image->GetLastStatus(), Gdiplus::Ok);
  EXPECT_EQ(image->GetWidth(), c.width);
  EXPECT_EQ(image->GetHeight(), c.height);
  // The thumbs are visible (not fully transparent) pictures.
  bool painted = false;
  for (UINT y = 0; y < c.height; ++y)
    for (UINT x = 0; x < c.width; ++x) painted |= (image->ActiveFrame()->PixelAt(x, y) >> 24) > 100;
  EXPECT_TRUE(painted);
}

INSTANTIATE_TEST_SUITE_P(Ids, ScrollPictures, testing::Values(PictureCase{101, 22, 20}, PictureCase{102, 12, 72}));

TEST(Resources, EmbeddedFontRegistersAsOpenSansSemibold) {
  HMODULE program = platform::ProgramModule();
  // Type names match without regard to case, so "ttf" finds the font entry.
  HRSRC r = ::FindResourceW(program, 106u, L"ttf");
  ASSERT_NE(r, nullptr);
  const DWORD size = ::SizeofResource(program, r);
  void* bytes = ::LockResource(::LoadResource(program, r));
  DWORD count = 0;
  // count receives how many fonts the registration added; the resource must hold exactly one.
  HANDLE font = ::AddFontMemResourceEx(bytes, size, nullptr, &count);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(Gdiplus::FontFamily(L"Open Sans Semibold").GetLastStatus(), Gdiplus::Ok);
  // The handle from AddFontMemResourceEx is released before the test ends.
  EXPECT_TRUE(::RemoveFontMemResourceEx(font));
}

}  // namespace
