// The gallery's second window, "Zelvo widgets": the toolkit's widgets beyond texts, pictures
// and buttons, each part in its own area.
#pragma once

#include <memory>

#include "platform/base/geometry.h"
#include "toolkit/window/mdialog.h"

namespace gallery {

constexpr const wchar_t kWidgetsTitle[] = L"Zelvo widgets";
constexpr int kWidgetsWidth = 840;
constexpr int kWidgetsHeight = 420;

// Creates the window with its top-left corner at `topLeft` and shows it without taking the
// activation; null when the window cannot be made.
std::unique_ptr<Zelvo::MDialog> OpenWidgetsPage(CPoint topLeft);

}  // namespace gallery
