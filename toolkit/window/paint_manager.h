// PaintManager: the per-window engine. It owns the window's controls (areas, interactive
// controls, the animation list), routes the window's input to them, paints them into one 32-bit
// image per paint, runs the window's timers and animation tick, and keeps the window's image
// cache, fonts and balloon tip. Threading and lock order: toolkit/README.md.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "platform/base/cstring.h"
#include "platform/base/geometry.h"
#include "platform/base/win_types.h"
#include "platform/base/messages.h"
#include "toolkit/core/mcontrol_host.h"
#include "toolkit/window/mshadow.h"
#include "toolkit/window/rk_timer.h"

namespace Gdiplus {
class Graphics;
class Image;
class FontFamily;
class FontCollection;
}  // namespace Gdiplus

struct FORMATETC;
struct STGMEDIUM;

namespace Zelvo {

class CIDropTarget;
class MControl;
class MObject;
class MWindow;
class MAirBladder;

// How the background image is drawn.
enum enumBackMode : int { BACKMODE_STRETCH = 0, BACKMODE_FRAME = 1 };
// The message overlay's level: information, warning, error.
enum MsgLevel : int { MSG_INFO = 0, MSG_WARNING = 1, MSG_ERROR = 2 };

// STM_SETIMAGE: a dropped picture offered to the window; the control that answers it keeps it.
constexpr UINT kSetImageMessage = 0x0172;

// Window timer ids the paint manager keeps for itself.
constexpr UINT kCaretTimerId = 6553;
constexpr UINT kMessageHoldTimerId = 66;
constexpr UINT kMessageFadeTimerId = 88;
constexpr UINT kProgressTimerId = 99;

// The window's services to its controls (MControlHost) are marked override below.
class PaintManager : public RKTimer, public MControlHost {
 public:
  PaintManager();
  ~PaintManager() override;
  PaintManager(const PaintManager&) = delete;
  PaintManager& operator=(const PaintManager&) = delete;

  // --- life cycle ---
  // Binds the live window `window` and its owning dialog; nothing for a null or dead handle.
  void Init(HWND window, MWindow* owner);
  // Releases controls, timers, images and fonts; only while initialised.
  void DestroyData();

  // --- input routing (the dialog passes every message here) ---
  LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  BOOL PreTranslateMessage(MSG* msg);
  MControl* GetNextFocusableControl();
  MControl* GetPrevFocusableControl();
  void SetCapture();
  void ReleaseCapture();
  BOOL IsCaptured() const { return captured_; }
  BOOL IsPressed() const { return pressed_; }
  BOOL IsTracking() const { return tracking_; }
  void EnableWndDrag(BOOL enable) { windowDrag_ = enable; }
  void SetWindowMaxSize(int cx, int cy) {
    maxSize_ = CSize(cx, cy);
  }
  void SetWindowMixSize(int cx, int cy) { minSize_ = CSize(cx, cy); }
  // Both report the minimum size; the maximum is read only by the min/max-size handling.
  void GetWindowManSize(int& cx, int& cy) const {
    cx = minSize_.cx;
    cy = minSize_.cy;
  }
  void GetWindowMinSize(int& cx, int& cy) const {
    cx = minSize_.cx;
    cy = minSize_.cy;
  }
  void SetCaptionRect(CRect rect) { captionRect_ = rect; }
  void GetCaptionRect(CRect& rect) const { rect = captionRect_; }
  void GetClientRect(CRect& rect);
  void GetWindowRect(CRect& rect);
  void GetClientSize(int& width, int& height);
  HDC GetPaintDC() const { return paintDC_; }
  MWindow* GetMDialog() const { return windowObject_; }
  LRESULT SendMessageW(UINT msg, WPARAM wParam, LPARAM lParam);
  // Delivers synchronously, like SendMessageW: callers rely on the answer being handled at once.
  LRESULT PostMessageW(UINT msg, WPARAM wParam, LPARAM lParam);

  // --- drag and drop (paint_manager_drag_drop.cpp) ---
  // Registers the window as a drop target for pictures and file lists; FALSE when it cannot.
  BOOL InitDragDrop();
  // What a drop on the window does; true tells the target to release the medium.
  bool OnDrop(FORMATETC* format, STGMEDIUM& medium, DWORD* effect);
  // The part `rect` (relative to the control) of the control's picture as a new 32-bit bitmap.
  HBITMAP GetDropBitmap(MControl* control, const CRect& rect, DWORD colour) override;

