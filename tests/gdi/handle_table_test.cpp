// Handles of deleted objects, DCs and icons stay refused after new ones take their place.
#include <functional>
#include <string>
#include <vector>

#include "gdi_test_util.h"

namespace {

// Enough creations for the allocator and the handle table to reuse what the deleted one held.
constexpr int kLaterObjects = 300;

// name labels the trace, type is the value GetObjectType must report, and make creates one object.
// Only the bitmap kind uses the DC.
struct ObjectKind {
  std::string name;
  DWORD type;
  std::function<HGDIOBJ(HDC)> make;
};

// Each call builds a new list, so the nested loops below use independent copies.
std::vector<ObjectKind> ObjectKinds() {
  return {
      {"brush", OBJ_BRUSH, [](HDC) { return ::CreateSolidBrush(RGB(10, 20, 30)); }},
      {"pen", OBJ_PEN, [](HDC) { return ::CreatePen(PS_SOLID, 1, RGB(1, 2, 3)); }},
      {"font", OBJ_FONT,
       [](HDC) {
         LOGFONTW f{};
         f.lfHeight = -12;
         return ::CreateFontIndirectW(&f);
       }},
      {"region", OBJ_REGION, [](HDC) { return ::CreateRectRgn(0, 0, 4, 4); }},
      {"bitmap", OBJ_BITMAP, [](HDC dc) { return ::CreateCompatibleBitmap(dc, 3, 3); }},
  };
}

// For each kind, one object is deleted, then 300 rounds of all five kinds (1500 objects) are
// created. The stale handle must not be reissued and must be refused by every call.
TEST(HandleTable, DeletedObjectHandleIsRefusedAfterNewObjectsOfEveryKind) {
  HDC dc = ::CreateCompatibleDC(nullptr);
  for (const ObjectKind& kind : ObjectKinds()) {
    SCOPED_TRACE(kind.name);
    HGDIOBJ stale = kind.make(dc);
    ASSERT_EQ(::GetObjectType(stale), kind.type);
    ASSERT_TRUE(::DeleteObject(stale));
    std::vector<HGDIOBJ> later;
    for (int i = 0; i < kLaterObjects; ++i)
      for (const ObjectKind& other : ObjectKinds()) later.push_back(other.make(dc));
    // ASSERT ends the test at the first reuse, since the refusal checks below mean nothing once
    // the handle is live again.
    for (HGDIOBJ h : later) ASSERT_NE(h, stale) << "a new object was given the deleted one's handle";

    EXPECT_EQ(::GetObjectType(stale), 0u);
    // The buffer is large enough for any object's description, so a failure cannot come from a
    // short buffer.
    char buffer[sizeof(DIBSECTION) + sizeof(LOGFONTW)];
    EXPECT_EQ(::GetObjectW(stale, sizeof buffer, buffer), 0);
    EXPECT_EQ(::SelectObject(dc, stale), nullptr);
    EXPECT_FALSE(::DeleteObject(stale));
    RECT box{};
    // The stale handle is cast to each kind's handle type, so the region and brush lookups are
    // exercised too.
    EXPECT_EQ(::GetRgnBox(static_cast<HRGN>(stale), &box), RGN_ERROR);
    RECT r{0, 0, 1, 1};
    EXPECT_EQ(::FillRect(dc, &r, static_cast<HBRUSH>(stale)), 0);

    // The refused calls touched none of the live objects.
    for (HGDIOBJ h : later) {
      EXPECT_NE(::GetObjectType(h), 0u);
      EXPECT_TRUE(::DeleteObject(h));
    }
  }
  ::DeleteDC(dc);
}

TEST(HandleTable, DeletedDcIsRefusedByEveryCall) {
  HDC stale = ::CreateCompatibleDC(nullptr);
  ASSERT_EQ(::GetObjectType(stale), static_cast<DWORD>(OBJ_MEMDC));
  ASSERT_TRUE(::DeleteDC(stale));
  std::vector<HDC> later;
  // 300 new DCs give the handle table a chance to reuse the deleted DC's slot.
  for (int i = 0; i < kLaterObjects; ++i) later.push_back(::CreateCompatibleDC(nullptr));
  for (HDC h : later) ASSERT_NE(h, stale);

  gdi_test::DibDC source(2, 2);
  HBRUSH brush = ::CreateSolidBrush(RGB(5, 5, 5));
  EXPECT_EQ(::GetObjectType(stale), 0u);
  // The stale DC is refused both as the destination and, on the next line, as the source.
  EXPECT_FALSE(::BitBlt(stale, 0, 0, 1, 1, source.dc, 0, 0, SRCCOPY));
  EXPECT_FALSE(::BitBlt(source.dc, 0, 0, 1, 1, stale, 0, 0, SRCCOPY));
  EXPECT_EQ(::SelectObject(stale, brush), nullptr);
  EXPECT_EQ(::SetBkMode(stale, TRANSPARENT), 0);
  EXPECT_EQ(::SaveDC(stale), 0);
  EXPECT_EQ(::GetCurrentObject(stale, OBJ_BRUSH), nullptr);
  EXPECT_FALSE(::DeleteDC(stale));
  for (HDC h : later) {
    // OPAQUE is a new DC's background mode, so none of the refused SetBkMode calls changed a live
    // DC.
    EXPECT_EQ(::GetBkMode(h), OPAQUE) << "a live DC lost its state";
    EXPECT_TRUE(::DeleteDC(h));
  }
  ::DeleteObject(brush);
}

// The DIB is top-down, filled opaque green, and the icon gets no mask. The DibDC deletes its
// bitmap on return, so the icon handed back keeps its own pixels.
HICON MakeIcon(int size) {
  gdi_test::DibDC colour(size, size, false);
  colour.Fill(0xFF00FF00u);
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = colour.bitmap;
  return ::CreateIconIndirect(&info);
}

TEST(HandleTable, DestroyedIconIsRefusedByEveryCall) {
  HICON stale = MakeIcon(4);
  ASSERT_NE(stale, nullptr);
  ASSERT_TRUE(::DestroyIcon(stale));
  std::vector<HICON> later;
  for (int i = 0; i < kLaterObjects; ++i) later.push_back(MakeIcon(4));
  for (HICON h : later) ASSERT_NE(h, stale);

  ICONINFO info{};
  EXPECT_FALSE(::GetIconInfo(stale, &info));
  EXPECT_EQ(platform::GetIconBitmap(stale), nullptr);
  EXPECT_FALSE(::DestroyIcon(stale));
  for (HICON h : later) {
    ASSERT_NE(platform::GetIconBitmap(h), nullptr);
    EXPECT_TRUE(::DestroyIcon(h));
  }
}

TEST(HandleTable, HandlesOfOneKindAreNotAcceptedAsAnother) {
  HDC dc = ::CreateCompatibleDC(nullptr);
  HBRUSH brush = ::CreateSolidBrush(RGB(1, 1, 1));
  HICON icon = MakeIcon(2);
  EXPECT_FALSE(::DeleteObject(dc));
  EXPECT_FALSE(::DeleteDC(reinterpret_cast<HDC>(brush)));
  EXPECT_FALSE(::DestroyIcon(reinterpret_cast<HICON>(brush)));
  // Icons are not GDI objects, so GetObjectType reports 0 for them.
  EXPECT_EQ(::GetObjectType(icon), 0u);
  // Selection still hands back the handles callers know.
  HGDIOBJ previous = ::SelectObject(dc, brush);
  // A new memory DC has the stock white brush selected.
  EXPECT_EQ(previous, ::GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(::GetCurrentObject(dc, OBJ_BRUSH), brush);
  // Selecting the previous brush back hands out ours, which must be deselected before DeleteObject
  // below can succeed.
  EXPECT_EQ(::SelectObject(dc, previous), brush);
  EXPECT_TRUE(::DestroyIcon(icon));
  EXPECT_TRUE(::DeleteObject(brush));
  EXPECT_TRUE(::DeleteDC(dc));
}

}  // namespace
