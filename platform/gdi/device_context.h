// Device contexts and the GDI objects behind the handles: where drawing goes and the drawing
// state that goes with it. Internal to the drawing layer (and the bridge in surface_dc.h).
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/base/win_types.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/gdi_types.h"
#include "platform/gdi/region.h"

namespace platform {

struct DeviceContext;

struct GdiObject {
  explicit GdiObject(DWORD objectType) : type(objectType) {}
  virtual ~GdiObject() = default;
  DWORD type;  // OBJ_BITMAP, OBJ_BRUSH, OBJ_PEN, OBJ_FONT, OBJ_REGION
  bool stock = false;  // stock objects are never deleted
  HGDIOBJ handle = nullptr;  // the handle naming it (gdi_handles.cpp)
};

struct BitmapObject : GdiObject {
  BitmapObject(int width, int height, Bitmap::RowOrder order, bool isDibSection)
      : GdiObject(OBJ_BITMAP), pixels(std::make_unique<Bitmap>(width, height, order)), dibSection(isDibSection) {}
  std::unique_ptr<Bitmap> pixels;
  bool dibSection;
  DeviceContext* selectedInto = nullptr;  // a bitmap is selected into at most one DC
};

struct BrushObject : GdiObject {
  explicit BrushObject(COLORREF c, bool isNull = false) : GdiObject(OBJ_BRUSH), colour(c), null(isNull) {}
  COLORREF colour;
  bool null;
};

struct PenObject : GdiObject {
  PenObject(int s, int w, COLORREF c) : GdiObject(OBJ_PEN), style(s), width(w), colour(c) {}
  int style;
  int width;
  COLORREF colour;
};

struct FontObject : GdiObject {
  explicit FontObject(const LOGFONTW& f) : GdiObject(OBJ_FONT), logfont(f) {}
  LOGFONTW logfont;
};

struct RegionObject : GdiObject {
  explicit RegionObject(Region r) : GdiObject(OBJ_REGION), region(std::move(r)) {}
  Region region;
};

struct IconObject {
  IconObject(int width, int height) : pixels(width, height) {}
  Bitmap pixels;
  bool isIcon = true;
  DWORD hotX = 0;
  DWORD hotY = 0;
  HICON handle = nullptr;
};

// The state SaveDC keeps and RestoreDC brings back.
struct DcDrawingState {
  BitmapObject* bitmap = nullptr;  // selected bitmap (memory DCs)
  FontObject* font = nullptr;
  BrushObject* brush = nullptr;
  PenObject* pen = nullptr;
  int bkMode = OPAQUE;
  COLORREF bkColour = RGB(255, 255, 255);
  COLORREF textColour = RGB(0, 0, 0);
  POINT viewportOrigin{0, 0};
  std::optional<Region> clip;  // device coordinates; none: the whole bitmap
};

struct DeviceContext {
  HDC handle = nullptr;
  Bitmap* target = nullptr;  // surface DCs: the pixels drawing lands in
  // Surface DCs on shared pixels (a window's backing bitmap) keep them alive until the DC goes,
  // even when the window replaces its bitmap meanwhile; `target` then points into this.
  std::shared_ptr<Bitmap> targetOwner;
  bool memoryDc = false;  // CreateCompatibleDC: draws into the selected bitmap
  DcDrawingState state;
  std::vector<DcDrawingState> saved;  // SaveDC stack

  // Where drawing lands now: the selected bitmap or the surface target.
  Bitmap* Surface() const { return memoryDc ? (state.bitmap ? state.bitmap->pixels.get() : nullptr) : target; }
};

// Handles are slots of a table with a generation (gdi_handles.cpp), not addresses: a handle of a
// deleted object stays refused after its slot is reused. Every object knows its own handle.
inline HDC ToHDC(DeviceContext* dc) { return dc ? dc->handle : nullptr; }
inline HGDIOBJ ToHandle(GdiObject* object) { return object ? object->handle : nullptr; }

// Checked conversions: null unless the handle is a live object of that kind.
DeviceContext* LookupDC(HDC dc);
GdiObject* LookupObject(HGDIOBJ object);
BitmapObject* LookupBitmap(HGDIOBJ object);
BrushObject* LookupBrush(HGDIOBJ object);
FontObject* LookupFont(HGDIOBJ object);
RegionObject* LookupRegion(HGDIOBJ object);
IconObject* LookupIcon(HICON icon);

// Registration of new handles (the table lives in GdiState). Null when the table is full.
HDC RegisterDC(std::unique_ptr<DeviceContext> dc);
void UnregisterDC(DeviceContext* dc);  // deletes it
HGDIOBJ RegisterObject(std::unique_ptr<GdiObject> object);
// Frees the object's handle (the caller deletes the object); false when it was already freed.
bool UnregisterObject(GdiObject* object);
HICON RegisterIcon(std::unique_ptr<IconObject> icon);
bool UnregisterIcon(IconObject* icon);  // frees the handle and deletes the icon

// The bare table entries (the Register functions add ownership and the DC's drawing state).
HGDIOBJ AddObjectHandle(GdiObject* object);  // sets object->handle; null when the table is full
HDC AddDCHandle(DeviceContext* dc);
bool RemoveDCHandle(DeviceContext* dc);
// Every live device context.
std::vector<DeviceContext*> LiveDCs();

// The LOGFONTW of the stock GUI font (DEFAULT_GUI_FONT): "Arial"... see gdi_objects.cpp.
const LOGFONTW& DefaultGuiLogFont();

}  // namespace platform