  // --- painting ---
  void SetBackMode(enumBackMode mode, int value) {
    backMode_ = mode;
    backValue_ = value;
  }
  enumBackMode GetBackMode() const { return backMode_; }
  BOOL LoadBKImage(CString fileName);
  BOOL LoadBKImage(UINT resourceId, CString resourceType);
  BOOL HasBKImage() const { return backImage_ != nullptr; }
  void DrawBackImage(Gdiplus::Graphics& graphics, CRect client);
  void DrawControl(HDC& dc, CRect paint);
  HBITMAP GenerateBitmap(MControl* control, const CRect& rect, DWORD colour);
  void SetMessage(CString text, CRect rect, MsgLevel level);
  void SetProgress(int percent, CString text, CRect rect);
  CString GetMessageText() const { return messageText_; }
  int GetMessageAlpha() const { return messageAlpha_; }
  int GetProgressValue() const { return progressValue_; }
  BOOL ShowCaret(BOOL show);
  BOOL SetCaretPos(MControl* owner, int x, int y);
  BOOL CreateCaret(HBITMAP bitmap, int width, int height);
  void DrawCaret(HDC dc, const CRect& paint);
  MControl* GetCurrentCaretObject() const { return caretOwner_; }
  CRect GetCaretRect() const { return caretRect_; }

  // --- timers ---
  using RKTimer::KillTimer;
  using RKTimer::SetTimer;
  void SetMTimer(UINT periodMs);
  void KillMTimer(UINT id);
  void KillMTimer();
  UINT GetMTimerID() const { return animationTimerId_; }
  BOOL SetTimer(MControl* control, UINT key, UINT periodMs) override;
  BOOL KillTimer(MControl* control, UINT key);
  void KillTimer(MControl* control);
  void ClearTimers();
  void OnTimer(UINT id);
  void OnMTimer(UINT id) override;
  // The window timer id of (control, key); 0 when it has none.
  UINT GetControlTimerID(MControl* control, UINT key);

  // --- window binding ---
  HWND GetPaintWnd() const override { return window_; }
  void SetPaintWnd(HWND window) { window_ = window; }
  void SetMDialog(MWindow* owner) { windowObject_ = owner; }
  BOOL IsInitialised() const { return initialised_; }
  // Marks the manager bound to its window: later-drawn controls then follow repaint requests.
  void SetInitialised(BOOL value) { initialised_ = value; }
  void SetLayeredWindow(BOOL layered) { layered_ = layered; }
  BOOL IsLayered() const override { return layered_; }
  void SetBackColor(COLORREF fill, COLORREF border) {
    fillColour_ = fill;
    borderColour_ = border;
  }
  COLORREF GetFillColor() const { return fillColour_; }
  void SetScrollResID(UINT vertical, UINT horizontal) {
    scrollVerticalId_ = vertical;
    scrollHorizontalId_ = horizontal;
  }
  UINT GetScrollVID() const override { return scrollVerticalId_; }
  UINT GetScrollHID() const override { return scrollHorizontalId_; }
  COLORREF GetDefaultEnabledColor() const { return defaultEnabledColour_; }
  void SetDefaultEnabledColor(COLORREF colour) { defaultEnabledColour_ = colour; }

  // --- factory (mode 0 area, mode 1 control); null for an unknown class name ---
  MControl* CreateControl(UINT mode, MObject* owner, const wchar_t* className, UINT id, CRect rect,
                          const wchar_t* title, int p1, int p2);
  MControl* CreateArea(MObject* owner, const wchar_t* className, UINT id, CRect rect, const wchar_t* title,
                       int p1, int p2);
  MControl* CreateControl(MObject* owner, const wchar_t* className, UINT id, CRect rect, const wchar_t* title,
                          int p1, int p2);

  // Takes a control made outside the factory (an application's own class) into the area list
  // (mode 0) or the control list (mode 1); the manager then owns it. FALSE for other modes.
  BOOL AdoptControl(UINT mode, MControl* control);

  // --- lists ---
  MControl* GetControl(UINT id);
  std::vector<MControl*>& GetControls() override { return controls_; }
  std::vector<MControl*>& GetAreas() { return areas_; }
  // One recursive lock guards the window's control tree: the area, control and animation lists
  // (the three names are kept for the callers that name the list they walk).
  std::recursive_mutex& TreeLock() override { return treeLock_; }
  std::recursive_mutex& AreaLock() { return treeLock_; }
  std::recursive_mutex& ControlLock() override { return treeLock_; }
  std::recursive_mutex& AnimationLock() { return treeLock_; }
  void RemoveControl(MControl* control);
  void ClearAreaControls();
  void ClearControls();
  void ClearAllControls();

