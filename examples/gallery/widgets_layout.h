// The gallery's second window, "Zelvo widgets": its title and size, shared with the tests that
// find it.
#pragma once

namespace gallery {

constexpr const wchar_t kWidgetsTitle[] = L"Zelvo widgets";
constexpr int kWidgetsWidth = 720;
constexpr int kWidgetsHeight = 420;

}  // namespace gallery
