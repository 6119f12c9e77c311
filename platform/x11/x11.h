// The x11 backend as the library and tests make it.
#pragma once

#include <memory>

#include "platform/core/backend.h"

namespace platform {

// A backend on the display that DISPLAY names; null when it cannot be opened.
std::unique_ptr<Backend> CreateX11Backend();

}  // namespace platform
