// Registration of drop targets and the modal drag (DoDragDrop) over the core's
// mouse messages.
#include "platform/core/drag_drop.h"

#include <cstring>

#include "platform/core/core_state.h"
#include "platform/core/window_api.h"
#include "platform/core/window_core.h"
#include "platform/gdi/gdi.h"

namespace {

platform::DragDropState& DndState() { return platform::CoreProcessState().dragDrop; }

HWND TopLevel(HWND hwnd) {
  HWND root = GetAncestor(hwnd, GA_ROOT);
  return root != nullptr ? root : hwnd;
}

// The backend's side for other programs, if there is one, for one call: serialised with every
// other backend call.
class BackendCall {
 public:
  // The recursive backendLock is taken first and held for the object's whole life; the drag-drop
  // lock is held only while the installed pointer is read.
  BackendCall() : guard_(platform::Core().backendLock) {
    std::lock_guard<std::mutex> guard(DndState().lock);
    backend_ = DndState().backend;
  }
  platform::DragDropBackend* operator->() const { return backend_; }
  explicit operator bool() const { return backend_ != nullptr; }

 private:
  std::lock_guard<std::recursive_mutex> guard_;
  platform::DragDropBackend* backend_;
};

}  // namespace

HRESULT RegisterDragDrop(HWND hwnd, IDropTarget* target) {
  // A null target is rejected before the window is checked; the table's reference is taken under
  // the lock, and the backend is told only after that lock is released.
  if (target == nullptr) return E_INVALIDARG;
  if (!IsWindow(hwnd) || TopLevel(hwnd) != hwnd) return DRAGDROP_E_INVALIDHWND;
  {
    std::lock_guard<std::mutex> guard(DndState().lock);
    auto& targets = DndState().targets;
    // A handle of a window that is gone may be in the table still: its entry is
    // stale.
    auto it = targets.find(hwnd);
    if (it != targets.end()) return DRAGDROP_E_ALREADYREGISTERED;
    target->AddRef();
    targets[hwnd] = target;
  }
  if (BackendCall backend; backend) backend->TargetRegistered(hwnd, true);
  return S_OK;
}

HRESULT RevokeDragDrop(HWND hwnd) {
  IDropTarget* target = nullptr;
  {
    std::lock_guard<std::mutex> guard(DndState().lock);
    auto it = DndState().targets.find(hwnd);
    if (it == DndState().targets.end()) return DRAGDROP_E_NOTREGISTERED;
    target = it->second;
    DndState().targets.erase(it);
  }
  // The entry is dropped under the lock; the backend hears of it only while the window still
  // exists, and the table's reference is released last, outside every lock.
  if (BackendCall backend; backend) {
    if (IsWindow(hwnd)) backend->TargetRegistered(hwnd, false);
  }
  target->Release();
  return S_OK;
}

IDropTarget* platform::GetRegisteredDropTarget(HWND hwnd) {
  if (hwnd == nullptr || !IsWindow(hwnd)) return nullptr;
  HWND root = TopLevel(hwnd);
  std::lock_guard<std::mutex> guard(DndState().lock);
  auto it = DndState().targets.find(root);
  if (it == DndState().targets.end()) return nullptr;
  // The caller's reference is added while the lock is held, so RevokeDragDrop cannot release the
  // target in between.
  it->second->AddRef();
  return it->second;
}

void platform::SetDragImage(HBITMAP image, POINT hotSpot, COLORREF colourKey) {
  HBITMAP copy = image != nullptr ? static_cast<HBITMAP>(OleDuplicateData(image, CF_BITMAP, 0)) : nullptr;
  if (platform::Bitmap* pixels = platform::GetBitmapPixels(copy)) {
    // The key colour is left out: those pixels become transparent.
    pixels->Flush();
    // COLORREF keeps red in the low byte; the key is rebuilt with red in bits 16 to 23 and full
    // alpha, so 0x000000FF gives 0xFFFF0000, and only opaque pixels of exactly that colour are
    // cleared.
    const std::uint32_t key =
        0xFF000000u | ((colourKey & 0xFF) << 16) | (colourKey & 0xFF00) | ((colourKey >> 16) & 0xFF);
    for (int y = 0; y < pixels->height(); ++y) {
      std::uint32_t* row = pixels->row(y);
      for (int x = 0; x < pixels->width(); ++x) {
        if (row[x] == key) row[x] = 0;
      }
    }
    pixels->MarkDirty();
  }
  HBITMAP previous;
  {
    std::lock_guard<std::mutex> guard(DndState().lock);
    previous = DndState().dragImage;
    // A null or failed copy clears the stored image; only one image is kept, and the one it
    // replaces is deleted after the lock is released.
    DndState().dragImage = copy;
    DndState().dragImageHotSpot = hotSpot;
  }
  if (previous != nullptr) ::DeleteObject(previous);
}