  // --- hover, focus, tooltip owner ---
  void SetFocusControl(MControl* control);
  MControl* GetFocusControl() const override { return focusControl_; }
  // Sets the focus pointer without calling SetControlFocus on anyone.
  void AssignFocusControl(MControl* control) override { focusControl_ = control; }
  MControl* GetHoverControl() const { return hoverControl_; }
  void SetHoverControl(MControl* control) { hoverControl_ = control; }
  // Shows `text` in the window's tooltip, made on first use; an empty text hides it. The
  // rectangle is recorded only: the tip covers the client area as it was when the tooltip was
  // made (paint_manager_tooltip.cpp).
  LRESULT SetTooltip(const CString& text, CRect rect) override;
  void ClearTooltip() override;
  HWND GetTooltipWindow() const { return tooltipWindow_; }
  void SetTooltipCtrlID(int id) override { tooltipControlId_ = id; }
  int GetTooltipCtrlID() const override { return tooltipControlId_; }
  CString GetTooltipText() const { return tooltipText_; }
  CRect GetTooltipRect() const { return tooltipRect_; }

  // --- balloon tip of the window (made on first use) ---
  // Places the balloon against `anchor` (screen coordinates) with `text`; type 4 stays until
  // hidden, other types hide after 5 s; mode 1-5 chooses the side.
  BOOL SetAirBladderMsg(const wchar_t* text, POINT anchor, int type, int mode) override;
  // Shows or hides the balloon; a non-zero owner id refuses hiding by anyone but the shower.
  BOOL ShowAirBladder(BOOL show, int ownerId) override;
  MAirBladder* GetAirBladder() const { return balloon_; }

  // --- window shadow (paint_manager_shadow.cpp) ---
  void CreateShadow(bool show, bool force);
  BOOL SetSize(int size) { return shadow_.SetSize(size); }
  BOOL SetSharpness(unsigned sharpness) { return shadow_.SetSharpness(sharpness); }
  BOOL SetDarkness(unsigned darkness) { return shadow_.SetDarkness(darkness); }
  BOOL SetPosition(int x, int y) { return shadow_.SetPosition(x, y); }
  BOOL SetShadowColor(COLORREF colour) { return shadow_.SetColor(colour); }
  BOOL SetShadowImage(const wchar_t* fileName, CRect corner);
  BOOL SetShadowImage(UINT resourceId, CRect corner);
  void SetShadowShow(bool show) { shadow_.ShowShadow(show); }
  void DisableShadow(bool disable) { shadow_.DisableShadow(disable); }
  MShadow& GetShadow() { return shadow_; }

  // --- animation list (ticked by the animation timer) ---
  BOOL AddMTimer(MControl* control) override;
  // Removes one registration of the control; FALSE when it has none.
  BOOL DeleteFSTimer(MControl* control) override;
  std::vector<MControl*> GetAnimationControls();

  // A destroyed control must not be reached through hover, focus or the animation list.
  void ForgetControl(MControl* control) override;

  // --- notifications on their way to the window's OnMessage ---
  // Runs `deliver` now. While the routing of this window walks the control tree under the tree
  // lock on this thread, it runs once the walk has let the lock go, and the answer now is 0 (no
  // sender uses it): the window's handler may stop a multimedia timer, whose running tick waits
  // for that lock.
  LRESULT DeliverNotification(const std::function<LRESULT()>& deliver);

  // --- repaint requests ---
  LRESULT OnControlUpdate(CRect rect, BOOL refresh, MControl* control);
  void InvalidateRect(CRect rect, BOOL erase) override;
  void Invalidate();

  // --- image cache ---
  ImgResInfo* AddImgResInfo(const wchar_t* fileName, int count) override;
  ImgResInfo* AddImgResInfo(UINT resourceId, CString resourceType, int count, BOOL fromHost) override;
  void ClearImgResInfo();

  // --- font registry ---
  void AddGDITempFont(UINT resourceId);
  Gdiplus::FontFamily* AddTempFont(const wchar_t* name, const wchar_t* fontFile);
  Gdiplus::FontFamily* AddTempFont(const wchar_t* name, UINT resourceId);
  Gdiplus::FontFamily* FindTempFont(const wchar_t* name) override;
  void ClearTempFont();
  size_t GetMemoryFontCount();

 protected:
  // Stores `family` (from `collection`) under `name`, replacing an entry of that name; null and
  // nothing kept when there is no family.
  Gdiplus::FontFamily* RegisterPrivateFamily(const wchar_t* name, Gdiplus::FontCollection* collection,
                                             Gdiplus::FontFamily* family);
  MControl* Create(UINT mode, MObject* owner, const wchar_t* className, UINT id, CRect rect, const wchar_t* title,
                   int p1, int p2);

  // A walk of the control tree by the routing on the window's thread: holds the tree lock and
  // holds back the notifications raised meanwhile (paint_manager_notifications.cpp).
  class RoutingWalk;
  void DeliverHeldNotifications();

