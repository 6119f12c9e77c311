// Handles, device contexts and GDI objects: creation, selection, saved states, deletion.
#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/gdi/gdi_state.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/gdi.h"

namespace platform {

// Holds the stock objects for the process. `items` is indexed by the GetStockObject constants, and
// any slot that no constant below fills stays empty. `defaultBitmap` is kept outside `items`, so
// GetStockObject can never hand it out. Only memory DCs receive it, when they are created.
struct StockObjects {
  std::unique_ptr<GdiObject> items[20];
  std::unique_ptr<BitmapObject> defaultBitmap;  // what a new memory DC holds (1 x 1)
};

namespace {

GdiState& Gdi() { return GdiProcessState(); }

// A negative lfHeight is read by StyleOf as an em size in pixels, so this font is 11 px. The
// struct is zero-initialised and the copy stops at LF_FACESIZE - 1, so the face name always stays
// terminated.
LOGFONTW MakeDefaultGuiLogFont() {
  LOGFONTW f{};
  f.lfHeight = -11;
  f.lfWeight = FW_NORMAL;
  f.lfCharSet = DEFAULT_CHARSET;
  const wchar_t* face = L"Sans";
  std::wcsncpy(f.lfFaceName, face, LF_FACESIZE - 1);
  return f;
}

// The first caller builds every stock object under std::call_once, and concurrent first callers
// wait for it to finish. `gdi.stock` is assigned only after every object is built and registered,
// so `*gdi.stock` is complete and non-null on return.
StockObjects& Stock() {
  GdiState& gdi = Gdi();
  std::call_once(gdi.stockOnce, [&gdi] {
    auto* stock = new StockObjects();
    auto brush = [](COLORREF c, bool null = false) { return std::make_unique<BrushObject>(c, null); };
    stock->items[WHITE_BRUSH] = brush(RGB(255, 255, 255));
    stock->items[LTGRAY_BRUSH] = brush(RGB(192, 192, 192));
    stock->items[GRAY_BRUSH] = brush(RGB(128, 128, 128));
    stock->items[DKGRAY_BRUSH] = brush(RGB(64, 64, 64));
    stock->items[BLACK_BRUSH] = brush(RGB(0, 0, 0));
    stock->items[NULL_BRUSH] = brush(0, true);
    stock->items[WHITE_PEN] = std::make_unique<PenObject>(PS_SOLID, 1, RGB(255, 255, 255));
    stock->items[BLACK_PEN] = std::make_unique<PenObject>(PS_SOLID, 1, RGB(0, 0, 0));
    stock->items[NULL_PEN] = std::make_unique<PenObject>(PS_NULL, 1, RGB(0, 0, 0));
    const LOGFONTW gui = MakeDefaultGuiLogFont();
    // All seven stock fonts start as copies of the default GUI font. Only the three fixed-pitch
    // ones get the Monospace face.
    for (int index : {OEM_FIXED_FONT, ANSI_FIXED_FONT, ANSI_VAR_FONT, SYSTEM_FONT, DEVICE_DEFAULT_FONT,
                      SYSTEM_FIXED_FONT, DEFAULT_GUI_FONT}) {
      LOGFONTW f = gui;
      if (index == OEM_FIXED_FONT || index == ANSI_FIXED_FONT || index == SYSTEM_FIXED_FONT)
        std::wcsncpy(f.lfFaceName, L"Monospace", LF_FACESIZE - 1);
      stock->items[index] = std::make_unique<FontObject>(f);
    }
    stock->defaultBitmap = std::make_unique<BitmapObject>(1, 1, Bitmap::RowOrder::TopDown, false);
    // Stock objects stay owned here; their handles are never freed.
    for (auto& item : stock->items) {
      if (!item) continue;
      item->stock = true;
      AddObjectHandle(item.get());
    }
    stock->defaultBitmap->stock = true;
    AddObjectHandle(stock->defaultBitmap.get());
    gdi.stock = stock;
  });
  return *gdi.stock;
}

// Returns null both for an unknown handle and for a handle of another type. For example,
// LookupBrush on a font handle gives null.
template <typename T>
T* LookupTyped(HGDIOBJ object, DWORD type) {
  GdiObject* o = LookupObject(object);
  return o && o->type == type ? static_cast<T*>(o) : nullptr;
}

// Resets every field to the DcDrawingState defaults, then selects the stock system font, white
// brush and black pen. RegisterDC sets the bitmap afterwards, and only for memory DCs.
void InitialState(DcDrawingState& state) {
  StockObjects& stock = Stock();
  state = DcDrawingState();
  state.font = static_cast<FontObject*>(stock.items[SYSTEM_FONT].get());
  state.brush = static_cast<BrushObject*>(stock.items[WHITE_BRUSH].get());
  state.pen = static_cast<PenObject*>(stock.items[BLACK_PEN].get());
}

// A bitmap stays "selected" while any saved state of its DC still refers to it.
void ReleaseBitmapIfUnused(DeviceContext* dc, BitmapObject* bitmap) {
  if (!bitmap || bitmap->selectedInto != dc) return;
  if (dc->state.bitmap == bitmap) return;
  for (const auto& saved : dc->saved)
    if (saved.bitmap == bitmap) return;
  bitmap->selectedInto = nullptr;
}

std::unique_ptr<BitmapObject> NewBitmap(int width, int height, Bitmap::RowOrder order, bool dib) {
  return std::make_unique<BitmapObject>(width, height, order, dib);
}

}  // namespace

// Also creates the stock objects on first use. gdi_text.cpp uses it as the font for a DC with no
// font selected.
const LOGFONTW& DefaultGuiLogFont() {
  return static_cast<FontObject*>(Stock().items[DEFAULT_GUI_FONT].get())->logfont;
}

// ---------------------------------------------------------------------------------------------
// Handle registry.

BitmapObject* LookupBitmap(HGDIOBJ object) { return LookupTyped<BitmapObject>(object, OBJ_BITMAP); }
BrushObject* LookupBrush(HGDIOBJ object) { return LookupTyped<BrushObject>(object, OBJ_BRUSH); }
FontObject* LookupFont(HGDIOBJ object) { return LookupTyped<FontObject>(object, OBJ_FONT); }
RegionObject* LookupRegion(HGDIOBJ object) { return LookupTyped<RegionObject>(object, OBJ_REGION); }

// Takes ownership of the DC and gives it the initial drawing state. If no handle can be allocated,
// the DC is deleted and null is returned. The default 1 x 1 bitmap is a stock object, so its
// `selectedInto` is never set, and many memory DCs can hold it at once.
HDC RegisterDC(std::unique_ptr<DeviceContext> dc) {
  InitialState(dc->state);
  if (dc->memoryDc) {
    BitmapObject* initial = Stock().defaultBitmap.get();
    dc->state.bitmap = initial;
  }
  // The handle table keeps the raw pointer, so ownership leaves the unique_ptr here. On failure
  // the pointer is deleted at this point.
  DeviceContext* raw = dc.release();
  if (!AddDCHandle(raw)) {
    delete raw;
    return nullptr;
  }
  return raw->handle;
}

// Does nothing if the DC's handle was already removed. Otherwise it frees the bitmap of the
// current state and of every saved state, so those bitmaps can be deleted or selected into another
// DC. Stock bitmaps have a null `selectedInto` and are skipped by the check.
void UnregisterDC(DeviceContext* dc) {
  if (!RemoveDCHandle(dc)) return;
  std::vector<BitmapObject*> bitmaps{dc->state.bitmap};
  for (const auto& saved : dc->saved) bitmaps.push_back(saved.bitmap);
  for (BitmapObject* b : bitmaps)
    if (b && b->selectedInto == dc) b->selectedInto = nullptr;
  delete dc;
}

// The returned pointer is owned by the BitmapObject. It is null for unknown or non-bitmap handles.
Bitmap* GetBitmapPixels(HBITMAP bitmap) {
  BitmapObject* b = LookupBitmap(bitmap);
  return b ? b->pixels.get() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Clipping.

namespace {

// Returns the whole surface in device pixels, or an empty region when the DC has no surface.
Region SurfaceRegion(DeviceContext* context) {
  Bitmap* surface = context->Surface();
  return surface ? Region::FromRect(0, 0, surface->width(), surface->height()) : Region();
}

// With no clip set, reports the complexity of the whole surface.
int ClipComplexity(DeviceContext* context) {
  const Region& r = context->state.clip ? *context->state.clip : SurfaceRegion(context);
  return r.Complexity();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Regions.

namespace {
HRGN NewRegion(Region r) { return static_cast<HRGN>(RegisterObject(std::make_unique<RegionObject>(std::move(r)))); }
}  // namespace

}  // namespace platform

using namespace platform;

// ---------------------------------------------------------------------------------------------
// Device contexts.

HDC CreateCompatibleDC(HDC reference) {
  // The reference DC is only validated, and nothing is copied from it. A null reference is
  // accepted.
  if (reference && !LookupDC(reference)) return nullptr;
  auto dc = std::make_unique<DeviceContext>();
  dc->memoryDc = true;
  return RegisterDC(std::move(dc));
}

BOOL DeleteDC(HDC dc) {
  DeviceContext* context = LookupDC(dc);
  if (!context) return FALSE;
  UnregisterDC(context);
  return TRUE;
}

// Returns the handle of the object it replaced. For a region, it instead returns SelectClipRgn's
// complexity code cast to a handle. Unknown DCs, unknown objects and other object types give null.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  DeviceContext* context = LookupDC(dc);
  GdiObject* o = LookupObject(object);
  if (!context || !o) return nullptr;
  DcDrawingState& s = context->state;
  switch (o->type) {
    case OBJ_BITMAP: {
      if (!context->memoryDc) return nullptr;
      auto* bitmap = static_cast<BitmapObject*>(o);
      // A bitmap may be selected again into the DC that already holds it.
      if (bitmap->selectedInto && bitmap->selectedInto != context) return nullptr;  // one DC at a time
      BitmapObject* previous = s.bitmap;
      s.bitmap = bitmap;
      // Stock bitmaps never record an owner, so the default bitmap can sit in any number of DCs.
      bitmap->selectedInto = bitmap->stock ? nullptr : context;
      // The previous bitmap stays held if a saved state of this DC still refers to it.
      if (previous != bitmap) ReleaseBitmapIfUnused(context, previous);
      return ToHandle(previous);
    }
    case OBJ_BRUSH: {
      BrushObject* previous = s.brush;
      s.brush = static_cast<BrushObject*>(o);
      return ToHandle(previous);
    }
    case OBJ_PEN: {
      PenObject* previous = s.pen;
      s.pen = static_cast<PenObject*>(o);
      return ToHandle(previous);
    }
    case OBJ_FONT: {
      FontObject* previous = s.font;
      s.font = static_cast<FontObject*>(o);
      return ToHandle(previous);
    }
    case OBJ_REGION: {
      // SelectClipRgn copies the region into the clip, so later changes to the region handle do
      // not affect this DC.
      const int result = SelectClipRgn(dc, static_cast<HRGN>(object));
      return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(result));
    }
  }
  return nullptr;
}

HGDIOBJ GetCurrentObject(HDC dc, UINT type) {
  DeviceContext* context = LookupDC(dc);
  if (!context) return nullptr;
  switch (type) {
    case OBJ_BITMAP: return ToHandle(context->state.bitmap);
    case OBJ_BRUSH: return ToHandle(context->state.brush);
    case OBJ_PEN: return ToHandle(context->state.pen);
    case OBJ_FONT: return ToHandle(context->state.font);
  }
  return nullptr;
}

// Pushes a copy of the whole state and returns the new depth: 1 after the first save. The copied
// bitmap pointer keeps that bitmap held by this DC.
int SaveDC(HDC dc) {
  DeviceContext* context = LookupDC(dc);
  if (!context) return 0;
  context->saved.push_back(context->state);
  return static_cast<int>(context->saved.size());
}

BOOL RestoreDC(HDC dc, int savedDepth) {
  DeviceContext* context = LookupDC(dc);
  if (!context) return FALSE;
  const int depth = static_cast<int>(context->saved.size());
  // A negative depth counts back from the top. With 3 saved states, -1 gives target 3 and -3 gives
  // target 1. A positive depth is taken as given, and anything outside 1..depth fails.
  const int target = savedDepth < 0 ? depth + 1 + savedDepth : savedDepth;
  if (target < 1 || target > depth) return FALSE;
  BitmapObject* before = context->state.bitmap;
  std::vector<BitmapObject*> dropped;
  // Collects the bitmaps of every state being removed, from target - 1 to depth - 1. With depth 3
  // and target 2, these are saved[1] and saved[2]. saved[1] becomes the current state, and the
  // stack shrinks to one entry.
  for (int i = target - 1; i < depth; ++i) dropped.push_back(context->saved[static_cast<size_t>(i)].bitmap);
  context->state = context->saved[static_cast<size_t>(target - 1)];
  context->saved.resize(static_cast<size_t>(target - 1));
  // Marks the restored bitmap as held by this DC before the releases below. ReleaseBitmapIfUnused
  // then finds it in `state` and leaves it held.
  if (context->state.bitmap && !context->state.bitmap->stock) context->state.bitmap->selectedInto = context;
  // The bitmap that was current before the restore must also be checked, since it may now be
  // unreferenced.
  dropped.push_back(before);
  for (BitmapObject* b : dropped) ReleaseBitmapIfUnused(context, b);
  return TRUE;
}

// An unknown DC or a mode other than TRANSPARENT or OPAQUE returns 0 and changes nothing.
int SetBkMode(HDC dc, int mode) {
  DeviceContext* context = LookupDC(dc);
  if (!context || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  const int previous = context->state.bkMode;
  context->state.bkMode = mode;
  return previous;
}

int GetBkMode(HDC dc) {
  DeviceContext* context = LookupDC(dc);
  return context ? context->state.bkMode : 0;
}

COLORREF SetBkColor(HDC dc, COLORREF colour) {
  DeviceContext* context = LookupDC(dc);
  if (!context) return CLR_INVALID;
  const COLORREF previous = context->state.bkColour;
  // The top byte is dropped, so 0x01FF0000 is stored as 0x00FF0000. The previous colour is
  // returned.
  context->state.bkColour = colour & 0xFFFFFF;
  return previous;
}

COLORREF SetTextColor(HDC dc, COLORREF colour) {
  DeviceContext* context = LookupDC(dc);
  if (!context) return CLR_INVALID;
  const COLORREF previous = context->state.textColour;
  context->state.textColour = colour & 0xFFFFFF;
  return previous;
}

COLORREF GetTextColor(HDC dc) {
  DeviceContext* context = LookupDC(dc);
  return context ? context->state.textColour : CLR_INVALID;
}

// The clip and text functions add this origin to logical coordinates to get device pixels.
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous) {
  DeviceContext* context = LookupDC(dc);
  if (!context) return FALSE;
  if (previous) *previous = context->state.viewportOrigin;
  context->state.viewportOrigin = {x, y};
  return TRUE;
}

BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* previous) {
  DeviceContext* context = LookupDC(dc);
  if (!context) return FALSE;
  if (previous) *previous = context->state.viewportOrigin;
  context->state.viewportOrigin.x += dx;
  context->state.viewportOrigin.y += dy;
  return TRUE;
}

