/*
 * The main window. It places its controls at fixed rectangles and turns clicks into toggles of
 * three stored settings, a switch between two pages, hiding, or opening the product link. It also
 * runs the tray icon and forwards device notifications to itself as WM_DEVICECHANGE. Update tasks
 * run on the update worker and report back only by posting messages; text travels as heap CStrings
 * that the window's handlers take over and free. OnInitDialog fixes the start order: settings
 * before pictures, the window handle before the tray icon and notifications, and the update
 * strings before the workers start.
 */
#include "app/device_main_dlg.h"

#include <memory>

#include <unistd.h>

#include "app/app_identity.h"
#include "app/hid_device_list.h"
#include "app/message_box.h"
#include "app/monitor_server.h"
#include "app/product_page.h"
#include "app/settings_store.h"
#include "app/startup_task.h"
#include "app/update_tasks.h"
#include "platform/base/report.h"
#include "platform/core/window_api.h"
#include "platform/gdi/load_image.h"
#include "toolkit/core/manager.h"
#include "toolkit/core/mcontrol_font.h"
#include "toolkit/core/mrender.h"

namespace app {

namespace {

// The fixed layout: every click area and the control that sits in it.
const CRect kCloseRect(451, 14, 477, 39);
const CRect kSettingsRect(406, 12, 434, 40);
const CRect kUnitRect(84, 106, 417, 245);
const CRect kLampRect(24, 12, 117, 43);
const CRect kSensorRect(205, 289, 296, 317);
const CRect kLinkRect(139, 240, 364, 299);
const CRect kVersionRect(139, 110, 389, 135);
const CRect kDeviceRect(195, 175, 420, 200);

// Both buttons share one ID and both texts share another, so IDs do not tell them apart; clicks
// are told apart by areas_ instead.
constexpr UINT kButtonId = 30;
constexpr UINT kLampId = 31;
constexpr UINT kUnitId = 32;
constexpr UINT kSensorId = 33;
constexpr UINT kLinkId = 34;
constexpr UINT kTextId = 35;

// dynamic_cast yields null when creation failed or made a control of another type, so every
// control pointer may be null and is checked before each use.
Zelvo::MControlFont* AsFontControl(Zelvo::MControl* control) { return dynamic_cast<Zelvo::MControlFont*>(control); }

void Show(Zelvo::MControlFont* control, bool visible) {
  if (control) control->SetVisible(visible ? TRUE : FALSE);
}

}  // namespace

// Example: a work area of (0, 0, 1920, 1040) gives (1418, 688, 1918, 1038), which is 500 x 350
// with a two pixel margin.
CRect MainWindowRect(const RECT& workArea) {
  return CRect(workArea.right - 502, workArea.bottom - 352, workArea.right - 2, workArea.bottom - 2);
}

// Device notifications arrive on the window's thread (from its message loop's udev watch) and
// are handed to the window as WM_DEVICECHANGE with the record, as the system sends them.
class DeviceMainDlg::DeviceChangeToWindow : public platform::DeviceChangeRecipient {
 public:
  explicit DeviceChangeToWindow(DeviceMainDlg& window) : window_(window) {}
  // SendMessageW is synchronous, so the record behind `header` outlives the window's handler;
  // nothing is sent while the window has no handle.
  void OnDeviceChangeNotification(UINT event, const DEV_BROADCAST_DEVICEINTERFACE_W& header) override {
    if (HWND hwnd = window_.GetSafeHwnd())
      ::SendMessageW(hwnd, WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(&header));
  }

