// The handle table behind HDC, HGDIOBJ and HICON values.
//
// A handle is not an address: its low 32 bits are a slot index (offset by kIndexBase) and its
// high 32 bits the slot's generation when the handle was made. Deleting the object frees the
// slot and bumps its generation, so a stale handle stays refused after the slot is reused.
#include <limits>

#include "platform/gdi/gdi_state.h"
#include "platform/gdi/device_context.h"

namespace platform {

namespace {

static_assert(sizeof(void*) == 8, "handles carry a 32-bit generation next to the slot index");

enum HandleKind : std::uint8_t { kFree = 0, kDc = 1, kObject = 2, kIcon = 3 };

// Keeps every handle value far from the small integers that travel where handles do (system
// colour brushes, stock cursor identifiers, region complexities).
constexpr std::uint32_t kIndexBase = 0x10000;
constexpr std::uint32_t kMaxSlots = std::numeric_limits<std::uint32_t>::max() - kIndexBase;

GdiState& Gdi() { return GdiProcessState(); }

void* Encode(std::uint32_t index, std::uint32_t generation) {
  const std::uintptr_t value = (static_cast<std::uintptr_t>(generation) << 32) | (index + kIndexBase);
  return reinterpret_cast<void*>(value);
}

// The slot a handle names, or null when the handle is not live (caller holds the lock).
GdiHandleSlot* SlotOf(GdiState& gdi, const void* handle, HandleKind kind) {
  const auto value = reinterpret_cast<std::uintptr_t>(handle);
  const auto generation = static_cast<std::uint32_t>(value >> 32);
  const auto low = static_cast<std::uint32_t>(value);
  if (generation == 0 || low < kIndexBase) return nullptr;
  const std::uint32_t index = low - kIndexBase;
  if (index >= gdi.handles.size()) return nullptr;
  GdiHandleSlot& slot = gdi.handles[index];
  if (slot.kind != kind || slot.generation != generation || !slot.object) return nullptr;
  return &slot;
}

void* Add(HandleKind kind, void* object) {
  GdiState& gdi = Gdi();
  std::lock_guard<std::mutex> lock(gdi.handleLock);
  std::uint32_t index;
  if (!gdi.freeHandles.empty()) {
    index = gdi.freeHandles.back();
    gdi.freeHandles.pop_back();
  } else {
    if (gdi.handles.size() >= kMaxSlots) return nullptr;
    index = static_cast<std::uint32_t>(gdi.handles.size());
    gdi.handles.emplace_back();
  }
  GdiHandleSlot& slot = gdi.handles[index];
  slot.object = object;
  slot.kind = kind;
  return Encode(index, slot.generation);
}

void* Find(HandleKind kind, const void* handle) {
  if (!handle) return nullptr;
  GdiState& gdi = Gdi();
  std::lock_guard<std::mutex> lock(gdi.handleLock);
  GdiHandleSlot* slot = SlotOf(gdi, handle, kind);
  return slot ? slot->object : nullptr;
}

// Frees the slot of `handle` if it still names `object`; false when someone else freed it.
bool Remove(HandleKind kind, const void* handle, const void* object) {
  GdiState& gdi = Gdi();
  std::lock_guard<std::mutex> lock(gdi.handleLock);
  GdiHandleSlot* slot = SlotOf(gdi, handle, kind);
  if (!slot || slot->object != object) return false;
  slot->object = nullptr;
  slot->kind = kFree;
  // A slot whose generation would wrap to 0 is retired rather than let an old handle match again.
  if (++slot->generation != 0) gdi.freeHandles.push_back(static_cast<std::uint32_t>(slot - gdi.handles.data()));
  return true;
}

}  // namespace

DeviceContext* LookupDC(HDC dc) { return static_cast<DeviceContext*>(Find(kDc, dc)); }

GdiObject* LookupObject(HGDIOBJ object) { return static_cast<GdiObject*>(Find(kObject, object)); }

IconObject* LookupIcon(HICON icon) { return static_cast<IconObject*>(Find(kIcon, icon)); }

HDC AddDCHandle(DeviceContext* dc) {
  dc->handle = static_cast<HDC>(Add(kDc, dc));
  return dc->handle;
}

bool RemoveDCHandle(DeviceContext* dc) { return Remove(kDc, dc->handle, dc); }

HGDIOBJ AddObjectHandle(GdiObject* object) {
  object->handle = Add(kObject, object);
  return object->handle;
}

HGDIOBJ RegisterObject(std::unique_ptr<GdiObject> object) {
  GdiObject* raw = object.release();
  if (!AddObjectHandle(raw)) {
    delete raw;
    return nullptr;
  }
  return raw->handle;
}

bool UnregisterObject(GdiObject* object) { return Remove(kObject, object->handle, object); }

HICON RegisterIcon(std::unique_ptr<IconObject> icon) {
  IconObject* raw = icon.release();
  raw->handle = static_cast<HICON>(Add(kIcon, raw));
  if (!raw->handle) {
    delete raw;
    return nullptr;
  }
  return raw->handle;
}

bool UnregisterIcon(IconObject* icon) {
  if (!Remove(kIcon, icon->handle, icon)) return false;
  delete icon;
  return true;
}

std::vector<DeviceContext*> LiveDCs() {
  GdiState& gdi = Gdi();
  std::lock_guard<std::mutex> lock(gdi.handleLock);
  std::vector<DeviceContext*> out;
  for (const GdiHandleSlot& slot : gdi.handles)
    if (slot.kind == kDc && slot.object) out.push_back(static_cast<DeviceContext*>(slot.object));
  return out;
}

}  // namespace platform