namespace platform {

void InstallDragDropBackend(DragDropBackend* backend) {
  std::lock_guard<std::mutex> guard(DndState().lock);
  DndState().backend = backend;
}

void RemoveDragDropBackend(DragDropBackend* backend) {
  std::lock_guard<std::mutex> guard(DndState().lock);
  if (DndState().backend == backend) DndState().backend = nullptr;
}

void RunPendingDragDrop(HWND hwnd) {
  DragDropBackend* backend;
  {
    std::lock_guard<std::mutex> guard(DndState().lock);
    backend = DndState().backend;
  }
  // The pointer is read under the lock, but RunPending is called with neither that lock nor
  // backendLock held.
  if (backend != nullptr) backend->RunPending(hwnd);
}

std::recursive_mutex& BackendCallLock() { return Core().backendLock; }

}  // namespace platform

namespace {

// Where the pointer is and who is under it during one drag.
class DragLoop {
 public:
  DragLoop(IDataObject* data, IDropSource* source, DWORD allowed) : data_(data), source_(source), allowed_(allowed) {}

  // The pointer is at `point` with `keys`: the target under it is told, its
  // effect kept.
  void Track(POINT point, DWORD keys) {
    HWND under = WindowFromPoint(point);
    IDropTarget* target = under != nullptr ? platform::GetRegisteredDropTarget(under) : nullptr;
    HWND root = under != nullptr ? TopLevel(under) : nullptr;
    // When nothing is registered under the pointer, or its top-level window has changed, the old
    // target gets DragLeave before the new one gets DragEnter.
    if (target == nullptr || root != window_) {
      LeaveCurrent();
      if (target != nullptr) {
        window_ = root;
        target_ = target;
        target = nullptr;
        // Each call starts from the full allowed set so the target can narrow it; a failing call
        // counts as no effect.
        effect_ = allowed_;
        if (FAILED(target_->DragEnter(data_, keys, POINTL{point.x, point.y}, &effect_))) effect_ = DROPEFFECT_NONE;
      }
    } else {
      effect_ = allowed_;
      if (FAILED(target_->DragOver(keys, POINTL{point.x, point.y}, &effect_))) effect_ = DROPEFFECT_NONE;
    }
    if (target != nullptr) target->Release();
    {
      // Outside every window of ours another program's window may take it.
      BackendCall backend;
      const bool wasForeign = foreign_;
      // The drag is foreign only when a backend exists and no window at all is under the pointer;
      // a window of ours without a target gives no effect.
      foreign_ = backend && target_ == nullptr && under == nullptr;
      if (wasForeign && !foreign_ && backend) backend->DragLeftForeign();
      if (foreign_) {
        effect_ = backend->DragOverForeign(point, keys, allowed_);
      } else if (target_ == nullptr) {
        effect_ = DROPEFFECT_NONE;
      }
    }
    // The result always stays within allowed: with COPY|MOVE allowed and a target answering
    // COPY|LINK, only COPY is kept.
    effect_ &= allowed_;
    if (BackendCall backend; backend) backend->MoveDragImage(point);
    source_->GiveFeedback(effect_);
  }

  DWORD Drop(POINT point, DWORD keys) {
    DWORD effect = DROPEFFECT_NONE;
    if (target_ != nullptr) {
      // A drop is made only if the last Track found an effect; otherwise the target just gets
      // DragLeave.
      if (effect_ != DROPEFFECT_NONE) {
        effect = effect_;
        if (FAILED(target_->Drop(data_, keys, POINTL{point.x, point.y}, &effect))) effect = DROPEFFECT_NONE;
        effect &= allowed_;
      } else {
        target_->DragLeave();
      }
      target_->Release();
      target_ = nullptr;
      window_ = nullptr;
    } else if (foreign_) {
      foreign_ = false;
      BackendCall backend;
      if (backend) effect = effect_ != DROPEFFECT_NONE ? backend->DropForeign(point) & allowed_ : DROPEFFECT_NONE;
      if (backend && effect_ == DROPEFFECT_NONE) backend->DragLeftForeign();
    }
    return effect;
  }

  void Cancel() {
    LeaveCurrent();
    if (foreign_) {
      foreign_ = false;
      if (BackendCall backend; backend) backend->DragLeftForeign();
    }
  }

