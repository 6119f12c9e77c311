// Drag and drop in the shape of OLE's: data objects holding one medium per
// format, drop targets registered per top-level window, and a modal drag run by
// DoDragDrop. Global memory blocks (HGLOBAL) carry packed bitmaps and file
// lists. Windows' names are global, as the windowing functions of
// platform/core/window_api.h; what is our own is in platform::.
//
// Inside the process every backend works the same way: DoDragDrop follows the
// pointer through the core's mouse messages and calls the drop target
// registered for the window under it. A backend that talks to other programs
// (x11: XDND) adds its own drop targets and data objects behind the same
// interfaces (platform::DragDropBackend below).
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/win_types.h"

// ---- clipboard formats, media, aspects, effects, answers ----
using CLIPFORMAT = WORD;
constexpr CLIPFORMAT CF_BITMAP = 2;
constexpr CLIPFORMAT CF_DIB = 8;
constexpr CLIPFORMAT CF_ENHMETAFILE = 14;
constexpr CLIPFORMAT CF_HDROP = 15;

constexpr DWORD TYMED_NULL = 0;
constexpr DWORD TYMED_HGLOBAL = 1;
constexpr DWORD TYMED_FILE = 2;
constexpr DWORD TYMED_ISTREAM = 4;
constexpr DWORD TYMED_ISTORAGE = 8;
constexpr DWORD TYMED_GDI = 16;
constexpr DWORD TYMED_MFPICT = 32;
constexpr DWORD TYMED_ENHMF = 64;

constexpr DWORD DVASPECT_CONTENT = 1;

constexpr DWORD DROPEFFECT_NONE = 0;
constexpr DWORD DROPEFFECT_COPY = 1;
constexpr DWORD DROPEFFECT_MOVE = 2;
constexpr DWORD DROPEFFECT_LINK = 4;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT DV_E_FORMATETC = static_cast<HRESULT>(0x80040064u);
constexpr HRESULT DV_E_TYMED = static_cast<HRESULT>(0x80040069u);
constexpr HRESULT DV_E_CLIPFORMAT = static_cast<HRESULT>(0x8004006Au);
constexpr HRESULT DV_E_DVASPECT = static_cast<HRESULT>(0x8004006Bu);
constexpr HRESULT OLE_E_ADVISENOTSUPPORTED = static_cast<HRESULT>(0x80040003u);
constexpr HRESULT DRAGDROP_S_DROP = 0x00040100;
constexpr HRESULT DRAGDROP_S_CANCEL = 0x00040101;
constexpr HRESULT DRAGDROP_S_USEDEFAULTCURSORS = 0x00040102;
constexpr HRESULT DRAGDROP_E_NOTREGISTERED = static_cast<HRESULT>(0x80040100u);
constexpr HRESULT DRAGDROP_E_ALREADYREGISTERED = static_cast<HRESULT>(0x80040101u);
constexpr HRESULT DRAGDROP_E_INVALIDHWND = static_cast<HRESULT>(0x80040102u);

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// ---- global memory (GlobalAlloc and friends) ----
using HGLOBAL = void*;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
// A block of `bytes` (zero-filled); null when it cannot be had.
HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes);
// The block's bytes; null for a null or freed handle. Locks are counted but
// never move the block.
void* GlobalLock(HGLOBAL memory);
BOOL GlobalUnlock(HGLOBAL memory);
std::size_t GlobalSize(HGLOBAL memory);
// Null on success, the handle itself when it is not a live block.
HGLOBAL GlobalFree(HGLOBAL memory);

// ---- the interfaces ----
struct IUnknown {
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  virtual ~IUnknown() = default;
};

struct DVTARGETDEVICE;
struct FORMATETC {
  CLIPFORMAT cfFormat = 0;
  DVTARGETDEVICE* ptd = nullptr;
  DWORD dwAspect = DVASPECT_CONTENT;
  LONG lindex = -1;
  DWORD tymed = TYMED_NULL;
};