  // Routing helpers.
  void OnMouseMoveMessage(UINT keys, CPoint point);
  void OnMouseLeaveMessage();
  LRESULT OnLButtonDownMessage(UINT keys, CPoint point);
  void OnLButtonUpMessage(UINT keys, CPoint point);
  void OnLButtonDblClkMessage(UINT keys, CPoint point);
  void OnRButtonDownMessage(UINT keys, CPoint point);
  void OnRButtonUpMessage(UINT keys, CPoint point, bool doubleClick);
  LRESULT OnMouseWheelMessage(UINT keys, int delta, CPoint screenPoint);
  void OnKeyDownMessage(UINT key);
  void OnActivationChange(BOOL active);
  // The window was hidden or disabled, or lost the capture: the pressed control (or the one
  // under the pointer) hears a release or a leave at (-1, -1), and hover, press and capture end.
  void CancelPress();
  // Whether a press may start here: not while the window is hidden.
  bool TakesPresses() const;
  void DropFocusUnlessHover();
  MControl* FindFocusable(bool forward);
  bool IsLiveWindow() const;
  // Runs the drag of the armed control's picture when the move starts one; true when it ran.
  bool DragControlOut(CPoint point);
  void EndDragDrop();
  // Painting helpers.
  LRESULT OnPaintMessage();
  void DrawMessageOverlay(Gdiplus::Graphics& graphics, int width, int height);
  void OnOverlayTimer(UINT id);
  void OnCaretTimer();

  MWindow* windowObject_ = nullptr;
  BOOL initialised_ = FALSE;
  HWND window_ = nullptr;
  HDC paintDC_ = nullptr;
  CRect captionRect_;
  CSize maxSize_;
  CSize minSize_;
  int dragLastX_ = 0;
  int dragLastY_ = 0;
  BOOL dragArmed_ = FALSE;
  HBITMAP dropBitmap_ = nullptr;
  CIDropTarget* dropTarget_ = nullptr;  // the window's drop target while registered
  BOOL imageTaken_ = FALSE;  // a control kept the picture of the last STM_SETIMAGE
  Gdiplus::Image* backImage_ = nullptr;
  int backImageWidth_ = 0;
  int backImageHeight_ = 0;
  CString messageText_;
  MsgLevel messageLevel_ = MSG_INFO;
  int messageAlpha_ = 0;
  int progressValue_ = 0;
  int progressTarget_ = 0;
  CRect messageRect_;
  UINT animationTimerId_ = 0;
  UINT controlTimerCounter_ = 4096;
  BOOL tracking_ = FALSE;
  BOOL pressed_ = FALSE;
  BOOL captured_ = FALSE;
  unsigned pressCancels_ = 0;  // counts CancelPress, so a press sees one made while it ran
  BOOL windowDrag_ = TRUE;
  enumBackMode backMode_ = BACKMODE_STRETCH;
  int backValue_ = 4;
  CRect caretRect_;
  BOOL caretPhase_ = FALSE;
  BOOL caretShown_ = FALSE;
  MControl* caretOwner_ = nullptr;
  MAirBladder* balloon_ = nullptr;
  int balloonOwnerId_ = 0;

  struct ControlTimer {
    HWND window;
    UINT key;
    UINT id;
    BOOL killed;
    MControl* control;
  };
  std::recursive_mutex timerLock_;
  std::vector<ControlTimer> controlTimers_;
  COLORREF fillColour_ = 0x00C8C8C8;  // RGB(200, 200, 200)
  COLORREF borderColour_ = 0x00646464;  // RGB(100, 100, 100)
  BOOL layered_ = FALSE;
  UINT scrollVerticalId_ = 0;
  UINT scrollHorizontalId_ = 0;
  COLORREF defaultEnabledColour_ = 0x00808080;  // RGB(128, 128, 128)
  MControl* hoverControl_ = nullptr;
  MControl* focusControl_ = nullptr;
  int tooltipControlId_ = 0;
  HWND tooltipWindow_ = nullptr;
  MShadow shadow_;
  CString tooltipText_;
  CRect tooltipRect_;

  std::vector<MControl*> areas_;
  std::vector<MControl*> controls_;
  std::vector<MControl*> animationControls_;
  std::recursive_mutex treeLock_;
  // Notifications raised during a routing walk, in order; touched on the window's thread only.
  std::vector<std::function<LRESULT()>> heldNotifications_;

  std::recursive_mutex imageLock_;
  std::map<CString, ImgResInfo*> fileImages_;
  std::map<UINT, ImgResInfo*> hostImages_;
  std::map<UINT, ImgResInfo*> libraryImages_;

  std::recursive_mutex fontLock_;
  std::map<CString, Gdiplus::FontFamily*> fontFamilies_;
  std::vector<HANDLE> memoryFonts_;
  // Private collections behind families registered with AddTempFont, kept while they are in use.
  std::vector<Gdiplus::FontCollection*> privateCollections_;
};

}  // namespace Zelvo
