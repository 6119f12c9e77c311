// Drag and drop inside the process on the offscreen backend: drops of every
// format through the data-object classes onto a dialog's drop target, the
// effect rule, the data object's answers, malformed device-independent bitmaps,
// and a drag of a control's picture from one dialog to another driven by
// pointer input.
#include "platform/core/drag_drop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/window_api.h"
#include "tests/window/dialog_test_support.h"
#include "toolkit/window/data_object.h"
#include "toolkit/window/drop_source.h"
#include "toolkit/window/drop_target.h"

using namespace dialog_test;

namespace {

// Message with which the drop target offers a picture handle in lParam to the window's controls. A
// control that returns 1 keeps the handle. A control that returns 0 leaves it to the sender, which
// frees it; the test of kept and unkept pictures checks both outcomes.
constexpr UINT kSetImage = 0x0172;

// Keeps the pictures and file lists that drops hand to the window.
class DropReceiver : public RecordingControl {
 public:
  // Control 50, named "receiver", covering the rectangle given by the test so that drops at client
  // (50, 50) land on it.
  DropReceiver(Zelvo::MObject* owner, CRect rect) : RecordingControl(owner, "receiver", 50, rect) {}
  // Returning 1 for kSetImage took over each picture, so the receiver must delete every one it
  // kept.
  ~DropReceiver() override {
    for (HBITMAP image : images) ::DeleteObject(image);
  }
  LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    // Each drop that reaches the window delivers one button release, so this count tells how many
    // drops got through.
    if (msg == WM_LBUTTONUP) ++releases;
    if (msg == kSetImage) {
      // Returning 1 keeps the handle: it is stored here and freed only by the destructor.
      images.push_back(reinterpret_cast<HBITMAP>(lParam));
      return 1;
    }
    if (msg == WM_DROPFILES) {
      auto drop = reinterpret_cast<HDROP>(wParam);
      // Index 0xFFFFFFFF asks DragQueryFileW for the number of files instead of a name.
      const UINT count = DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0);
      std::vector<std::wstring> list;
      for (UINT i = 0; i < count; ++i) {
        wchar_t name[520];
        DragQueryFileW(drop, i, name, 520);
        list.push_back(name);
      }
      // One list per drop, in arrival order, so files.back() is always the latest drop.
      files.push_back(list);
      return 1;
    }
    return 0;
  }
  std::vector<HBITMAP> images;
  std::vector<std::vector<std::wstring>> files;
  int releases = 0;
};

// A control that offers its own picture for dragging.
class DragSourceControl : public RecordingControl {
 public:
  // Control 60, painted in `colour`; SetDragDrop(TRUE) lets a press followed by a move on it start
  // a drag, as the pointer-driven tests rely on.
  DragSourceControl(Zelvo::MObject* owner, CRect rect, COLORREF colour)
      : RecordingControl(owner, "source", 60, rect, colour) {
    SetDragDrop(TRUE);
  }
  // The offered picture covers the control's own size from the origin, so the rectangle (20, 20,
  // 60, 50) yields a 40 x 30 picture.
  HBITMAP GetControlDropBitmap() override {
    return GetManager()->GetDropBitmap(this, CRect(0, 0, GetRect().Width(), GetRect().Height()), 0);
  }
};

class DndDialog : public TestDialog {
 public:
  // Returns the pointer it was given so a test keeps a typed handle to the control after the
  // dialog has built it.
  template <class T>
  T* Adopt(T* control) {
    paintManager_.AdoptControl(1, control);
    return control;
  }
};

class DragDropTest : public window_test::WindowTest {
 protected:
  // Events() is shared across tests, so it is emptied before the base teardown to keep one test's
  // entries out of the next.
  void TearDown() override {
    Events().clear();
    WindowTest::TearDown();
  }
};

// Copies the bytes into a zero-filled movable global block; the caller passes the block on,
// normally to DataWith, which hands it to the data object.
HGLOBAL BlockOf(const std::vector<unsigned char>& bytes) {
  HGLOBAL block = GlobalAlloc(GHND, bytes.size());
  std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
  GlobalUnlock(block);
  return block;
}