// Only the DPI, colour depth and plane count are fixed values here. The resolution comes from the
// surface and is 0 for an unknown DC or one with no surface. Any other index returns 0.
int GetDeviceCaps(HDC dc, int index) {
  DeviceContext* context = LookupDC(dc);
  Bitmap* surface = context ? context->Surface() : nullptr;
  switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case HORZRES: return surface ? surface->width() : 0;
    case VERTRES: return surface ? surface->height() : 0;
  }
  return 0;
}

// Drawing here is not buffered, so there is nothing to flush.
BOOL GdiFlush() { return TRUE; }

// Translates the rectangle into device pixels. With origin (10, 5), the rectangle (0, 0, 20, 20)
// becomes (10, 5, 30, 25). The result is intersected with the existing clip, or becomes the clip
// if none is set.
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
  DeviceContext* context = LookupDC(dc);
  if (!context) return RGN_ERROR;
  const POINT o = context->state.viewportOrigin;
  const Region r = Region::FromRect(left + o.x, top + o.y, right + o.x, bottom + o.y);
  context->state.clip = context->state.clip ? Region::Combine(*context->state.clip, r, Region::Op::And) : r;
  return ClipComplexity(context);
}

// A null region removes the clip. Otherwise the region is copied as it stands, with no viewport
// offset applied.
int SelectClipRgn(HDC dc, HRGN region) {
  DeviceContext* context = LookupDC(dc);
  if (!context) return RGN_ERROR;
  if (!region) {
    context->state.clip.reset();
    return SIMPLEREGION;
  }
  RegionObject* r = LookupRegion(region);
  if (!r) return RGN_ERROR;
  context->state.clip = r->region;
  return ClipComplexity(context);
}

