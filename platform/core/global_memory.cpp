// Global memory blocks, the media of data objects (duplicating and releasing
// them) and the CF_HDROP file list.
#include <cstring>
#include <new>

#include "platform/core/core_state.h"
#include "platform/core/drag_drop.h"
#include "platform/gdi/gdi.h"

namespace {

// A handle is the address of this record. `size` is the requested size, which may be 0, and
// `locks` counts GlobalLock calls not yet matched by GlobalUnlock.
struct GlobalBlock {
  std::size_t size = 0;
  int locks = 0;
  unsigned char* bytes = nullptr;
};

// Live blocks are registered in the process drag-drop state and guarded by its lock.
platform::DragDropState& DndState() { return platform::CoreProcessState().dragDrop; }

// Only registered handles are returned, so lock, unlock and size calls on unknown or freed handles
// fail instead of reading the memory.
GlobalBlock* LiveBlock(HGLOBAL memory) {
  if (memory == nullptr) return nullptr;
  std::lock_guard<std::mutex> guard(DndState().lock);
  return DndState().blocks.count(memory) != 0 ? static_cast<GlobalBlock*>(memory) : nullptr;
}

}  // namespace

// The flags are ignored: every block is fixed and zeroed.
HGLOBAL GlobalAlloc(UINT, std::size_t bytes) {
  auto* block = new (std::nothrow) GlobalBlock;
  if (block == nullptr) return nullptr;
  // Always zero-filled: a block handed to another program never carries old
  // heap bytes.
  block->bytes = new (std::nothrow) unsigned char[bytes == 0 ? 1 : bytes]();
  if (block->bytes == nullptr) {
    delete block;
    return nullptr;
  }
  block->size = bytes;
  std::lock_guard<std::mutex> guard(DndState().lock);
  DndState().blocks.insert(block);
  return block;
}

void* GlobalLock(HGLOBAL memory) {
  GlobalBlock* block = LiveBlock(memory);
  if (block == nullptr) return nullptr;
  ++block->locks;
  return block->bytes;
}

// TRUE while the block is still locked afterwards. For example, after two locks the first unlock
// gives TRUE and the second gives FALSE, as does an unknown handle.
BOOL GlobalUnlock(HGLOBAL memory) {
  GlobalBlock* block = LiveBlock(memory);
  if (block == nullptr || block->locks == 0) return FALSE;
  return --block->locks > 0 ? TRUE : FALSE;
}

std::size_t GlobalSize(HGLOBAL memory) {
  GlobalBlock* block = LiveBlock(memory);
  return block != nullptr ? block->size : 0;
}

// Returns null on success and the handle itself when it is not a live block. The lock count is not
// consulted.
HGLOBAL GlobalFree(HGLOBAL memory) {
  if (memory == nullptr) return nullptr;
  {
    std::lock_guard<std::mutex> guard(DndState().lock);
    // The handle is erased under the lock, so only one call can free a block; a repeat call
    // returns the handle.
    if (DndState().blocks.erase(memory) == 0) return memory;
  }
  auto* block = static_cast<GlobalBlock*>(memory);
  delete[] block->bytes;
  delete block;
  return nullptr;
}

namespace {

HBITMAP CopyBitmap(HBITMAP source) {
  platform::Bitmap* pixels = platform::GetBitmapPixels(source);
  if (pixels == nullptr) return nullptr;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = pixels->width();
  // A negative height gives a top-down bitmap, keeping the source's row order so rows can be
  // copied index for index.
  info.bmiHeader.biHeight = pixels->bottomUp() ? pixels->height() : -pixels->height();
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP copy = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  platform::Bitmap* target = platform::GetBitmapPixels(copy);
  if (target == nullptr) return nullptr;
  // The source is flushed before its rows are read, and the copy is marked dirty after they are
  // written.
  pixels->Flush();
  for (int y = 0; y < pixels->height(); ++y) {
    std::memcpy(target->row(y), pixels->row(y), static_cast<std::size_t>(pixels->width()) * 4);
  }
  target->MarkDirty();
  return copy;
}

}  // namespace

// Bitmaps get a new 32-bit copy, enhanced metafiles give null, and any other format is copied as a
// global block with `flags`.
HANDLE OleDuplicateData(HANDLE source, CLIPFORMAT format, UINT flags) {
  if (source == nullptr) return nullptr;
  if (format == CF_BITMAP) return CopyBitmap(static_cast<HBITMAP>(source));
  // Metafiles have no representation on this platform; everything else is
  // global memory.
  if (format == CF_ENHMETAFILE) return nullptr;
  void* from = GlobalLock(source);
  if (from == nullptr) return nullptr;
  const std::size_t size = GlobalSize(source);
  // If this allocation fails, GlobalLock on null gives null, the copy is skipped, and null is
  // returned after the source is unlocked.
  HGLOBAL copy = GlobalAlloc(flags, size);
  if (void* to = GlobalLock(copy)) {
    std::memcpy(to, from, size);
    GlobalUnlock(copy);
  }
  GlobalUnlock(source);
  return copy;
}