// Little-endian 16-bit write, as packed DIB headers store their fields.
void Put16(std::vector<unsigned char>& b, size_t at, unsigned v) {
  b[at] = v & 0xFF;
  b[at + 1] = (v >> 8) & 0xFF;
}
// Little-endian 32-bit write; for example, 40 becomes the bytes 40, 0, 0, 0.
void Put32(std::vector<unsigned char>& b, size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
}

// A 40-byte info header of width x height (positive: bottom-up) with `bits` per
// pixel.
std::vector<unsigned char> InfoHeader(int width, int height, int bits, std::uint32_t compression = 0,
                                      std::uint32_t coloursUsed = 0) {
  // The fields sit at their standard offsets in the 40-byte info header: size, width, height,
  // planes, bit count, compression, and at 32 the used-colour count. Every other field, the image
  // size included, stays zero.
  std::vector<unsigned char> b(40, 0);
  Put32(b, 0, 40);
  // Negative sizes are stored in two's complement; a height of -2 becomes 0xFFFFFFFE, which
  // readers take as a top-down picture.
  Put32(b, 4, static_cast<std::uint32_t>(width));
  Put32(b, 8, static_cast<std::uint32_t>(height));
  Put16(b, 12, 1);
  Put16(b, 14, static_cast<unsigned>(bits));
  Put32(b, 16, compression);
  Put32(b, 32, coloursUsed);
  return b;
}

// Each value is cut to its low byte.
void Append(std::vector<unsigned char>& b, std::initializer_list<unsigned> bytes) {
  for (unsigned v : bytes) b.push_back(static_cast<unsigned char>(v));
}

// Packed DIBs of 2 x 2 pictures (top row red, green; bottom row blue, white) in
// several layouts.
struct DibCase {
  // Label printed with each failed expectation so the failing layout can be identified.
  const char* name;
  std::vector<unsigned char> bytes;
};

// Every case draws the same picture, so ExpectQuadrants checks all of them. Index 0 (32 bits,
// bottom-up) and index 1 (24 bits, top-down) are reused by later tests.
std::vector<DibCase> WellFormedDibs() {
  std::vector<DibCase> cases;
  {
    auto b = InfoHeader(2, 2, 32);  // bottom-up: the bottom row first
    Append(b, {0xFF, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0});
    cases.push_back({"32 bits, bottom-up, alpha unused", b});
  }
  {
    // Each row holds 2 pixels x 3 bytes = 6 bytes, padded to the next multiple of 4, which is 8.
    auto b = InfoHeader(2, -2, 24);  // top-down, rows padded to 8 bytes
    Append(b, {0, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0});
    cases.push_back({"24 bits, top-down, padded rows", b});
  }
  {
    // Four 4-byte palette entries follow the header, then two rows of two one-byte indices, each
    // row padded to 4 bytes.
    auto b = InfoHeader(2, 2, 8, 0, 4);  // four palette entries
    Append(b, {0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0});
    Append(b, {2, 3, 0, 0, 0, 1, 0, 0});
    cases.push_back({"8 bits with a used-colour count", b});
  }
  {
    // Compression 3 puts three 4-byte masks after the header, then two rows of 2 pixels x 2 bytes,
    // each exactly 4 bytes.
    auto b = InfoHeader(2, 2, 16, 3);  // bit fields 5-6-5
    Append(b, {0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0});
    Append(b, {0x1F, 0x00, 0xFF, 0xFF, 0x00, 0xF8, 0xE0, 0x07});
    cases.push_back({"16 bits with 5-6-5 masks", b});
  }
  {
    // The 12-byte core header holds its size, then 16-bit width, height, planes and bit count. Its
    // palette entries take 3 bytes each, so 16 entries need 48 bytes.
    std::vector<unsigned char> b(12, 0);  // core header, 4 bits, 16 entries of 3 bytes
    Put32(b, 0, 12);
    Put16(b, 4, 2);
    Put16(b, 6, 2);
    Put16(b, 8, 1);
    Put16(b, 10, 4);
    std::vector<unsigned> palette = {0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF};
    for (int i = 0; i < 36; ++i) palette.push_back(0);  // the other twelve entries
    for (unsigned v : palette) b.push_back(static_cast<unsigned char>(v));
    // At 4 bits, two pixels fill one byte, and each row is padded to 4 bytes.
    Append(b, {0x23, 0, 0, 0, 0x01, 0, 0, 0});
    cases.push_back({"4 bits with a core header", b});
  }
  return cases;
}