// The box is the clip intersected with the surface, converted back to logical coordinates by
// subtracting the origin. An empty result keeps its untranslated bounds.
int GetClipBox(HDC dc, RECT* box) {
  DeviceContext* context = LookupDC(dc);
  if (!context || !box) return RGN_ERROR;
  const Region effective = context->state.clip ? Region::Combine(*context->state.clip, SurfaceRegion(context), Region::Op::And)
                                               : SurfaceRegion(context);
  *box = effective.Bounds();
  const POINT o = context->state.viewportOrigin;
  if (!effective.IsEmpty()) {
    box->left -= o.x;
    box->right -= o.x;
    box->top -= o.y;
    box->bottom -= o.y;
  }
  return effective.Complexity();
}

// ---------------------------------------------------------------------------------------------
// Objects.

BOOL DeleteObject(HGDIOBJ object) {
  // Refuses stock objects, unknown handles, and bitmaps still held by a DC, including bitmaps held
  // only through a saved state.
  GdiObject* o = LookupObject(object);
  if (!o || o->stock) return FALSE;
  if (o->type == OBJ_BITMAP && static_cast<BitmapObject*>(o)->selectedInto) return FALSE;  // still in a DC
  // The handle is removed before the object is freed, so lookups of the old handle fail from here
  // on.
  if (!UnregisterObject(o)) return FALSE;
  // A brush, pen or font still selected somewhere stays usable by that DC in Windows GDI; here
  // the DCs fall back to stock objects so nothing dangles.
  if (o->type == OBJ_BRUSH || o->type == OBJ_PEN || o->type == OBJ_FONT) {
    // Every DC's current state and saved states are repointed. Without this, a later RestoreDC
    // could bring back a pointer to the deleted object.
    const std::vector<DeviceContext*> dcs = LiveDCs();
    StockObjects& stock = Stock();
    auto fix = [&](DcDrawingState& s) {
      if (s.brush == o) s.brush = static_cast<BrushObject*>(stock.items[WHITE_BRUSH].get());
      if (s.pen == o) s.pen = static_cast<PenObject*>(stock.items[BLACK_PEN].get());
      if (s.font == o) s.font = static_cast<FontObject*>(stock.items[SYSTEM_FONT].get());
    };
    for (DeviceContext* d : dcs) {
      fix(d->state);
      for (auto& saved : d->saved) fix(saved);
    }
  }
  delete o;
  return TRUE;
}

