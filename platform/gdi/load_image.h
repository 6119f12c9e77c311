// Loading icons and bitmaps from module resources or files: LoadImageW, in the global namespace
// as the windowing functions of platform/core/window_api.h.
#pragma once

#include "platform/base/messages.h"
#include "platform/base/win_types.h"

// type IMAGE_ICON gives an HICON (free it with DestroyIcon), IMAGE_BITMAP an HBITMAP
// (DeleteObject); null when nothing loads. Other types are refused.
//
// Where from: with LR_LOADFROMFILE `name` is a file path; otherwise `name` is an integer id
// (MAKEINTRESOURCEW) or "#<id>" in the resources of `instance` (null: the program), of type
// "ICO" (the bytes of an .ico file) or else "PNG" for an icon, "BMP" or else "PNG" for a bitmap.
// Any format gdk-pixbuf decodes is accepted (ICO, PNG, BMP, ...).
//
// Size: cx or cy 0 means the image's own width or height, or with LR_DEFAULTSIZE (icons) the
// system icon size (SM_CXICON, SM_CYICON). From an .ico holding several images the icon takes
// the one nearest to cx x cy (the least sum of the width and height differences; among equals
// the colour depth nearest to 32 bits, then the first), and scales it to cx x cy when it is not
// that size already. Bitmaps are never scaled unless cx and cy are both given.
// LR_SHARED is not supported: every call makes a new handle.
HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags);

namespace platform {

// The system icon size, SM_CXICON and SM_CYICON: kept here, below the windowing core that
// answers GetSystemMetrics, so that LoadImageW needs nothing above the drawing layer.
constexpr int kSystemIconSize = 32;

}  // namespace platform