// PixelAt takes x and then y, with y = 0 as the top row, whatever the source's row order. Alpha is
// expected full even where the source left it unused.
void ExpectQuadrants(HBITMAP bitmap, const char* name) {
  platform::Bitmap* pixels = platform::GetBitmapPixels(bitmap);
  ASSERT_NE(pixels, nullptr) << name;
  ASSERT_EQ(pixels->width(), 2) << name;
  ASSERT_EQ(pixels->height(), 2) << name;
  EXPECT_EQ(pixels->PixelAt(0, 0), 0xFFFF0000u) << name;
  EXPECT_EQ(pixels->PixelAt(1, 0), 0xFF00FF00u) << name;
  EXPECT_EQ(pixels->PixelAt(0, 1), 0xFF0000FFu) << name;
  EXPECT_EQ(pixels->PixelAt(1, 1), 0xFFFFFFFFu) << name;
}

// Drops `data` on the dialog's window at its client point (50, 50) through its
// registered target, the way DoDragDrop does; returns the effect DragEnter
// chose.
DWORD DropOn(HWND hwnd, IDataObject* data, DWORD keys = 0, DWORD allowed = DROPEFFECT_COPY | DROPEFFECT_MOVE) {
  // Replays the calls that DoDragDrop would make: DragEnter, DragOver and Drop at one point, each
  // with a fresh copy of `allowed`. The target reference is released at the end.
  IDropTarget* target = platform::GetRegisteredDropTarget(hwnd);
  EXPECT_NE(target, nullptr);
  if (target == nullptr) return DROPEFFECT_NONE;
  // Drop-target calls take screen coordinates, so the client point is converted first.
  POINT at = Screen(hwnd, 50, 50);
  DWORD entered = allowed;
  target->DragEnter(data, keys, POINTL{at.x, at.y}, &entered);
  DWORD over = allowed;
  target->DragOver(keys, POINTL{at.x, at.y}, &over);
  // With the pointer standing still, DragOver must agree with DragEnter.
  EXPECT_EQ(over, entered);
  DWORD dropped = allowed;
  target->Drop(data, keys, POINTL{at.x, at.y}, &dropped);
  EXPECT_EQ(dropped, DROPEFFECT_NONE) << "a drop reports no effect back to the source";
  target->Release();
  return entered;
}

// SetData is passed TRUE, so the data object takes over `handle`; releasing the object also frees
// it, which the data-object test checks for a bitmap.
Zelvo::CIDataObject* DataWith(CLIPFORMAT format, DWORD tymed, HANDLE handle) {
  auto* data = new Zelvo::CIDataObject(nullptr);
  FORMATETC f;
  f.cfFormat = format;
  f.tymed = tymed;
  STGMEDIUM m;
  m.tymed = tymed;
  m.hGlobal = handle;
  data->SetData(&f, &m, TRUE);
  return data;
}

TEST_F(DragDropTest, EveryWellFormedDibDropsAsThePicture) {
  DndDialog dialog;
  DropReceiver* receiver = nullptr;
  // The build callback runs while the dialog is created, so `receiver` is set by the time
  // CreateShown returns.
  dialog.build = [&](TestDialog& d, CRect) {
    receiver = static_cast<DndDialog&>(d).Adopt(new DropReceiver(&d, CRect(0, 0, 100, 100)));
  };
  HWND hwnd = CreateShown(dialog);
  const auto cases = WellFormedDibs();
  for (const DibCase& c : cases) {
    // A fresh data object and block for each case, released after its drop.
    Zelvo::CIDataObject* data = DataWith(CF_DIB, TYMED_HGLOBAL, BlockOf(c.bytes));
    EXPECT_EQ(DropOn(hwnd, data), DROPEFFECT_COPY) << c.name;
    data->Release();
  }
  // Pictures arrive in case order, so images[i] belongs to cases[i].
  ASSERT_EQ(receiver->images.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) ExpectQuadrants(receiver->images[i], cases[i].name);
  EXPECT_EQ(receiver->releases, static_cast<int>(cases.size())) << "each drop sends the button release";
  ::DestroyWindow(hwnd);
}