// With a null buffer, returns the size needed: DIBSECTION for DIB sections, BITMAP for other
// bitmaps, LOGFONTW for fonts. A DIB section given a buffer smaller than DIBSECTION but at least
// BITMAP gets only the BITMAP part. Other object types return 0.
int GetObjectW(HGDIOBJ object, int size, void* buffer) {
  GdiObject* o = LookupObject(object);
  if (!o) return 0;
  switch (o->type) {
    case OBJ_BITMAP: {
      auto* b = static_cast<BitmapObject*>(o);
      BITMAP bm{};
      bm.bmType = 0;
      bm.bmWidth = b->pixels->width();
      bm.bmHeight = b->pixels->height();
      bm.bmWidthBytes = b->pixels->rowBytes();
      bm.bmPlanes = 1;
      bm.bmBitsPixel = 32;
      // Only DIB sections expose their pixel memory.
      bm.bmBits = b->dibSection ? b->pixels->memory() : nullptr;
      if (!buffer) return b->dibSection ? static_cast<int>(sizeof(DIBSECTION)) : static_cast<int>(sizeof(BITMAP));
      if (b->dibSection && size >= static_cast<int>(sizeof(DIBSECTION))) {
        DIBSECTION ds{};
        ds.dsBm = bm;
        ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
        ds.dsBmih.biWidth = bm.bmWidth;
        // A negative height marks top-down rows, matching how CreateDIBSection reads biHeight.
        ds.dsBmih.biHeight = b->pixels->bottomUp() ? bm.bmHeight : -bm.bmHeight;
        ds.dsBmih.biPlanes = 1;
        ds.dsBmih.biBitCount = 32;
        ds.dsBmih.biCompression = BI_RGB;
        ds.dsBmih.biSizeImage = static_cast<DWORD>(b->pixels->memoryBytes());
        std::memcpy(buffer, &ds, sizeof(ds));
        return static_cast<int>(sizeof(DIBSECTION));
      }
      if (size < static_cast<int>(sizeof(BITMAP))) return 0;
      std::memcpy(buffer, &bm, sizeof(bm));
      return static_cast<int>(sizeof(BITMAP));
    }
    case OBJ_FONT: {
      if (!buffer) return static_cast<int>(sizeof(LOGFONTW));
      if (size < static_cast<int>(sizeof(LOGFONTW))) return 0;
      std::memcpy(buffer, &static_cast<FontObject*>(o)->logfont, sizeof(LOGFONTW));
      return static_cast<int>(sizeof(LOGFONTW));
    }
  }
  return 0;
}