using HENHMETAFILE = void*;
struct STGMEDIUM {
  DWORD tymed = TYMED_NULL;
  union {
    HBITMAP hBitmap;
    HENHMETAFILE hEnhMetaFile;
    HGLOBAL hGlobal;
    wchar_t* lpszFileName;
    IUnknown* pstm;  // a stream or storage (shared by reference)
  };
  IUnknown* pUnkForRelease = nullptr;
  STGMEDIUM() : hGlobal(nullptr) {}
};

struct IEnumFORMATETC : IUnknown {
  virtual HRESULT Next(ULONG count, FORMATETC* formats, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumFORMATETC** copy) = 0;
};

constexpr DWORD DATADIR_GET = 1;
struct IAdviseSink;
struct IEnumSTATDATA;

struct IDataObject : IUnknown {
  virtual HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) = 0;
  virtual HRESULT GetDataHere(FORMATETC* format, STGMEDIUM* medium) = 0;
  virtual HRESULT QueryGetData(FORMATETC* format) = 0;
  virtual HRESULT GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) = 0;
  virtual HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) = 0;
  virtual HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) = 0;
  virtual HRESULT DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) = 0;
  virtual HRESULT DUnadvise(DWORD connection) = 0;
  virtual HRESULT EnumDAdvise(IEnumSTATDATA** advise) = 0;
};

struct POINTL {
  LONG x;
  LONG y;
};

struct IDropTarget : IUnknown {
  virtual HRESULT DragEnter(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) = 0;
  virtual HRESULT DragOver(DWORD keys, POINTL point, DWORD* effect) = 0;
  virtual HRESULT DragLeave() = 0;
  virtual HRESULT Drop(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) = 0;
};

struct IDropSource : IUnknown {
  virtual HRESULT QueryContinueDrag(BOOL escapePressed, DWORD keys) = 0;
  virtual HRESULT GiveFeedback(DWORD effect) = 0;
};

// ---- registration and the drag ----
// Registers `target` for the top-level window `hwnd` (one AddRef, undone by
// RevokeDragDrop or the window's destruction). DRAGDROP_E_INVALIDHWND for a
// dead or child window, DRAGDROP_E_ALREADYREGISTERED for a second registration.
HRESULT RegisterDragDrop(HWND hwnd, IDropTarget* target);
HRESULT RevokeDragDrop(HWND hwnd);

// Runs the drag until the source answers drop or cancel: follows the pointer
// (the calling thread's mouse messages, with the mouse captured by the window
// that has the focus or is active), tells the targets under it, lets them
// choose among `allowed` effects. *effect gets the effect of the drop
// (DROPEFFECT_NONE when cancelled or refused). DRAGDROP_S_DROP or
// DRAGDROP_S_CANCEL; E_INVALIDARG without data, source or effect.
HRESULT DoDragDrop(IDataObject* data, IDropSource* source, DWORD allowed, DWORD* effect);

// Frees what the medium holds (global memory, bitmap) or releases its release
// object.
void ReleaseStgMedium(STGMEDIUM* medium);
// A copy of global memory, a GDI bitmap or a metafile handle; null for other
// media or failure.
HANDLE OleDuplicateData(HANDLE source, CLIPFORMAT format, UINT flags);

// ---- packed data of the formats ----
// The file list of a CF_HDROP block (DROPFILES followed by the names, each
// ending in 0, the list in a second 0).
struct DROPFILES {
  DWORD pFiles;  // offset of the first name from the start of the block
  POINT pt;      // where the files were dropped (client coordinates)
  BOOL fNC;
  BOOL fWide;  // names are wchar_t (always on this platform)
};
using HDROP = HGLOBAL;
// Index 0xFFFFFFFF: the number of files. Otherwise copies name `index` into
// `buffer` (at most `size` characters with the 0) and returns its length; with
// a null buffer only the length.
UINT DragQueryFileW(HDROP drop, UINT index, wchar_t* buffer, UINT size);