TEST_F(DragDropTest, MalformedDibsAreRefusedWithoutAPicture) {
  std::vector<DibCase> cases;
  // The empty case is only parsed directly; it is skipped for the drop below.
  cases.push_back({"empty", {}});
  {
    auto b = InfoHeader(2, 2, 32);
    // The size field still claims 40 bytes, but only 20 are present.
    b.resize(20);
    cases.push_back({"header cut short", b});
  }
  cases.push_back({"bits missing", InfoHeader(2, 2, 32)});
  {
    auto b = InfoHeader(2, 2, 32);
    // 2 x 2 pixels at 4 bytes each need 16 bytes; 15 are given.
    Append(b, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});  // one byte short of the 16 it needs
    cases.push_back({"last row one byte short", b});
  }
  // 2^20 x 2^20 pixels at 4 bytes would need 2^42 bytes, while the block holds only the header.
  cases.push_back({"huge size with few bytes", InfoHeader(1 << 20, 1 << 20, 32)});
  cases.push_back({"negative width", InfoHeader(-2, 2, 32)});
  cases.push_back({"zero height", InfoHeader(2, 0, 32)});
  cases.push_back({"odd bit count", InfoHeader(2, 2, 7)});
  cases.push_back({"run-length compressed", InfoHeader(2, 2, 8, 1)});
  // An 8-bit picture can use at most 256 palette entries; 100000 are claimed.
  cases.push_back({"palette count beyond 256", InfoHeader(2, 2, 8, 0, 100000)});
  {
    auto b = InfoHeader(2, 2, 32);
    Put32(b, 0, 0x7FFFFFFF);  // header size beyond the block
    b.resize(b.size() + 16, 0);
    cases.push_back({"header size beyond the block", b});
  }
  {
    auto b = InfoHeader(2, 2, 32, 3);  // bit fields whose masks are missing
    cases.push_back({"bit fields without masks", b});
  }
  // The parser must return null for every malformed layout.
  for (const DibCase& c : cases) {
    EXPECT_EQ(platform::CreateBitmapFromPackedDib(c.bytes.data(), c.bytes.size()), nullptr) << c.name;
  }

  DndDialog dialog;
  DropReceiver* receiver = nullptr;
  dialog.build = [&](TestDialog& d, CRect) {
    receiver = static_cast<DndDialog&>(d).Adopt(new DropReceiver(&d, CRect(0, 0, 100, 100)));
  };
  HWND hwnd = CreateShown(dialog);
  for (const DibCase& c : cases) {
    if (c.bytes.empty()) continue;
    Zelvo::CIDataObject* data = DataWith(CF_DIB, TYMED_HGLOBAL, BlockOf(c.bytes));
    DropOn(hwnd, data);
    data->Release();
  }
  EXPECT_TRUE(receiver->images.empty());
  // Every non-empty malformed drop still reaches the window and sends its release, just without a
  // picture; only the skipped empty case sends none.
  EXPECT_EQ(receiver->releases, static_cast<int>(cases.size()) - 1);
  ::DestroyWindow(hwnd);
}