DWORD GetObjectType(HGDIOBJ object) {
  // DC handles are checked first, so a DC reports OBJ_DC or OBJ_MEMDC rather than a GDI object
  // type.
  if (DeviceContext* dc = LookupDC(static_cast<HDC>(object))) return dc->memoryDc ? OBJ_MEMDC : OBJ_DC;
  GdiObject* o = LookupObject(object);
  return o ? o->type : 0;
}

HGDIOBJ GetStockObject(int index) {
  // Indexes outside the `items` array give null, and so does any slot that Stock left empty.
  if (index < 0 || index >= 20) return nullptr;
  return ToHandle(Stock().items[index].get());
}

// The DC is only validated. Every bitmap made here is a 32-bit, top-down, non-DIB bitmap. A zero
// width or height is accepted.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  if (!LookupDC(dc) || width < 0 || height < 0) return nullptr;
  return static_cast<HBITMAP>(RegisterObject(NewBitmap(width, height, Bitmap::RowOrder::TopDown, false)));
}

// `*bits` is cleared first, so it stays null on every failure. Only 32-bit BI_RGB headers without
// a file-mapping section are accepted.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset) {
  if (bits) *bits = nullptr;
  if (!info || section) return nullptr;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biBitCount != 32 || h.biCompression != BI_RGB || h.biWidth <= 0 ||
      h.biHeight == 0 || h.biPlanes != 1)
    return nullptr;
  // The sign of biHeight sets the row order. biHeight 100 gives 100 bottom-up rows, and -100 gives
  // 100 top-down rows.
  const bool bottomUp = h.biHeight > 0;
  const int height = bottomUp ? h.biHeight : -h.biHeight;
  auto bitmap = NewBitmap(h.biWidth, height, bottomUp ? Bitmap::RowOrder::BottomUp : Bitmap::RowOrder::TopDown, true);
  // This pointer stays valid only as long as the bitmap object exists.
  if (bits) *bits = bitmap->pixels->memory();
  return static_cast<HBITMAP>(RegisterObject(std::move(bitmap)));
}

