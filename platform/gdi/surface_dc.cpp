/*
 * Creates device contexts whose target is a given bitmap, registers them so an HDC resolves back
 * to its context, and looks up or releases contexts through that registry.
 */
#include "platform/gdi/surface_dc.h"

#include <memory>

#include "platform/gdi/device_context.h"

namespace platform {

HDC CreateSurfaceDC(Bitmap* target) {
  auto dc = std::make_unique<DeviceContext>();
  dc->target = target;
  return RegisterDC(std::move(dc));
}

HDC CreateSurfaceDC(std::shared_ptr<Bitmap> target) {
  auto dc = std::make_unique<DeviceContext>();
  // The pointer is read before the move below, which empties `target`.
  dc->target = target.get();
  dc->targetOwner = std::move(target);
  return RegisterDC(std::move(dc));
}

void DeleteSurfaceDC(HDC dc) {
  if (DeviceContext* context = LookupDC(dc)) UnregisterDC(context);
}

Bitmap* GetDCSurface(HDC dc) {
  DeviceContext* context = LookupDC(dc);
  return context ? context->Surface() : nullptr;
}

}  // namespace platform
