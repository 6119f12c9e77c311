// The gallery's second window, "Zelvo widgets": the toolkit's widgets, each part in an area of
// its own (gallery_parts.h).
#pragma once

#include <memory>

#include "widgets_layout.h"
#include "platform/base/geometry.h"
#include "toolkit/window/mdialog.h"

namespace gallery {

// Creates the window beside `main` (moving `main` left when both would not fit the work area
// side by side) and shows it, not modal: the main window's loop runs it. Null when it cannot be
// made.
std::unique_ptr<Zelvo::MDialog> OpenWidgetsPage(Zelvo::MDialog& main);

}  // namespace gallery