 private:
  DeviceMainDlg& window_;
};

// These defaults select the LED-on, first sensor and first unit images until LoadSettings replaces
// them.
DeviceMainDlg::DeviceMainDlg() {
  trayIcon_.cbSize = 956;
  ledSwitch = 1;
  deviceType = 0;
  tempeType = 0;
}

DeviceMainDlg::~DeviceMainDlg() {
  // Its jobs call into this window: ended while the window is whole (idle, it ends at once).
  updateWorker.StopWorker();
  // The tray icon and notifications go before the fields they use are destroyed; the queue is
  // cleared under taskLock because other threads may be posting to it.
  RemoveTrayIcon();
  UnregisterDeviceNotifications();
  std::lock_guard<std::mutex> hold(taskLock);
  taskQueue.clear();
}

HWND DeviceMainDlg::CreateMain() {
  RECT work{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return Create(nullptr, L"QUILLON", WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, WS_EX_TOOLWINDOW,
                MainWindowRect(work));
}

UINT DeviceMainDlg::ShowMain(bool show) {
  // When creation fails, ShowMain returns 0 without running the modal loop.
  if (!CreateMain()) return 0;
  return ShowModal(show ? SW_SHOWNORMAL : SW_HIDE);
}

BOOL DeviceMainDlg::OnInitDialog() {
  MDialog::OnInitDialog();
  // Settings are read before ShowSettingsPictures so the pictures show the stored choices.
  LoadSettings();
  LoadBKImage(L"img_bkg.png");
  ShowSettingsPictures();
  RegisterStartupTask();
  StartMonitorServer(0);
  ::SetPropW(GetSafeHwnd(), kAppTitle, reinterpret_cast<HANDLE>(1));
  AddTrayIcon();
  SetIcon(kProgramIconResource);
  SetIconFromSkin();
  // The input method needs no switching off here: the window takes no text.
  RegisterDeviceNotifications();
  SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);

  // The update strings are copied before StartWorkers; from then on only the update worker touches
  // `updates` and `fetcher`.
  const UpdateState configured = UpdateState::ForHost(UpdateHost());
  updates.softwareBaseUrl = configured.softwareBaseUrl;
  updates.firmwareBaseUrl = configured.firmwareBaseUrl;
  updates.currentVersion = configured.currentVersion;
  updates.fetchHelper = FetchHelperPath();
  fetcher.helperProgram = updates.fetchHelper;

  StartWorkers();
  // The tasks are queued in this order: a silent software check, a device refresh, then a silent
  // firmware check.
  PostTask(TASK_CHECK_SOFTWARE_SILENT);
  PostTask(TASK_REFRESH_DEVICES);
  PostTask(TASK_CHECK_FIRMWARE_SILENT);
  // The timer repeats until WatchdogStep returns false, and OnTimer then kills it.
  SetTimer(kWatchdogTimerId, kWatchdogPeriodMs, nullptr);
  return TRUE;
}

void DeviceMainDlg::InitUI(CRect client) {
  SetLayeredWindow(TRUE);
  const CRect none(0, 0, 0, 0);
  // Every control starts with an empty rectangle; UISize at the end gives each one its fixed
  // place.
  closeButton = AsFontControl(CreateControl(L"CImageButton", kButtonId, none, nullptr, 1, 1));
  settingsButton = AsFontControl(CreateControl(L"CImageButton", kButtonId, none, nullptr, 1, 1));
  unitPicture = AsFontControl(CreateArea(L"MPicture", kUnitId, none, nullptr, 1, 1));
  lampPicture = AsFontControl(CreateArea(L"MPicture", kLampId, none, nullptr, 1, 1));
  sensorPicture = AsFontControl(CreateArea(L"MPicture", kSensorId, none, nullptr, 1, 1));
  linkPicture = AsFontControl(CreateArea(L"MPicture", kLinkId, none, nullptr, 1, 1));
  versionText = AsFontControl(CreateControl(L"MText", kTextId, none, L"Version:1.0.0.21", 1, 1));
  deviceLabel = AsFontControl(CreateControl(L"MText", kTextId, none, L"Device:", 1, 1));

  if (closeButton) closeButton->SetImage(L"img_close.png", 4);
  if (settingsButton) settingsButton->SetImage(L"img_set.png", 4);
  // The link picture and the two texts start hidden because they belong to the settings page,
  // which OnLButtonDown reveals.
  if (linkPicture) {
    linkPicture->SetImage(L"img_FAQ.png", 1);
    linkPicture->SetVisible(FALSE);
  }
  for (Zelvo::MControlFont* text : {versionText, deviceLabel}) {
    if (!text) continue;
    text->SetFont(L"Alibaba-PuHuiTi-Medium", 28, Gdiplus::FontStyleBold);
    text->SetTextColor(Gdiplus::Color(255, 0, 0, 0));
    text->SetVisible(FALSE);
  }
  UISize(client);
}

void DeviceMainDlg::UISize(CRect client) {
  // A client 10 pixels wide or narrower leaves areas_ and the controls as they were; otherwise the
  // layout is fixed and does not scale with the client size.
  if (client.Width() <= 10) return;
  areas_[kCloseArea] = kCloseRect;
  areas_[kSettingsArea] = kSettingsRect;
  areas_[kSensorArea] = kSensorRect;
  areas_[kVersionArea] = kVersionRect;
  areas_[kUnitArea] = kUnitRect;
  areas_[kLampArea] = kLampRect;
  areas_[kLinkArea] = kLinkRect;
  areas_[kDeviceArea] = kDeviceRect;
  const std::pair<Zelvo::MControlFont*, CRect> placed[] = {
      {closeButton, kCloseRect},   {settingsButton, kSettingsRect}, {unitPicture, kUnitRect},
      {lampPicture, kLampRect},    {sensorPicture, kSensorRect},    {linkPicture, kLinkRect},
      {versionText, kVersionRect}, {deviceLabel, kDeviceRect}};
  for (const auto& [control, rect] : placed)
    if (control) control->SetRect(rect);
}

void DeviceMainDlg::ShowSettingsPictures() {
  // Any deviceType other than 0 shows the second sensor image; an ledSwitch other than 1 shows LED
  // off.
  if (sensorPicture) sensorPicture->SetImage(deviceType.load() == 0 ? L"img_dev_cpu.png" : L"img_dev_gpu.png", 1);
  if (unitPicture) unitPicture->SetImage(tempeType.load() == 0 ? L"img_temp_type1.png" : L"img_temp_type2.png", 1);
  if (lampPicture) lampPicture->SetImage(ledSwitch.load() == 1 ? L"img_led_on.png" : L"img_led_off.png", 1);
}

void DeviceMainDlg::ReloadSettings() {
  LoadSettings();
  ShowSettingsPictures();
  // The whole 500 x 350 window is redrawn, with no background erase.
  InvalidateRect(CRect(0, 0, kMainWidth, kMainHeight), FALSE);
}

BOOL DeviceMainDlg::OnMouseMove(UINT keys, CPoint point) {
  const BOOL result = MDialog::OnMouseMove(keys, point);
  // A redraw happens only when the pointer enters or leaves the close area, not on every move.
  const int32_t hover = areas_[kCloseArea].PtInRect(point) ? 1 : 0;
  if (hover != closeHover) {
    closeHover = hover;
    InvalidateRect(GetClientRectCached(), FALSE);
  }
  return result;
}

BOOL DeviceMainDlg::OnLButtonDown(UINT keys, CPoint point) {
  const BOOL result = MDialog::OnLButtonDown(keys, point);
  // The areas are tested in this order and the first that holds the point wins.
  if (areas_[kSensorArea].PtInRect(point)) {
    // On the settings page the toggle pictures are hidden, so a click on one returns at once, with
    // no write and no redraw.
    if (settingsPage == 1) return TRUE;
    // Any nonzero value becomes 0 and 0 becomes 1; the new value is stored at once as "1" or "0".
    deviceType = deviceType.load() != 0 ? 0 : 1;
    WriteSetting(kDeviceTypeSetting, deviceType.load() ? L"1" : L"0");
  } else if (areas_[kLampArea].PtInRect(point)) {
    if (settingsPage == 1) return TRUE;
    // ledSwitch alternates between 1 and 2: 1 becomes 2, and 2 or any other loaded value (0, for
    // example) becomes 1.
    ledSwitch = ledSwitch.load() == 1 ? 2 : 1;
    WriteSetting(kLedSwitchSetting, ledSwitch.load() == 2 ? L"2" : L"1");
  } else if (areas_[kUnitArea].PtInRect(point)) {
    if (settingsPage == 1) return TRUE;
    tempeType = tempeType.load() != 0 ? 0 : 1;
    WriteSetting(kTempeTypeSetting, tempeType.load() ? L"1" : L"0");
  } else if (areas_[kLinkArea].PtInRect(point)) {
    if (settingsPage == 1) OpenProductPage();
  } else if (areas_[kCloseArea].PtInRect(point)) {
    // Close only hides the window; the process, tray icon and workers carry on.
    ShowWindow(SW_HIDE);
  } else if (areas_[kSettingsArea].PtInRect(point)) {
    // Going to settings hides the three toggles and shows the link and texts; coming back does the
    // reverse, and the button's image swaps to match.
    const bool toSettings = settingsPage == 0;
    for (Zelvo::MControlFont* picture : {unitPicture, lampPicture, sensorPicture}) Show(picture, !toSettings);
    for (Zelvo::MControlFont* other : {linkPicture, versionText, deviceLabel}) Show(other, toSettings);
    if (settingsButton) settingsButton->SetImage(toSettings ? L"img_return.png" : L"img_set.png", 4);
    settingsPage = toSettings ? 1 : 0;
  }
  // Every click, even one outside all areas, refreshes the pictures and redraws the client.
  ShowSettingsPictures();
  InvalidateRect(GetClientRectCached(), FALSE);
  return result;
}

BOOL DeviceMainDlg::OnLButtonUp(UINT keys, CPoint point) { return MDialog::OnLButtonUp(keys, point); }

void DeviceMainDlg::OnTimer(UINT id) {
  if (id != kWatchdogTimerId) return;
  if (!WatchdogStep()) ::KillTimer(GetSafeHwnd(), kWatchdogTimerId);
}

LRESULT DeviceMainDlg::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_DEVICECHANGE:
      // lParam points at the record passed by DeviceChangeToWindow and is valid only during this
      // synchronous call.
      HandleDeviceChangeMessage(static_cast<UINT>(wParam),
                                reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(lParam));
      return 0;
    // This message also carries download progress from postProgress (wParam the progress, lParam
    // 0), which OnTrayNotify lets through its default case.
    case kTrayCallbackMessage:
      OnTrayNotify(lParam);
      return 0;
    case kCheckResultMessage:
      return OnCheckResult(wParam, lParam);
    case kDeviceLabelMessage:
      if (deviceLabel) deviceLabel->SetTitle(DeviceLabelText().GetString());
      return 0;
    case kInstallFailedMessage: {
      // The handler owns the CString posted by tellUser and frees it here; a null lParam shows
      // nothing.
      std::unique_ptr<CString> text(reinterpret_cast<CString*>(lParam));
      if (text) AskUpdateQuestion(*text, L"Velmora Quillon Updates", false);
      return 0;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kExitCommand:
          // The tray icon is removed first because _exit in EndProcessNow runs no destructors.
          RemoveTrayIcon();
          EndProcessNow();
          return 0;
        case kFirmwareCheckCommand:
          PostTask(TASK_CHECK_FIRMWARE);
          // Check commands are queued and still reach MDialog's handler through the break.
          break;
        case kSoftwareCheckCommand:
          PostTask(TASK_CHECK_SOFTWARE);
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
  return MDialog::OnWindowMessage(msg, wParam, lParam);
}

void DeviceMainDlg::CloseMain() {
  StopWorkers();
  RemoveTrayIcon();
  DestroyWindow();
}

void DeviceMainDlg::AddTrayIcon() {
  trayIcon_.hIcon = Zelvo::MRender::LoadIconFromFile(Zelvo::GetSkinFolder() + L"Frostel.ico");
  trayIcon_.hWnd = GetSafeHwnd();
  trayIcon_.uID = kTrayIconId;
  trayIcon_.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  trayIcon_.uCallbackMessage = kTrayCallbackMessage;
  const std::wstring tip(kAppTitle);
  const size_t length = std::min<size_t>(tip.size(), 127);
  tip.copy(trayIcon_.szTip, length);
  trayIcon_.szTip[length] = 0;
  // The menu and the image file are set only when the shell accepted the icon.
  trayAdded_ = Shell_NotifyIconW(NIM_ADD, &trayIcon_) != FALSE;
  if (trayAdded_) {
    static const platform::NotifyMenuEntry kMenu[] = {{kExitCommand, L"Exit"}};
    platform::SetNotifyIconMenu(trayIcon_.hWnd, kTrayIconId, kMenu, 1);
    // Every size the icon file holds, so each panel picks its own.
    platform::SetNotifyIconImageFile(trayIcon_.hWnd, kTrayIconId,
                                     (Zelvo::GetSkinFolder() + L"Frostel.ico").GetString());
  }
}

void DeviceMainDlg::RemoveTrayIcon() {
  // A second call, or one made after Exit or CloseMain, returns here, so the destructor may call
  // this again.
  if (!trayIcon_.hIcon && !trayAdded_) return;
  trayIcon_.hIcon = nullptr;
  if (trayAdded_) Shell_NotifyIconW(NIM_DELETE, &trayIcon_);
  trayAdded_ = false;
}

void DeviceMainDlg::OnTrayNotify(LPARAM mouseMessage) {
  switch (mouseMessage) {
    case WM_LBUTTONDOWN:
      BringForward();
      break;
    case WM_RBUTTONDOWN:
      // The status item's menu is the panel's to show: the one entry is "Exit" (command 100).
      break;
    default:
      break;  // moves, releases, double clicks and download progress (lParam 0)
  }
}

void DeviceMainDlg::BringForward() {
  HWND hwnd = GetSafeHwnd();
  if (!hwnd) return;
  ::SetForegroundWindow(hwnd);
  ShowWindow(SW_SHOWNORMAL);
  ::UpdateWindow(hwnd);
  ::BringWindowToTop(hwnd);
  // The window is placed from the current work area, so it follows a panel that has moved since
  // creation.
  RECT work{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const CRect rect = MainWindowRect(work);
  SetWindowPos(nullptr, rect.left, rect.top, kMainWidth, kMainHeight, SWP_NOZORDER);
}

void DeviceMainDlg::RegisterDeviceNotifications() {
  // A second call returns early, so the classes are never registered twice.
  if (deviceRecipient_) return;
  deviceRecipient_ = new DeviceChangeToWindow(*this);
  const GUID classes[] = {GUID_DEVINTERFACE_USB_DEVICE, GUID_DEVINTERFACE_DISK,
                          GUID_DEVINTERFACE_HID, GUID_DEVINTERFACE_NET};
  for (const GUID& guid : classes)
    deviceRegistrations_.push_back(::RegisterDeviceNotification(deviceRecipient_, guid));
}

void DeviceMainDlg::UnregisterDeviceNotifications() {
  // Every handle is released before the recipient is deleted, so no notification reaches a freed
  // object.
  for (HDEVNOTIFY registration : deviceRegistrations_) ::UnregisterDeviceNotification(registration);
  deviceRegistrations_.clear();
  delete deviceRecipient_;
  deviceRecipient_ = nullptr;
}

void DeviceMainDlg::CarryOutUpdateTask(int32_t code, int coolerFirmware) {
  // These sinks run on the update worker; all but endProgram capture only the HWND and reach the
  // window by posting messages.
  HWND hwnd = GetSafeHwnd();
  UpdateTaskSinks sinks;
  // The version offered travels with the message: the update state is the update worker's, and
  // a further check may change it before the window reads the message.
  sinks.postCheckResult = [hwnd](int32_t kind, int32_t newer, const CString& version) {
    // A CString is made only for a newer version. When the post fails the window never receives
    // it, so it is freed here; otherwise OnCheckResult frees it. A null lParam means the current
    // version is the latest.
    CString* offered = newer ? new CString(version) : nullptr;
    if (!::PostMessageW(hwnd, kCheckResultMessage, static_cast<WPARAM>(kind), reinterpret_cast<LPARAM>(offered)))
      delete offered;
  };
  sinks.postProgress = [hwnd](int32_t progress) {
    ::PostMessageW(hwnd, kTrayCallbackMessage, static_cast<WPARAM>(progress), 0);
  };
  // Read on the feed's worker when the code was taken (ReadCoolerFirmware).
  sinks.queryFirmware = [coolerFirmware](int& version) {
    // A negative value means no firmware version was read, and the query reports false.
    if (coolerFirmware < 0) return false;
    version = coolerFirmware;
    return true;
  };
  // The user hears of a failed installation in the window's message box; the program runs on.
  sinks.tellUser = [hwnd](const CString& text) {
    auto* copy = new CString(text);
    // When the window cannot take the message, the text is reported through ReportSystemFailure
    // instead.
    if (!::PostMessageW(hwnd, kInstallFailedMessage, 0, reinterpret_cast<LPARAM>(copy))) {
      delete copy;
      platform::ReportSystemFailure(platform::ToUtf8(text.str()));
    }
  };
  // This capture is of the window itself; EndProcessNow then runs on the update worker's thread.
  sinks.endProgram = [this] { EndProcessNow(); };
  RunUpdateTask(code, updates, fetcher, sinks, SilentChecksEnabled());
}


void DeviceMainDlg::SetDeviceLabelText(const CString& text) {
  // The base keeps the text and the posted message makes the window's thread copy it into the
  // label, so the control is touched only on that thread.
  CoolerFeed::SetDeviceLabelText(text);
  if (HWND hwnd = GetSafeHwnd()) ::PostMessageW(hwnd, kDeviceLabelMessage, 0, 0);
}

LRESULT DeviceMainDlg::OnCheckResult(WPARAM kind, LPARAM offered) {
  // Kind 1 is software and 2 is firmware; any other kind is ignored.
  if (kind != 1 && kind != 2) return 0;
  const std::unique_ptr<CString> version(reinterpret_cast<CString*>(offered));
  const bool software = kind == 1;
  const CString title = software ? L"Velmora Quillon Software Updates" : L"Velmora Quillon Firmware Updates";
  if (!version) {
    AskUpdateQuestion(software ? L"The software is the latest version!" : L"The Firmware is the latest version!", title,
                      false);
    return 0;
  }
  CString text;
  // Example: an offered "2.3" gives "Detected the latest version:v2.3, update now?".
  text.Format(L"%s:v%s, %s", L"Detected the latest version", version->GetString(), L"update now?");
  // Only answer 1 (YES) queues the installation, onto the same task queue as the checks.
  if (AskUpdateQuestion(text, title, true) == 1) PostTask(software ? TASK_INSTALL_SOFTWARE : TASK_INSTALL_FIRMWARE);
  return 0;
}

int DeviceMainDlg::AskUpdateQuestion(const CString& text, const CString& title, bool yesNo) {
  return static_cast<int>(ShowMessageBox(text, title, yesNo ? MB_KIND_YESNO : MB_KIND_OK));
}

// The window's icon for the desktop (task switchers, docks): the skin's Frostel.ico, the same
// picture the tray shows, in both sizes, when the program carries no icon resource of its own.
void DeviceMainDlg::SetIconFromSkin() {
  // Nothing changes when the window is not live or already has a big icon, such as the program
  // resource set just before.
  if (!IsLive() || ::SendMessageW(m_hWnd, WM_GETICON, ICON_BIG, 0) != 0) return;
  const CString path = Zelvo::GetSkinFolder() + L"Frostel.ico";
  const struct {
    WPARAM which;
    int metric;
  } sizes[] = {{ICON_BIG, SM_CXICON}, {ICON_SMALL, SM_CXSMICON}};
  for (const auto& size : sizes) {
    // Each slot is loaded at the system's size for it; a slot whose load fails stays unset.
    const int pixels = ::GetSystemMetrics(size.metric);
    HANDLE icon = LoadImageW(nullptr, path.GetString(), IMAGE_ICON, pixels, pixels, LR_LOADFROMFILE);
    if (icon != nullptr) ::SendMessageW(m_hWnd, WM_SETICON, size.which, reinterpret_cast<LPARAM>(icon));
  }
}

void DeviceMainDlg::OpenProductPage() { OpenInBrowser(ProductPageUrl()); }

// The loop's orderly end (which sweeps the server) is skipped here. The server sees its owner
// gone and leaves within a second; told to end, it goes at once, and nothing waits for it.
void DeviceMainDlg::EndProcessNow() {
  // _exit skips destructors and atexit handlers, so the server is asked to end first; nothing
  // waits for its answer.
  AskMonitorServerToEnd();
  _exit(0);
}

// The qualified name calls the free function; unqualified it would resolve to this member and call
// itself.
void DeviceMainDlg::RegisterStartupTask() { app::RegisterStartupTask(); }

}  // namespace app