TEST_F(DragDropTest, FileListsArriveAndTheFirstPictureFileIsShown) {
  // A 2 x 2 BMP file (the 32-bit case above with a file header) and a file that
  // is no picture.
  const auto dib = WellFormedDibs()[0].bytes;
  // The 14-byte file header: 'BM', the total file size at offset 2, and at offset 10 the pixel
  // offset, 14 + 40, since a 32-bit picture has no palette. Here that gives 14 + 56 = 70 bytes.
  std::vector<unsigned char> bmp(14, 0);
  bmp[0] = 'B';
  bmp[1] = 'M';
  Put32(bmp, 2, static_cast<std::uint32_t>(14 + dib.size()));
  Put32(bmp, 10, 14 + 40);
  bmp.insert(bmp.end(), dib.begin(), dib.end());
  // mkdtemp rewrites the X's in place, so `folder` holds the real path afterwards and is used for
  // cleanup.
  char folder[] = "/tmp/vq-dnd-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  // The non-ASCII name checks that the UTF-8 path survives the round trip through wide strings.
  const std::string picture = std::string(folder) + "/picture é.bmp";
  const std::string text = std::string(folder) + "/notes.txt";
  FILE* f = std::fopen(picture.c_str(), "wb");
  std::fwrite(bmp.data(), 1, bmp.size(), f);
  std::fclose(f);
  f = std::fopen(text.c_str(), "wb");
  std::fputs("not a picture", f);
  std::fclose(f);

  DndDialog dialog;
  DropReceiver* receiver = nullptr;
  dialog.build = [&](TestDialog& d, CRect) {
    receiver = static_cast<DndDialog&>(d).Adopt(new DropReceiver(&d, CRect(0, 0, 100, 100)));
  };
  HWND hwnd = CreateShown(dialog);
  const std::wstring widePicture = platform::FromUtf8(picture), wideText = platform::FromUtf8(text);
  struct {
    std::vector<std::wstring> files;
    size_t images;  // pictures the window holds after the drop
  } cases[] = {{{widePicture, wideText}, 1}, {{wideText, widePicture}, 1}, {{platform::FromUtf8(folder)}, 1}};
  for (const auto& c : cases) {
    // CreateDropFiles builds the file-list block with the drop point (5, 6); the data object then
    // owns it.
    Zelvo::CIDataObject* data = DataWith(CF_HDROP, TYMED_HGLOBAL, platform::CreateDropFiles(c.files, POINT{5, 6}));
    DropOn(hwnd, data);
    data->Release();
    EXPECT_EQ(receiver->images.size(), c.images);
    ASSERT_FALSE(receiver->files.empty());
    // The window receives the names exactly as listed, in the same order.
    EXPECT_EQ(receiver->files.back(), c.files);
  }
  ASSERT_EQ(receiver->images.size(), 1u);
  ExpectQuadrants(receiver->images[0], "picture file");
  ::DestroyWindow(hwnd);
  std::remove(picture.c_str());
  std::remove(text.c_str());
  rmdir(folder);
}

// Sees the pictures offered to the window without keeping them.
class ImageWatcher : public RecordingControl {
 public:
  // Control 51, a small rectangle that sees each offer but never keeps it.
  explicit ImageWatcher(Zelvo::MObject* owner) : RecordingControl(owner, "watcher", 51, CRect(0, 0, 10, 10)) {}
  LRESULT OnWindowMessage(UINT msg, WPARAM, LPARAM lParam) override {
    // Returning 0 declines the picture, so its sender remains responsible for freeing it.
    if (msg == kSetImage) seen.push_back(reinterpret_cast<HBITMAP>(lParam));
    return 0;
  }
  std::vector<HBITMAP> seen;
};

TEST_F(DragDropTest, APictureNoControlKeepsIsFreedAndAKeptOneLives) {
  // The first pass has no keeping control; the second adds a DropReceiver, which returns 1.
  for (bool keeper : {false, true}) {
    DndDialog dialog;
    ImageWatcher* watcher = nullptr;
    dialog.build = [&](TestDialog& d, CRect) {
      watcher = static_cast<DndDialog&>(d).Adopt(new ImageWatcher(&d));
      if (keeper) static_cast<DndDialog&>(d).Adopt(new DropReceiver(&d, CRect(0, 0, 100, 100)));
    };
    HWND hwnd = CreateShown(dialog);
    Zelvo::CIDataObject* data = DataWith(CF_DIB, TYMED_HGLOBAL, BlockOf(WellFormedDibs()[1].bytes));
    DropOn(hwnd, data);
    data->Release();
    ASSERT_EQ(watcher->seen.size(), 1u);
    // A null from GetBitmapPixels means the handle was freed. It should be freed only when no
    // control kept the picture.
    EXPECT_EQ(platform::GetBitmapPixels(watcher->seen[0]) != nullptr, keeper) << (keeper ? "kept" : "unkept");
    ::DestroyWindow(hwnd);
  }
}

