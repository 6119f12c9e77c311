// Process-wide state of the system services (listed in platform/process_state.h).
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/base/win_types.h"

namespace platform {

class DeviceChangeRecipient;
struct ResourceRegistry;

// One RegisterDeviceNotification: who hears about which device-interface class.
struct DeviceNotificationEntry {
  DeviceChangeRecipient* recipient = nullptr;
  GUID interfaceClass{};
  unsigned long id = 0;  // the handle given out, never reused
};

struct SystemState {
  std::mutex deviceNotificationLock;  // guards the two fields below
  std::vector<DeviceNotificationEntry> deviceNotifications;  // registered recipients, oldest first
  unsigned long lastDeviceNotificationId = 0;  // last handle given out

  std::mutex settingsReportLock;  // guards the field below
  // The settings file a write last refused (path and cause), so that the refusal is reported
  // once, not at every value written; cleared by a write that reads the file.
  std::string lastRefusedSettingsFile;

  std::once_flag resourcesOnce;
  ResourceRegistry* resources = nullptr;  // module resources registered at load; never freed
};

// The one record of this process, built on first use and never destroyed.
SystemState& SystemProcessState();

}  // namespace platform
