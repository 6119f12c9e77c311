// The rendered skin: every file the windows name is there, at the size its rectangle asks for,
// with the alpha the windows rely on.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

struct SurfaceDeleter {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

std::string SkinPath(const std::string& name) { return std::string(VQ_SKIN_DIR) + name; }

// Loads a rendered PNG; a missing or broken file gives a surface in an error status.
Surface Load(const std::string& name) { return Surface(cairo_image_surface_create_from_png(SkinPath(name).c_str())); }

std::uint32_t Pixel(cairo_surface_t* surface, int x, int y) {
  const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
  return reinterpret_cast<const std::uint32_t*>(row)[x];
}

int Alpha(cairo_surface_t* surface, int x, int y) { return Pixel(surface, x, y) >> 24; }

// Brightness of an opaque pixel, 0 to 255.
int Luma(cairo_surface_t* surface, int x, int y) {
  const std::uint32_t p = Pixel(surface, x, y);
  return static_cast<int>((((p >> 16) & 0xFF) * 299 + ((p >> 8) & 0xFF) * 587 + (p & 0xFF) * 114) / 1000);
}

struct Picture {
  const char* name;
  int width;
  int height;
  int slices;   // state slices side by side, equally wide
  bool opaque;  // drawn in a window without per-pixel alpha; the PNG may lack an alpha channel
};

const Picture kPictures[] = {
    {"img_bkg.png", 500, 350, 1, false},         {"img_close.png", 104, 25, 4, false},
    {"img_set.png", 112, 28, 4, false},          {"img_return.png", 112, 28, 4, false},
    {"img_temp_type1.png", 333, 139, 1, false},  {"img_temp_type2.png", 333, 139, 1, false},
    {"img_led_on.png", 93, 31, 1, false},        {"img_led_off.png", 93, 31, 1, false},
    {"img_dev_cpu.png", 91, 28, 1, false},       {"img_dev_gpu.png", 91, 28, 1, false},
    {"img_FAQ.png", 225, 59, 1, false},          {"img_msgbox_bkg.png", 120, 120, 1, true},
    {"img_button.png", 400, 30, 4, false},       {"img_tip_bk.png", 24, 24, 1, false},
    {"img_tip_arrow_left.png", 8, 14, 1, false}, {"img_tip_arrow_right.png", 8, 14, 1, false},
    {"img_tip_arrow_top.png", 14, 8, 1, false},
    // The loading window's (a toolkit widget the program does not use).
    {"img_sys_close.png", 96, 24, 4, false},     {"logo/logo_loading.png", 150, 36, 1, false},
};

TEST(SkinFiles, EveryPictureHasItsSizeAndAlpha) {
  for (const Picture& picture : kPictures) {
    SCOPED_TRACE(picture.name);
    Surface surface = Load(picture.name);
    ASSERT_EQ(cairo_surface_status(surface.get()), CAIRO_STATUS_SUCCESS) << "cannot read " << SkinPath(picture.name);
    if (!picture.opaque) {
      EXPECT_EQ(cairo_image_surface_get_format(surface.get()), CAIRO_FORMAT_ARGB32) << "the PNG must carry alpha";
    }
    EXPECT_EQ(cairo_image_surface_get_width(surface.get()), picture.width);
    EXPECT_EQ(cairo_image_surface_get_height(surface.get()), picture.height);
  }
}

TEST(SkinFiles, EveryStateSliceIsDrawnAndDiffersFromItsNeighbour) {
  for (const Picture& picture : kPictures) {
    if (picture.slices == 1) continue;
    SCOPED_TRACE(picture.name);
    Surface surface = Load(picture.name);
    ASSERT_EQ(cairo_surface_status(surface.get()), CAIRO_STATUS_SUCCESS);
    cairo_surface_flush(surface.get());
    const int w = picture.width / picture.slices;
    ASSERT_EQ(w * picture.slices, picture.width) << "slices must be equally wide";
    for (int s = 0; s < picture.slices; ++s) {
      int visible = 0;
      int differing = 0;
      for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < w; ++x) {
          if (Alpha(surface.get(), s * w + x, y) > 0) ++visible;
          if (s > 0 && Pixel(surface.get(), s * w + x, y) != Pixel(surface.get(), (s - 1) * w + x, y)) ++differing;
        }
      }
      EXPECT_GT(visible, w * picture.height / 20) << "slice " << s << " is (nearly) empty";
      if (s > 0) {
        EXPECT_GT(differing, 10) << "slice " << s << " looks like slice " << s - 1;
      }
    }
  }
}

