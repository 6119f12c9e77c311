// What the parts of the x11 backend's drag and drop share: the offered types, the action
// atoms, and the state of a drag over one of our windows and of a drag of ours.
#pragma once

#include <X11/Xatom.h>

#include <chrono>
#include <vector>

#include "platform/x11/x11_dnd.h"

namespace platform::x11 {

inline constexpr const char* kImageTypes[] = {"image/png", "image/jpeg", "image/bmp", "image/x-bmp", "image/x-MS-bmp"};
inline constexpr const char* kUriList = "text/uri-list";
inline constexpr std::size_t kMaxOfferedTypes = 256;

inline DWORD EffectOfAction(X11Dnd& dnd, ::Atom action) {
  if (action == dnd.AtomOf("XdndActionMove")) return DROPEFFECT_MOVE;
  if (action == dnd.AtomOf("XdndActionLink")) return DROPEFFECT_LINK;
  if (action == None) return DROPEFFECT_NONE;
  return DROPEFFECT_COPY;  // copy, private and anything unknown are offered as a copy
}

inline ::Atom ActionOfEffect(X11Dnd& dnd, DWORD effect) {
  if (effect & DROPEFFECT_COPY) return dnd.AtomOf("XdndActionCopy");
  if (effect & DROPEFFECT_MOVE) return dnd.AtomOf("XdndActionMove");
  if (effect & DROPEFFECT_LINK) return dnd.AtomOf("XdndActionLink");
  return None;
}

inline long Now() {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

struct X11Dnd::Incoming {
  Window source = None;
  Window window = None;  // ours
  HWND hwnd = nullptr;
  int version = 0;
  XOffer* data = nullptr;
  IDropTarget* target = nullptr;
  bool entered = false;
  DWORD effect = DROPEFFECT_NONE;
  POINT point{};
};

struct X11Dnd::Outgoing {
  IDataObject* data = nullptr;
  std::vector<::Atom> types;
  Window imageWindow = None;
  GC imageGc = nullptr;
  POINT hotSpot{};
  Window target = None;
  int version = 0;
  bool waitingStatus = false;
  bool pendingPosition = false;
  POINT pendingPoint{};
  DWORD pendingAllowed = 0, pendingKeys = 0;
  bool accepted = false;
  DWORD acceptedEffect = DROPEFFECT_NONE;
  bool finished = false;
  DWORD finishedEffect = DROPEFFECT_NONE;
};

}  // namespace platform::x11
