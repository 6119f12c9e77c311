// Window classes: registration per module, platform classes (registered with a null instance
// and seen from every module) and the look-up that superclassing relies on.
#include <cwctype>

#include "platform/core/edit_control_internal.h"
#include "platform/core/window_api.h"
#include "platform/core/window_core.h"

namespace platform {

// Keeps the registry of window classes in the core's class list, guarded by the core lock.
// Registration adds a record with the next atom, and unregistration removes a record only when no
// window of it is alive. The queries read a record found by name or atom. FindClassLocked is the
// shared look-up: it makes sure the platform classes are present, then searches the caller's
// module, then global classes of other modules, then platform classes (null instance), and finally
// the tooltip class. Names are compared case-insensitively, one character at a time through
// towlower, so "Button" and "BUTTON" name the same class.
bool NameEqualsNoCase(LPCWSTR a, LPCWSTR b) {
  // Two nulls compare equal; a null against a string never does.
  if (!a || !b) return a == b;
  for (; *a && *b; ++a, ++b) {
    if (std::towlower(static_cast<wint_t>(*a)) != std::towlower(static_cast<wint_t>(*b))) return false;
  }
  // Equal only if both strings ended together: "ab" against "abc" stops with *a at 0 and *b at
  // 'c', so the result is false.
  return *a == *b;
}

ClassRecord* FindClassLocked(LPCWSTR name, HINSTANCE instance) {
  WindowCore& core = Core();
  auto matches = [&](const ClassRecord& c) {
    // An integer-resource name is an atom, so it is matched by atom value, never by text.
    if (IS_INTRESOURCE(name)) return c.atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name));
    return NameEqualsNoCase(c.name.c_str(), name);
  };
  if (!name) return nullptr;
  // Platform classes are added to the list before any search, so even a first lookup can find
  // them.
  AddPlatformClassesLocked(core);
  // The module's own classes first, then global ones, then the platform's.
  if (instance) {
    for (auto& c : core.classes) {
      if (c->instance == instance && matches(*c)) return c.get();
    }
  }
  for (auto& c : core.classes) {
    // A class of another module is visible here only if it was registered with CS_GLOBALCLASS.
    if (c->instance && (c->style & CS_GLOBALCLASS) && matches(*c)) return c.get();
  }
  for (auto& c : core.classes) {
    if (!c->instance && matches(*c)) return c.get();
  }
  return TooltipClassLocked(name);
}

}  // namespace platform

using namespace platform;

ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
  // Only string names can be registered, because atoms are assigned here rather than by the
  // caller.
  if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WindowCore& core = Core();
  std::lock_guard<std::mutex> guard(core.lock);
  // The duplicate check is per module: the same name may exist under another instance, and
  // FindClassLocked then prefers the caller's own class.
  for (auto& c : core.classes) {
    if (c->instance == wc->hInstance && NameEqualsNoCase(c->name.c_str(), wc->lpszClassName)) {
      SetLastError(ERROR_CLASS_ALREADY_EXISTS);
      return 0;
    }
  }
  auto record = std::make_unique<ClassRecord>();
  record->name = wc->lpszClassName;
  record->style = wc->style;
  record->proc = wc->lpfnWndProc;
  // Negative extra-byte counts are stored as zero.
  record->clsExtra = wc->cbClsExtra < 0 ? 0 : wc->cbClsExtra;
  record->wndExtra = wc->cbWndExtra < 0 ? 0 : wc->cbWndExtra;
  record->instance = wc->hInstance;
  record->icon = wc->hIcon;
  record->iconSmall = wc->hIconSm;
  record->cursor = wc->hCursor;
  record->background = wc->hbrBackground;
  record->menuName = wc->lpszMenuName;
  // Each registration takes the next atom from nextAtom, which starts at 0xC000; unregistering
  // does not give the atom back.
  record->atom = core.nextAtom++;
  // Read before the move, because record is empty afterwards.
  const ATOM atom = record->atom;
  core.classes.push_back(std::move(record));
  return atom;
}

ATOM RegisterClassW(const WNDCLASSW* wc) {
  if (!wc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Converted to the extended form with hIconSm left null.
  WNDCLASSEXW ex{};
  ex.cbSize = sizeof ex;
  ex.style = wc->style;
  ex.lpfnWndProc = wc->lpfnWndProc;
  ex.cbClsExtra = wc->cbClsExtra;
  ex.cbWndExtra = wc->cbWndExtra;
  ex.hInstance = wc->hInstance;
  ex.hIcon = wc->hIcon;
  ex.hCursor = wc->hCursor;
  ex.hbrBackground = wc->hbrBackground;
  ex.lpszMenuName = wc->lpszMenuName;
  ex.lpszClassName = wc->lpszClassName;
  return RegisterClassExW(&ex);
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance) {
  WindowCore& core = Core();
  std::lock_guard<std::mutex> guard(core.lock);
  for (auto it = core.classes.begin(); it != core.classes.end(); ++it) {
    ClassRecord& c = **it;
    const bool nameMatches = IS_INTRESOURCE(className)
                                 ? c.atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(className))
                                 : NameEqualsNoCase(c.name.c_str(), className);
    // Unlike the lookup, unregistration needs the exact instance, so a platform class is removed
    // only when a null instance is passed.
    if (!nameMatches || c.instance != instance) continue;
    // Live windows keep a raw pointer to this record (WindowRecord::cls), so a class in use is
    // never erased.
    if (c.windows > 0) {
      SetLastError(ERROR_CLASS_HAS_WINDOWS);
      return FALSE;
    }
    core.classes.erase(it);
    return TRUE;
  }
  SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
  return FALSE;
}

BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR className, WNDCLASSEXW* out) {
  WindowCore& core = Core();
  std::lock_guard<std::mutex> guard(core.lock);
  ClassRecord* c = FindClassLocked(className, instance);
  if (!c || !out) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  out->style = c->style;
  out->lpfnWndProc = c->proc;
  out->cbClsExtra = c->clsExtra;
  out->cbWndExtra = c->wndExtra;
  // Platform classes report the caller's instance in place of their null one.
  out->hInstance = c->instance ? c->instance : instance;
  out->hIcon = c->icon;
  out->hCursor = c->cursor;
  out->hbrBackground = c->background;
  out->lpszMenuName = c->menuName;
  // The caller's pointer is returned as is, which may be an integer atom.
  out->lpszClassName = className;
  out->hIconSm = c->iconSmall;
  return c->atom;
}

int GetClassNameW(HWND hwnd, LPWSTR buffer, int capacity) {
  if (!buffer || capacity <= 0) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  LockedWindow w(hwnd);
  if (!w) return 0;
  const std::wstring& name = w->cls->name;
  // Leaves room for the terminator: a 10-character name with capacity 4 copies 3 characters and
  // returns 3.
  int n = std::min<int>(static_cast<int>(name.size()), capacity - 1);
  name.copy(buffer, static_cast<size_t>(n));
  buffer[n] = 0;
  return n;
}

ULONG_PTR GetClassLongPtrW(HWND hwnd, int index) {
  LockedWindow w(hwnd);
  if (!w) return 0;
  switch (index) {
    case GCLP_HCURSOR:
      return reinterpret_cast<ULONG_PTR>(w->cls->cursor);
    case GCLP_HICON:
      return reinterpret_cast<ULONG_PTR>(w->cls->icon);
    case GCL_STYLE:
      return w->cls->style;
    default:
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
  }
}
