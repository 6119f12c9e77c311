// Choosing the backend at first use: VQ_BACKEND names it; otherwise x11 when a display can be
// opened and offscreen when not. Here, in the library, since only the library sees every backend.
#include <cstdlib>
#include <cstring>

#include "platform/base/report.h"
#include "platform/core/backend.h"
#include "platform/offscreen/offscreen.h"
#include "platform/x11/x11.h"

namespace platform {

std::unique_ptr<Backend> ChooseBackend() {
  const char* asked = std::getenv("VQ_BACKEND");
  if (asked && std::strcmp(asked, "offscreen") == 0) return CreateOffscreenBackend();
  const char* display = std::getenv("DISPLAY");
  const bool wantX11 = (asked && std::strcmp(asked, "x11") == 0) || (!asked && display && *display);
  if (wantX11) {
    if (auto x11 = CreateX11Backend()) return x11;
    if (asked) ReportSystemFailure("the x11 backend could not open the display; using the offscreen backend");
  } else if (asked && *asked) {
    ReportSystemFailure("unknown VQ_BACKEND value; using the offscreen backend");
  }
  return CreateOffscreenBackend();
}

}  // namespace platform
