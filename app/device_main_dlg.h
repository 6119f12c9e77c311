// The main window: a small skinned, always-on-top tool window with two pages (the three toggles,
// and the settings page with the product link, the version and the number of coolers), the tray
// icon, and behind it the same feed, worker, device list and settings that the headless program
// runs.
#pragma once

#include <cstdint>

#include "app/cooler_feed.h"
#include "app/http_fetcher.h"
#include "app/version_check.h"
#include "platform/shell/shell_notify.h"
#include "platform/system/device_notification.h"
#include "toolkit/window/mdialog.h"

namespace Zelvo {
class MControlFont;
}

namespace app {

// The window's own messages.
constexpr UINT kTrayCallbackMessage = kDownloadProgressMessage;  // tray mouse events, and progress
constexpr UINT kDeviceLabelMessage = 1693;                       // the worker changed the device label's text
constexpr UINT kInstallFailedMessage = 1694;  // an update could not be installed; lParam: CString* the window frees
// Commands any sender may post as WM_COMMAND.
constexpr UINT kExitCommand = 100;
constexpr UINT kFirmwareCheckCommand = 101;
constexpr UINT kSoftwareCheckCommand = 102;
constexpr UINT kTrayIconId = 109;
constexpr UINT kProgramIconResource = 107;
constexpr int kMainWidth = 500;
constexpr int kMainHeight = 350;

// The window's rectangle: 500 x 350, two pixels inside the bottom-right corner of `workArea`.
CRect MainWindowRect(const RECT& workArea);

class DeviceMainDlg : public Zelvo::MDialog, public CoolerFeed {
 public:
  DeviceMainDlg();
  ~DeviceMainDlg() override;

  // Creates the window (hidden until the loop starts) and runs it until it is destroyed.
  UINT ShowMain(bool show);
  // The creation part of ShowMain: the window at the work area's bottom-right; OnInitDialog runs
  // inside. Returns the window or null.
  HWND CreateMain();

  LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  BOOL OnInitDialog() override;
  void InitUI(CRect client) override;
  void UISize(CRect client) override;
  LRESULT OnMessage(UINT controlId, UINT event, WPARAM wParam, LPARAM lParam) override { return 0; }
  BOOL OnMouseMove(UINT keys, CPoint point) override;
  BOOL OnLButtonDown(UINT keys, CPoint point) override;
  BOOL OnLButtonUp(UINT keys, CPoint point) override;
  void OnTimer(UINT id) override;
  // Stops the workers, removes the tray icon and destroys the window.
  virtual void CloseMain();

  // Tray icon.
  void AddTrayIcon();
  void RemoveTrayIcon();
  bool HasTrayIcon() const { return trayIcon_.hIcon != nullptr || trayAdded_; }
  void OnTrayNotify(LPARAM mouseMessage);
  // Shows the window normally at the work area's bottom-right, in front (a tray click, a second
  // start).
  void BringForward();

  // The settings file was changed from outside: read it again and show the new choices.
  void ReloadSettings();
  // The three pictures' images from the fields, and a redraw.
  void ShowSettingsPictures();

  // Device notifications: the four interface classes, reported to the window as WM_DEVICECHANGE.
  void RegisterDeviceNotifications();
  void UnregisterDeviceNotifications();

  // Update worker side: the update tasks. They alone use `updates` and `fetcher`.
  bool HasUpdateTasks() const override { return true; }
  void CarryOutUpdateTask(int32_t code, int coolerFirmware) override;
  // Worker side: the device label reaching the window's thread.
  void SetDeviceLabelText(const CString& text) override;

  // The check-result message: tells the user and, on a yes, queues the installation. `offered`
  // is 0 (no newer version) or the version offered, a CString the message hands over and this
  // handler frees.
  LRESULT OnCheckResult(WPARAM kind, LPARAM offered);

  // Seams for what comes from elsewhere or leaves the process; tests replace them.
  // The update question or answer in the program's message box; returns 1 for YES (yesNo) or OK.
  virtual int AskUpdateQuestion(const CString& text, const CString& title, bool yesNo);
  void SetIconFromSkin();
  // Opens the product page in the desktop's browser.
  virtual void OpenProductPage();
  // The end of the Exit command and of a launched installer: the process ends at once with 0;
  // the monitor server is told to end, not waited for.
  virtual void EndProcessNow();
  // The log-on entry, written at each start.
  virtual void RegisterStartupTask();

  // The click areas, in the order OnLButtonDown tests them.
  enum Area {
    kSensorArea,
    kLampArea,
    kUnitArea,
    kLinkArea,
    kCloseArea,
    kSettingsArea,
    kVersionArea,
    kDeviceArea,
    kAreaCount
  };
  CRect AreaRect(Area area) const { return areas_[area]; }

  int32_t settingsPage = 0;  // 0 main page, 1 settings page
  int32_t closeHover = 0;

  // Controls (owned by the toolkit's lists).
  Zelvo::MControlFont* closeButton = nullptr;
  Zelvo::MControlFont* settingsButton = nullptr;
  Zelvo::MControlFont* unitPicture = nullptr;
  Zelvo::MControlFont* lampPicture = nullptr;
  Zelvo::MControlFont* sensorPicture = nullptr;
  Zelvo::MControlFont* linkPicture = nullptr;
  Zelvo::MControlFont* versionText = nullptr;
  Zelvo::MControlFont* deviceLabel = nullptr;

  UpdateState updates;  // the update strings; set before the workers start, then the update worker's
  HttpFetcher fetcher;  // the download client; the update worker's

 private:
  class DeviceChangeToWindow;

  CRect areas_[kAreaCount];
  NOTIFYICONDATAW trayIcon_{};
  bool trayAdded_ = false;
  DeviceChangeToWindow* deviceRecipient_ = nullptr;
  std::vector<HDEVNOTIFY> deviceRegistrations_;
};

}  // namespace app