namespace platform {

// The drop target registered for `hwnd`'s top-level window, with a reference
// for the caller; null when there is none.
IDropTarget* GetRegisteredDropTarget(HWND hwnd);

// The drag image: a copy of `image` shown under the pointer with `hotSpot` (in
// the image) at the pointer, for the next DoDragDrop of this thread. Pixels of
// `colourKey` (COLORREF) are left out.
void SetDragImage(HBITMAP image, POINT hotSpot, COLORREF colourKey);

// A CF_HDROP block for `files` dropped at `point`; null when it cannot be made.
HDROP CreateDropFiles(const std::vector<std::wstring>& files, POINT point);

// Posted to a window by a backend that has work of another program's drag for it; the default
// window procedure runs that work on the window's thread, outside every platform lock.
constexpr UINT WM_PLATFORM_DRAGDROP = 0x03F0;

// What a backend adds for drags that leave the process and drops from other
// programs.
class DragDropBackend {
 public:
  virtual ~DragDropBackend() = default;
  // A window took or gave up its drop target (the backend announces the window
  // to others).
  virtual void TargetRegistered(HWND hwnd, bool registered) = 0;
  // A drag of `data` begins (with the drag image, when there is one); the
  // backend may offer it.
  virtual void DragStarted(IDataObject* data, const struct DragImage* image) = 0;
  // The pointer is at `screenPoint`, outside every window of this process.
  // Returns the effect the foreign window under it accepts among `allowed`
  // (DROPEFFECT_NONE when none).
  virtual DWORD DragOverForeign(POINT screenPoint, DWORD keys, DWORD allowed) = 0;
  // The pointer came back into the process (or the drag ends elsewhere): leave
  // the foreign window.
  virtual void DragLeftForeign() = 0;
  // Drop on the foreign window under the pointer; the effect it performed.
  virtual DWORD DropForeign(POINT screenPoint) = 0;
  // The drag has ended (after a drop or a cancel); the data object is released
  // after this.
  virtual void DragEnded() = 0;
  // The drag image follows the pointer.
  virtual void MoveDragImage(POINT screenPoint) = 0;
  // Runs the work WM_PLATFORM_DRAGDROP announced for `hwnd`. Called WITHOUT the backend's lock,
  // on the window's thread: the drop targets it calls may do anything a window procedure does.
  virtual void RunPending(HWND hwnd) = 0;
};

// The default window procedure's handling of WM_PLATFORM_DRAGDROP.
void RunPendingDragDrop(HWND hwnd);
// The lock that serialises backend calls, for a backend's work that runs outside a call.
std::recursive_mutex& BackendCallLock();

// The drag image of the running drag: premultiplied pixels and the hot spot.
struct DragImage {
  HBITMAP bitmap = nullptr;
  POINT hotSpot{};
};

// Installed by a backend that can talk to other programs; null removes it.
void InstallDragDropBackend(DragDropBackend* backend);
// Removes `backend` if it is the one installed (a backend being replaced leaves its successor).
void RemoveDragDropBackend(DragDropBackend* backend);

class Bitmap;
// A CF_DIB block of `pixels` (as CreatePackedDib); null when it cannot be made.
HGLOBAL CreatePackedDibFromPixels(const Bitmap& pixels);

// ---- packed device-independent bitmaps (CF_DIB) ----
// A 32-bit bitmap from a packed DIB (header, colour table, bits): core
// (12-byte) and info headers, 1, 4, 8, 16, 24 and 32 bits per pixel, BI_RGB and
// BI_BITFIELDS. Every size and offset is checked against `size`; null for
// anything malformed, compressed or larger than kMaxDibPixels.
constexpr long long kMaxDibPixels = 64ll * 1024 * 1024 / 4;
HBITMAP CreateBitmapFromPackedDib(const void* dib, std::size_t size);
// A CF_DIB block of `bitmap`: 32 bits per pixel, bottom-up, BI_RGB, straight
// (not premultiplied) alpha; null for a bad handle.
HGLOBAL CreatePackedDib(HBITMAP bitmap);

}  // namespace platform
