// Fonts the window registers from the toolkit library's resources.
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdiplus.h"
#include "platform/system/resources.h"
#include "toolkit/core/toolkit_module.h"
#include "toolkit/window/paint_manager.h"

namespace Zelvo {

namespace {
// Where a resource's bytes are and how many there are. The default value, with null data and size
// 0, means the resource was not found or not loaded, and callers test only data.
struct ResourceBytes {
  const void* data = nullptr;
  DWORD size = 0;
};

// The library's font resource; resource type names match without regard to case.
ResourceBytes FindFontResource(UINT resourceId) {
  const HINSTANCE module = ToolkitModule();
  HRSRC resource = ::FindResourceW(module, resourceId, L"ttf");
  if (resource == nullptr) return {};
  const DWORD size = ::SizeofResource(module, resource);
  HGLOBAL loaded = ::LoadResource(module, resource);
  if (loaded == nullptr) return {};
  return {::LockResource(loaded), size};
}
}  // namespace

// Registers the resource's font with GDI for this process. The handle goes into memoryFonts_ under
// fontLock_ so that ClearTempFont can remove it later. If the resource is missing or GDI refuses
// it, the list is left unchanged and nothing is reported.
void PaintManager::AddGDITempFont(UINT resourceId) {
  const ResourceBytes font = FindFontResource(resourceId);
  if (font.data == nullptr) return;
  DWORD fonts = 0;
  HANDLE handle = ::AddFontMemResourceEx(const_cast<void*>(font.data), font.size, nullptr, &fonts);
  if (handle == nullptr) return;
  std::lock_guard<std::recursive_mutex> lock(fontLock_);
  memoryFonts_.push_back(handle);
}

// Loads the resource into a new GDI+ private collection and clones its first family.
// RegisterPrivateFamily then takes both. If no family came out, it deletes the collection and the
// call returns null.
Gdiplus::FontFamily* PaintManager::AddTempFont(const wchar_t* name, UINT resourceId) {
  if (name == nullptr) return nullptr;
  const ResourceBytes font = FindFontResource(resourceId);
  if (font.data == nullptr) return nullptr;
  auto* collection = new Gdiplus::PrivateFontCollection();
  Gdiplus::FontFamily* family = nullptr;
  if (collection->AddMemoryFont(font.data, static_cast<INT>(font.size)) == Gdiplus::Ok &&
      collection->GetFamilyCount() > 0) {
    Gdiplus::FontFamily first;
    INT found = 0;
    if (collection->GetFamilies(1, &first, &found) == Gdiplus::Ok && found > 0) family = first.Clone();
  }
  return RegisterPrivateFamily(name, collection, family);
}

}  // namespace Zelvo