HBRUSH CreateSolidBrush(COLORREF colour) {
  return static_cast<HBRUSH>(RegisterObject(std::make_unique<BrushObject>(colour & 0xFFFFFF)));
}

HPEN CreatePen(int style, int width, COLORREF colour) {
  // A width of 0 or a negative width becomes 1.
  return static_cast<HPEN>(RegisterObject(std::make_unique<PenObject>(style, std::max(width, 1), colour & 0xFFFFFF)));
}

HFONT CreateFontIndirectW(const LOGFONTW* font) {
  if (!font) return nullptr;
  LOGFONTW f = *font;
  // Forces the face name to be terminated, even if the caller filled all LF_FACESIZE characters.
  f.lfFaceName[LF_FACESIZE - 1] = 0;
  return static_cast<HFONT>(RegisterObject(std::make_unique<FontObject>(f)));
}

// Any non-zero italic, underline or strike-out flag becomes 1. The face name is cut to LF_FACESIZE
// - 1 characters, and the zeroed struct keeps it terminated.
HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCWSTR faceName) {
  LOGFONTW f{};
  f.lfHeight = height;
  f.lfWidth = width;
  f.lfEscapement = escapement;
  f.lfOrientation = orientation;
  f.lfWeight = weight;
  f.lfItalic = static_cast<BYTE>(italic ? 1 : 0);
  f.lfUnderline = static_cast<BYTE>(underline ? 1 : 0);
  f.lfStrikeOut = static_cast<BYTE>(strikeOut ? 1 : 0);
  f.lfCharSet = static_cast<BYTE>(charSet);
  f.lfOutPrecision = static_cast<BYTE>(outPrecision);
  f.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  f.lfQuality = static_cast<BYTE>(quality);
  f.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  if (faceName) std::wcsncpy(f.lfFaceName, faceName, LF_FACESIZE - 1);
  return CreateFontIndirectW(&f);
}