// The main window is layered: outside the rounded panel the desktop shows through, the panel
// itself is opaque and a soft edge fades between them.
TEST(SkinFiles, BackgroundHasTransparentCornersAndASoftEdge) {
  Surface bkg = Load("img_bkg.png");
  ASSERT_EQ(cairo_surface_status(bkg.get()), CAIRO_STATUS_SUCCESS);
  cairo_surface_flush(bkg.get());
  for (const auto& [x, y] : {std::pair{0, 0}, {499, 0}, {0, 349}, {499, 349}}) {
    EXPECT_EQ(Alpha(bkg.get(), x, y), 0) << "corner " << x << "," << y;
  }
  for (const auto& [x, y] : {std::pair{250, 175}, {30, 30}, {470, 320}, {250, 8}}) {
    EXPECT_EQ(Alpha(bkg.get(), x, y), 255) << "panel " << x << "," << y;
  }
  std::set<int> edge;  // alpha values met walking in from the left edge at mid height
  for (int x = 0; x < 10; ++x) edge.insert(Alpha(bkg.get(), x, 175));
  EXPECT_GE(edge.size(), 4u) << "the edge should fade over several pixels, not step";
}

// The light card of the background carries the settings page's black texts; on the main page
// the unit picture (at 84, 106) must hide all of it.
TEST(SkinFiles, UnitPicturesHideTheSettingsCard) {
  Surface bkg = Load("img_bkg.png");
  ASSERT_EQ(cairo_surface_status(bkg.get()), CAIRO_STATUS_SUCCESS);
  cairo_surface_flush(bkg.get());
  int card = 0;
  for (const char* name : {"img_temp_type1.png", "img_temp_type2.png"}) {
    SCOPED_TRACE(name);
    Surface unit = Load(name);
    ASSERT_EQ(cairo_surface_status(unit.get()), CAIRO_STATUS_SUCCESS);
    cairo_surface_flush(unit.get());
    int peeking = 0;
    card = 0;
    for (int y = 0; y < 139; ++y) {
      for (int x = 0; x < 333; ++x) {
        if (Alpha(bkg.get(), 84 + x, 106 + y) == 255 && Luma(bkg.get(), 84 + x, 106 + y) > 150) {
          ++card;
          if (Alpha(unit.get(), x, y) < 250) ++peeking;
        }
      }
    }
    EXPECT_EQ(peeking, 0) << "card pixels showing around the unit picture";
  }
  EXPECT_GT(card, 300 * 120) << "the card should fill the unit picture's rectangle";
}

// The settings page draws "Version:..." at 139, 110 and "Device:..." at 195, 175 in black: the
// background behind them must be light.
TEST(SkinFiles, SettingsTextsLieOnLightGround) {
  Surface bkg = Load("img_bkg.png");
  ASSERT_EQ(cairo_surface_status(bkg.get()), CAIRO_STATUS_SUCCESS);
  cairo_surface_flush(bkg.get());
  struct Area {
    int left, top, right, bottom;
  };
  // The device label's rectangle reaches x 420, but "Device:" and a count end well before 400.
  for (const Area& a : {Area{139, 110, 389, 135}, Area{195, 175, 400, 200}}) {
    int darkest = 255;
    for (int y = a.top; y < a.bottom; ++y) {
      for (int x = a.left; x < a.right; ++x) darkest = std::min(darkest, Luma(bkg.get(), x, y));
    }
    EXPECT_GT(darkest, 180) << "area at " << a.left << "," << a.top;
  }
}

std::uint32_t Le(const std::vector<unsigned char>& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[at + i];
  return v;
}

TEST(SkinFiles, IconHoldsEverySize) {
  std::ifstream in(SkinPath("Frostel.ico"), std::ios::binary);
  ASSERT_TRUE(in) << "cannot read " << SkinPath("Frostel.ico");
  const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_GE(bytes.size(), 6u);
  EXPECT_EQ(Le(bytes, 0, 2), 0u);
  EXPECT_EQ(Le(bytes, 2, 2), 1u) << "type 1 is an icon";
  const std::uint32_t count = Le(bytes, 4, 2);
  ASSERT_GE(bytes.size(), 6 + 16 * count);
  std::set<int> sizes;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t entry = 6 + 16 * i;
    const int w = bytes[entry] == 0 ? 256 : bytes[entry];
    const int h = bytes[entry + 1] == 0 ? 256 : bytes[entry + 1];
    EXPECT_EQ(w, h);
    EXPECT_EQ(Le(bytes, entry + 6, 2), 32u) << "32 bits per pixel, with alpha, for " << w;
    const std::uint32_t size = Le(bytes, entry + 8, 4);
    const std::uint32_t offset = Le(bytes, entry + 12, 4);
    EXPECT_LE(std::uint64_t{offset} + size, bytes.size()) << "image " << w << " lies outside the file";
    sizes.insert(w);
  }
  EXPECT_EQ(sizes, (std::set<int>{16, 24, 32, 48, 64, 128, 256}));
}

}  // namespace
