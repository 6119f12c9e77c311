// The offscreen backend: a display kept in memory, with a configurable screen and work area.
// Windows, their visibility, stacking and the pixels last presented for each are kept so that
// tests can read them back. The screen comes from VQ_OFFSCREEN_SCREEN ("1920x1080") and the work
// area from VQ_OFFSCREEN_WORKAREA ("0,0,1920,1040"), or from SetScreen.
//
// These functions act on the backend in use and return empty results when it is not the
// offscreen one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/win_types.h"
#include "platform/core/backend.h"
#include "platform/gdi/bitmap.h"

namespace platform {

std::unique_ptr<Backend> CreateOffscreenBackend();

}  // namespace platform

namespace platform::offscreen {

// The platform clock in manual time, for tests of timers, hover and animation without waiting
// (the same as platform::clock::UseManualTime and platform::clock::Advance in
// platform/core/clock.h). AdvanceTime switches manual time on if it is off; when it returns, the
// multimedia callbacks that became due have run and waiting threads see their due timers.
void UseManualTime(bool manual);
void AdvanceTime(unsigned ms);

// Input that the display holds until a thread waiting for messages pumps the backend, as input
// waits in a display connection's socket: `deliver` then runs on that thread and reports the
// input through the entry points of platform/core/input.h. The backend's event descriptor is
// readable while input waits. A delivery that queues more input leaves it for the next pump.
void QueueDisplayInput(std::function<void()> deliver);

// Changes the screen and the work area (the core reads them again).
void SetScreen(RECT screen, RECT workArea);

// A copy of the pixels last presented for a top-level window (premultiplied BGRA, the window's
// size), or null when nothing was presented yet.
std::unique_ptr<Bitmap> PresentedPixels(HWND hwnd);
// One presented pixel as premultiplied 0xAARRGGBB (0 when nothing was presented there).
std::uint32_t PresentedPixel(HWND hwnd, int x, int y);
// How many times pixels were presented for the window.
int PresentCount(HWND hwnd);
// The visible windows composed in stacking order over a transparent screen.
std::unique_ptr<Bitmap> ScreenPixels();

bool IsShown(HWND hwnd);
RECT NativeRect(HWND hwnd);
std::wstring NativeTitle(HWND hwnd);
NativeWindowHints NativeHints(HWND hwnd);
// The shape given by SetWindowRgn as rectangles in window coordinates (empty: the whole window).
std::vector<RECT> NativeShape(HWND hwnd);
// Copies of the window's icon as the core last gave it (SetNativeIcon): every size, the big
// icon first; empty when it has none.
std::vector<std::unique_ptr<Bitmap>> NativeIcon(HWND hwnd);
// Native windows from top to bottom.
std::vector<HWND> StackingOrder();
// The window holding the pointer grab (or null).
HWND PointerGrab();
// The window that last asked for presses outside the program's windows and still does (null:
// none); see platform/core/outside_press.h.
HWND PressesOutsideWatcher();
// The window that has the desktop's keyboard focus (null: none of ours). It changes when a
// window is shown or raised with activation, and is lost when that window is hidden, iconified
// or destroyed; each change is reported through InputNativeFocusChanged.
HWND FocusedWindow();
// The window a caption drag moves now (null: none). From the press on a caption spot until the
// left button is released, the pointer's motion reported through the input entry points moves
// the window (InputNativeMoved) and makes no messages; the release ends the move
// (InputSystemMoveEnded).
HWND SystemMoveWindow();

}  // namespace platform::offscreen