TEST_F(DragDropTest, UnsupportedDataIsRefusedWithoutReachingTheWindow) {
  DndDialog dialog;
  DropReceiver* receiver = nullptr;
  dialog.build = [&](TestDialog& d, CRect) {
    receiver = static_cast<DndDialog&>(d).Adopt(new DropReceiver(&d, CRect(0, 0, 100, 100)));
  };
  HWND hwnd = CreateShown(dialog);
  // A format the dialog's target does not list.
  constexpr CLIPFORMAT kUnicodeText = 13;
  Zelvo::CIDataObject* data = DataWith(kUnicodeText, TYMED_HGLOBAL, GlobalAlloc(GHND, 8));
  // With no supported format, DragEnter chooses no effect.
  EXPECT_EQ(DropOn(hwnd, data), DROPEFFECT_NONE);
  data->Release();
  EXPECT_TRUE(receiver->images.empty());
  EXPECT_TRUE(receiver->files.empty());
  // Without a format to take, the drop never reaches the window.
  EXPECT_EQ(receiver->releases, 0);
  ::DestroyWindow(hwnd);
}

TEST_F(DragDropTest, EffectFollowsTheKeysAndWhatTheSourceAllows) {
  class Target : public Zelvo::CIDropTarget {
   public:
    Target() : CIDropTarget(nullptr) {}
  };
  auto* target = new Target;
  // One reference is taken here and dropped by the Release at the end.
  target->AddRef();
  FORMATETC format;
  format.cfFormat = CF_DIB;
  format.tymed = TYMED_HGLOBAL;
  // Registers DIBs in global memory, so QueryDrop accepts the data object below.
  target->AddSuportedFormat(format);
  Zelvo::CIDataObject* data = DataWith(CF_DIB, TYMED_HGLOBAL, BlockOf(WellFormedDibs()[0].bytes));
  constexpr DWORD C = DROPEFFECT_COPY, M = DROPEFFECT_MOVE, L = DROPEFFECT_LINK;
  struct {
    DWORD keys, allowed, expected;
  } cases[] = {
      {0, C | M | L, C},
      {0, M | L, M},
      {0, L, L},
      {0, 0, DROPEFFECT_NONE},
      {MK_CONTROL, C | M, C},
      {MK_CONTROL, M, DROPEFFECT_NONE},
      {MK_SHIFT, C | M, M},
      {MK_SHIFT, C, DROPEFFECT_NONE},
      {MK_CONTROL | MK_SHIFT, C | M, DROPEFFECT_NONE},
      {MK_CONTROL | MK_SHIFT, C | L, L},
  };
  for (const auto& c : cases) {
    DWORD effect = c.allowed;
    target->DragEnter(data, c.keys, POINTL{0, 0}, &effect);
    EXPECT_EQ(effect, c.expected) << "keys " << c.keys << " allowed " << c.allowed;
    // DragLeave ends each case so the next DragEnter starts fresh.
    target->DragLeave();
  }
  // Without a supported format nothing is allowed, whatever the keys.
  DWORD effect = C | M;
  // After DragLeave the target holds no data, so QueryDrop refuses and clears the effect.
  EXPECT_FALSE(target->QueryDrop(0, &effect));
  EXPECT_EQ(effect, DROPEFFECT_NONE);
  // A null data object is rejected before any effect is chosen.
  EXPECT_EQ(target->DragEnter(nullptr, 0, POINTL{0, 0}, &effect), E_INVALIDARG);
  data->Release();
  target->Release();
}