 private:
  void LeaveCurrent() {
    if (target_ == nullptr) return;
    target_->DragLeave();
    target_->Release();
    target_ = nullptr;
    window_ = nullptr;
  }

  IDataObject* data_;
  IDropSource* source_;
  DWORD allowed_;
  IDropTarget* target_ = nullptr;
  HWND window_ = nullptr;
  bool foreign_ = false;
  DWORD effect_ = DROPEFFECT_NONE;
};

DWORD ModifierKeys() {
  DWORD keys = 0;
  // A negative GetKeyState means the key is down; the buttons are added by the callers.
  if (GetKeyState(VK_CONTROL) < 0) keys |= MK_CONTROL;
  if (GetKeyState(VK_SHIFT) < 0) keys |= MK_SHIFT;
  return keys;
}

// WM_MOUSEWHEEL is left out, so the loop dispatches it like any other message instead of treating
// it as pointer input.
bool IsMouseMessage(UINT msg) { return msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST && msg != WM_MOUSEWHEEL; }

}  // namespace

HRESULT DoDragDrop(IDataObject* data, IDropSource* source, DWORD allowed, DWORD* effect) {
  if (data == nullptr || source == nullptr || effect == nullptr) return E_INVALIDARG;
  *effect = DROPEFFECT_NONE;
  // The mouse stays with this thread's window for the whole drag, wherever the
  // pointer goes.
  HWND owner = GetCapture();
  // The capture stays with its holder if there is one; otherwise it goes to the focus window, then
  // to the active window, and with none of them nothing is captured.
  if (owner == nullptr) owner = GetFocus();
  if (owner == nullptr) owner = GetActiveWindow();
  if (owner != nullptr) SetCapture(owner);

  platform::DragImage image;
  {
    std::lock_guard<std::mutex> guard(DndState().lock);
    // The image is taken out of the shared state, so it serves this drag only; it is deleted once
    // the drag ends.
    image.bitmap = DndState().dragImage;
    image.hotSpot = DndState().dragImageHotSpot;
    DndState().dragImage = nullptr;
  }
  if (BackendCall backend; backend) backend->DragStarted(data, image.bitmap ? &image : nullptr);

  DragLoop loop(data, source, allowed);
  HRESULT result = DRAGDROP_S_CANCEL;
  bool escape = false;
  {
    // The targets hear of the drag at once, where the pointer is now.
    POINT start{};
    GetCursorPos(&start);
    DWORD keys = ModifierKeys();
    if (GetKeyState(VK_LBUTTON) < 0) keys |= MK_LBUTTON;
    if (GetKeyState(VK_RBUTTON) < 0) keys |= MK_RBUTTON;
    loop.Track(start, keys);
  }
  for (;;) {
    MSG msg{};
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    // An error (-1) also ends the drag, but only WM_QUIT is posted again.
    if (got <= 0) {
      // WM_QUIT ends the drag; the loop outside must still see it.
      loop.Cancel();
      if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    DWORD keys = ModifierKeys();
    POINT point{};
    GetCursorPos(&point);
    if (IsMouseMessage(msg.message)) {
      keys = static_cast<DWORD>(msg.wParam) & (MK_LBUTTON | MK_RBUTTON | MK_SHIFT | MK_CONTROL);
      // Mouse coordinates are client coordinates of msg.hwnd and are made screen ones here; the
      // keys come from wParam, buttons included.
      point = POINT{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
      ClientToScreen(msg.hwnd, &point);
    } else if (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP) {
      if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) escape = true;
      if (GetKeyState(VK_LBUTTON) < 0) keys |= MK_LBUTTON;
      if (GetKeyState(VK_RBUTTON) < 0) keys |= MK_RBUTTON;
    } else {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      continue;
    }
    const HRESULT answer = source->QueryContinueDrag(escape ? TRUE : FALSE, keys);
    // On a drop the targets are first told of the final point, so Drop goes to whatever is under
    // it then.
    if (answer == DRAGDROP_S_DROP) {
      loop.Track(point, keys);
      *effect = loop.Drop(point, keys);
      result = DRAGDROP_S_DROP;
      break;
    }
    // Any answer other than S_OK or DRAGDROP_S_DROP cancels, errors included.
    if (answer != S_OK) {
      loop.Cancel();
      break;
    }
    // Only moves update the targets; button and key messages just ask the source.
    if (msg.message == WM_MOUSEMOVE) loop.Track(point, keys);
  }
  if (BackendCall backend; backend) backend->DragEnded();
  if (image.bitmap != nullptr) ::DeleteObject(image.bitmap);
  if (owner != nullptr && GetCapture() == owner) ReleaseCapture();
  return result;
}