void ReleaseStgMedium(STGMEDIUM* medium) {
  if (medium == nullptr) return;
  if (medium->pUnkForRelease != nullptr) {
    // The release object owns the data.
    medium->pUnkForRelease->Release();
  } else {
    switch (medium->tymed) {
      case TYMED_HGLOBAL:
        GlobalFree(medium->hGlobal);
        break;
      case TYMED_GDI:
        ::DeleteObject(medium->hBitmap);
        break;
      case TYMED_ISTREAM:
      case TYMED_ISTORAGE:
        if (medium->pstm != nullptr) medium->pstm->Release();
        break;
      case TYMED_FILE:
        delete[] medium->lpszFileName;
        break;
      default:
        break;
    }
  }
  // The medium is reset, so a second release falls through to the default case and frees nothing.
  medium->tymed = TYMED_NULL;
  medium->hGlobal = nullptr;
  medium->pUnkForRelease = nullptr;
}

// The block is a DROPFILES header followed by each name with its 0 and one more 0 ending the list.
// For example, {"a", "bc"} needs 1 + 2 + 3 = 6 characters.
HDROP platform::CreateDropFiles(const std::vector<std::wstring>& files, POINT point) {
  std::size_t chars = 1;  // the list's final 0
  for (const std::wstring& file : files) chars += file.size() + 1;
  HGLOBAL block = GlobalAlloc(GHND, sizeof(DROPFILES) + chars * sizeof(wchar_t));
  auto* header = static_cast<DROPFILES*>(GlobalLock(block));
  // Null when the allocation failed, since GlobalLock on a null handle gives null.
  if (header == nullptr) return nullptr;
  header->pFiles = sizeof(DROPFILES);
  header->pt = point;
  header->fNC = FALSE;
  header->fWide = TRUE;
  auto* names = reinterpret_cast<wchar_t*>(reinterpret_cast<unsigned char*>(header) + sizeof(DROPFILES));
  for (const std::wstring& file : files) {
    std::memcpy(names, file.c_str(), (file.size() + 1) * sizeof(wchar_t));
    names += file.size() + 1;
  }
  GlobalUnlock(block);
  return block;
}

namespace {

// The names of a CF_HDROP block, read without trusting its header: an offset or
// name that leaves the block ends the list.
std::vector<std::wstring> ReadDropFiles(HDROP drop) {
  std::vector<std::wstring> files;
  auto* bytes = static_cast<const unsigned char*>(GlobalLock(drop));
  if (bytes == nullptr) return files;
  const std::size_t size = GlobalSize(drop);
  DROPFILES header{};
  if (size >= sizeof header) std::memcpy(&header, bytes, sizeof header);
  // The names must start inside the block, after the header; only wide lists are read.
  if (size >= sizeof header && header.fWide && header.pFiles >= sizeof header && header.pFiles < size) {
    // Only whole characters inside the block are read. A trailing odd byte is ignored.
    const std::size_t count = (size - header.pFiles) / sizeof(wchar_t);
    const unsigned char* at = bytes + header.pFiles;
    std::wstring name;
    for (std::size_t i = 0; i < count; ++i) {
      wchar_t c;
      std::memcpy(&c, at + i * sizeof(wchar_t), sizeof c);
      if (c != 0) {
        name.push_back(c);
        continue;
      }
      // An empty name (two zeros in a row) ends the list. A name still open at the block's end is
      // dropped.
      if (name.empty()) break;
      files.push_back(name);
      name.clear();
    }
  }
  GlobalUnlock(drop);
  return files;
}

}  // namespace

// The block is parsed again on each call. Index 0xFFFFFFFF asks for the count, a null buffer asks
// for the name's length without its 0, and otherwise at most size - 1 characters are copied and
// terminated.
UINT DragQueryFileW(HDROP drop, UINT index, wchar_t* buffer, UINT size) {
  const std::vector<std::wstring> files = ReadDropFiles(drop);
  if (index == 0xFFFFFFFFu) return static_cast<UINT>(files.size());
  if (index >= files.size()) return 0;
  const std::wstring& name = files[index];
  if (buffer == nullptr) return static_cast<UINT>(name.size());
  if (size == 0) return 0;
  const std::size_t length = name.size() < size - 1 ? name.size() : size - 1;
  std::memcpy(buffer, name.c_str(), length * sizeof(wchar_t));
  buffer[length] = 0;
  return static_cast<UINT>(length);
}