TEST_F(DragDropTest, DataObjectAnswersAndCopies) {
  HBITMAP bitmap = platform::CreateBitmapFromPackedDib(WellFormedDibs()[0].bytes.data(), WellFormedDibs()[0].bytes.size());
  ASSERT_NE(bitmap, nullptr);
  // The data object takes over `bitmap`, which the final check relies on.
  Zelvo::CIDataObject* data = DataWith(CF_BITMAP, TYMED_GDI, bitmap);
  // Judging by the answers, the format is checked first, then the storage as a mask (any overlap
  // passes, so GDI together with HGLOBAL is accepted), then the aspect. A DIB requested as GDI
  // therefore fails on its format.
  struct {
    CLIPFORMAT format;
    DWORD tymed, aspect;
    HRESULT answer;
  } cases[] = {
      {CF_BITMAP, TYMED_GDI, DVASPECT_CONTENT, S_OK},
      {CF_BITMAP, TYMED_GDI | TYMED_HGLOBAL, DVASPECT_CONTENT, S_OK},
      {CF_DIB, TYMED_GDI, DVASPECT_CONTENT, DV_E_CLIPFORMAT},
      {CF_BITMAP, TYMED_HGLOBAL, DVASPECT_CONTENT, DV_E_TYMED},
      {CF_BITMAP, TYMED_GDI, 4, DV_E_DVASPECT},
  };
  for (const auto& c : cases) {
    FORMATETC f;
    f.cfFormat = c.format;
    f.tymed = c.tymed;
    f.dwAspect = c.aspect;
    EXPECT_EQ(data->QueryGetData(&f), c.answer) << c.format << "/" << c.tymed << "/" << c.aspect;
  }
  EXPECT_EQ(data->QueryGetData(nullptr), E_INVALIDARG);
  // GetData hands out a copy: releasing it leaves the stored picture intact.
  FORMATETC f;
  f.cfFormat = CF_BITMAP;
  f.tymed = TYMED_GDI;
  // Two rounds show that releasing the first copy left the stored picture usable for the second.
  for (int i = 0; i < 2; ++i) {
    STGMEDIUM m;
    ASSERT_EQ(data->GetData(&f, &m), S_OK);
    ASSERT_NE(m.hBitmap, bitmap);
    ExpectQuadrants(m.hBitmap, "copy");
    // Frees only the copy that GetData handed out.
    ReleaseStgMedium(&m);
  }
  f.cfFormat = CF_DIB;
  STGMEDIUM none;
  // GetData reports an absent format as DV_E_FORMATETC, whereas QueryGetData answered
  // DV_E_CLIPFORMAT.
  EXPECT_EQ(data->GetData(&f, &none), DV_E_FORMATETC);
  IEnumFORMATETC* formats = nullptr;
  ASSERT_EQ(data->EnumFormatEtc(DATADIR_GET, &formats), S_OK);
  FORMATETC listed[2];
  ULONG fetched = 0;
  // Two entries are asked for and only one exists, so Next returns S_FALSE with fetched set to 1.
  EXPECT_EQ(formats->Next(2, listed, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 1u);
  EXPECT_EQ(listed[0].cfFormat, CF_BITMAP);
  formats->Release();
  data->Release();
  // The stored bitmap went with the data object.
  EXPECT_EQ(platform::GetBitmapPixels(bitmap), nullptr);
}

TEST_F(DragDropTest, DraggingAControlsPictureToAnotherWindowDropsIt) {
  DndDialog source, target;
  DragSourceControl* picture = nullptr;
  DropReceiver* receiver = nullptr;
  source.build = [&](TestDialog& d, CRect) {
    // As a COLORREF, 0x00336699 is red 0x99, green 0x66, blue 0x33, which reads back as the pixel
    // 0xFF996633.
    picture = static_cast<DndDialog&>(d).Adopt(new DragSourceControl(&d, CRect(20, 20, 60, 50), 0x00336699));
  };
  target.build = [&](TestDialog& d, CRect) {
    receiver = static_cast<DndDialog&>(d).Adopt(new DropReceiver(&d, CRect(0, 0, 300, 200)));
  };
  HWND from = CreateShown(source);
  // The target is a plain popup at screen (500, 100)-(800, 300), placed to the right of the
  // source.
  HWND to = target.Create(nullptr, L"Target", WS_POPUP | WS_VISIBLE, 0, CRect(500, 100, 800, 300));
  window_test::Pump();
  ::SetActiveWindow(from);
  window_test::Pump();
  MoveTo(from, 30, 30);
  // Client (30, 30) lies inside the source control's rectangle (20, 20)-(60, 50).
  Press(from, 30, 30);
  // The drag runs inside the first move's handling: the move into the other
  // window (level, so it starts the drag) and the release are queued before
  // anything handles them.
  const POINT over = Screen(to, 150, 0);
  // Keeping the source's y makes the move level while crossing into the target at its client x of
  // 150.
  platform::InputMouseMove(POINT{over.x, Screen(from, 30, 30).y});
  platform::InputMouseButton(platform::MouseButton::Left, false, POINT{over.x, Screen(from, 30, 30).y});
  PumpModal(source);
  window_test::Pump();
  ASSERT_EQ(receiver->images.size(), 1u);
  platform::Bitmap* pixels = platform::GetBitmapPixels(receiver->images[0]);
  ASSERT_NE(pixels, nullptr);
  // The dropped picture is the control's 40 x 30 size.
  EXPECT_EQ(pixels->width(), 40);
  EXPECT_EQ(pixels->height(), 30);
  // Samples every 7th row and 9th column rather than every pixel.
  for (int y = 0; y < 30; y += 7) {
    for (int x = 0; x < 40; x += 9) EXPECT_EQ(pixels->PixelAt(x, y), 0xFF996633u) << x << "," << y;
  }
  // Exactly one release arrives with the single drop.
  EXPECT_EQ(receiver->releases, 1);
  EXPECT_EQ(::GetCapture(), nullptr) << "the drag leaves no capture behind";
  // The drag must not leave the source's paint manager in a pressed state.
  EXPECT_FALSE(source.GetPaintManager().IsPressed());
  ::DestroyWindow(to);
  ::DestroyWindow(from);
}

TEST_F(DragDropTest, EscapeCancelsADragWithoutADrop) {
  DndDialog source, target;
  DropReceiver* receiver = nullptr;
  source.build = [&](TestDialog& d, CRect) {
    static_cast<DndDialog&>(d).Adopt(new DragSourceControl(&d, CRect(20, 20, 60, 50), 0x00336699));
  };
  target.build = [&](TestDialog& d, CRect) {
    receiver = static_cast<DndDialog&>(d).Adopt(new DropReceiver(&d, CRect(0, 0, 300, 200)));
  };
  HWND from = CreateShown(source);
  HWND to = target.Create(nullptr, L"Target", WS_POPUP | WS_VISIBLE, 0, CRect(500, 100, 800, 300));
  window_test::Pump();
  ::SetActiveWindow(from);
  ::SetFocus(from);
  window_test::Pump();
  MoveTo(from, 30, 30);
  Press(from, 30, 30);
  const POINT over{Screen(to, 150, 0).x, Screen(from, 30, 30).y};
  platform::InputMouseMove(over);
  // The release is queued after Escape, so it would still drop if Escape had not cancelled the
  // drag.
  platform::InputKey(VK_ESCAPE, true);
  platform::InputKey(VK_ESCAPE, false);
  platform::InputMouseButton(platform::MouseButton::Left, false, over);
  PumpModal(source);
  window_test::Pump();
  EXPECT_TRUE(receiver->images.empty());
  // A cancelled drag delivers neither a picture nor a release to the target.
  EXPECT_EQ(receiver->releases, 0);
  EXPECT_EQ(::GetCapture(), nullptr);
  // The drag ran (the pressed control is given its release when a drag ends)
  // and was cancelled.
  const auto& events = Events();
  EXPECT_NE(std::find(events.begin(), events.end(), "source:lup@-1,-1"), events.end());
  ::DestroyWindow(to);
  ::DestroyWindow(from);
}

TEST_F(DragDropTest, RegistrationIsOncePerTopLevelWindow) {
  DndDialog dialog;
  HWND hwnd = CreateShown(dialog);
  class Target : public Zelvo::CIDropTarget {
   public:
    Target() : CIDropTarget(nullptr) {}
  };
  // Never registered, so the single Release at the end is its only owner.
  auto* extra = new Target;
  extra->AddRef();
  EXPECT_EQ(RegisterDragDrop(hwnd, extra), DRAGDROP_E_ALREADYREGISTERED) << "the dialog registered itself";
  // A null window is rejected before any registration check.
  EXPECT_EQ(RegisterDragDrop(nullptr, extra), DRAGDROP_E_INVALIDHWND);
  ::DestroyWindow(hwnd);
  // Destroying the window removed its registered target.
  EXPECT_EQ(platform::GetRegisteredDropTarget(hwnd), nullptr);
  EXPECT_EQ(RevokeDragDrop(hwnd), DRAGDROP_E_NOTREGISTERED) << "the window revoked its target as it went";
  extra->Release();
}

}  // namespace