// Swapped edges are put in order, so (10, 0, 0, 5) becomes (0, 0, 10, 5).
HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  return NewRegion(Region::FromRect(left, top, right, bottom));
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) {
  return NewRegion(Region::RoundRect(left, top, right, bottom, ellipseWidth, ellipseHeight));
}

// RGN_COPY ignores `b`. The result is built before it is assigned, so `dst` may be the same handle
// as `a` or `b`. An unknown mode returns RGN_ERROR and leaves `dst` unchanged.
int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode) {
  RegionObject* d = LookupRegion(dst);
  RegionObject* ra = LookupRegion(a);
  if (!d || !ra) return RGN_ERROR;
  if (mode == RGN_COPY) {
    d->region = ra->region;
    return d->region.Complexity();
  }
  RegionObject* rb = LookupRegion(b);
  if (!rb) return RGN_ERROR;
  Region::Op op;
  switch (mode) {
    case RGN_AND: op = Region::Op::And; break;
    case RGN_OR: op = Region::Op::Or; break;
    case RGN_XOR: op = Region::Op::Xor; break;
    case RGN_DIFF: op = Region::Op::Diff; break;
    default: return RGN_ERROR;
  }
  d->region = Region::Combine(ra->region, rb->region, op);
  return d->region.Complexity();
}

BOOL PtInRegion(HRGN region, int x, int y) {
  RegionObject* r = LookupRegion(region);
  return r && r->region.Contains(x, y) ? TRUE : FALSE;
}

int GetRgnBox(HRGN region, RECT* box) {
  RegionObject* r = LookupRegion(region);
  if (!r || !box) return RGN_ERROR;
  *box = r->region.Bounds();
  return r->region.Complexity();
}

// Moves the region in place. Any DC that took a copy through SelectClipRgn keeps its old position.
int OffsetRgn(HRGN region, int dx, int dy) {
  RegionObject* r = LookupRegion(region);
  if (!r) return RGN_ERROR;
  r->region.Offset(dx, dy);
  return r->region.Complexity();
}

BOOL EqualRgn(HRGN a, HRGN b) {
  RegionObject* ra = LookupRegion(a);
  RegionObject* rb = LookupRegion(b);
  return ra && rb && ra->region == rb->region ? TRUE : FALSE;
}
