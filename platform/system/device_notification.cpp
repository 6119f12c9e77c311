/*
 * Keeps a process-wide, mutex-guarded list of recipient and interface-class registrations in
 * SystemProcessState, and passes each reported device change to the recipients whose class
 * matches. Registering appends an entry whose new numeric id is also its handle; unregistering
 * erases the entry with that id.
 */
#include "platform/system/device_notification.h"

#include <cwchar>
#include <vector>

#include "platform/system/system_state.h"

namespace platform {

DEV_BROADCAST_DEVICEINTERFACE_W MakeDeviceInterfaceRecord(const GUID& interfaceClass, const wchar_t* name) {
  // Zero-initialised, so dbcc_reserved is zero and a null name leaves dbcc_name all zeros.
  DEV_BROADCAST_DEVICEINTERFACE_W record{};
  record.dbcc_size = sizeof(record);
  record.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  record.dbcc_classguid = interfaceClass;
  // wcsncpy copies at most 511 characters and zero-fills the rest; a 600-character name keeps its
  // first 511, and the forced zero in the last slot terminates it either way.
  if (name) std::wcsncpy(record.dbcc_name, name, DEV_BROADCAST_DEVICEINTERFACE_W::kNameCapacity - 1);
  record.dbcc_name[DEV_BROADCAST_DEVICEINTERFACE_W::kNameCapacity - 1] = L'\0';
  return record;
}

void ReportDeviceChange(UINT event, const DEV_BROADCAST_DEVICEINTERFACE_W& header) {
  // Recipients are called without the lock, so that they may register or unregister in turn.
  std::vector<DeviceChangeRecipient*> matching;
  {
    SystemState& state = SystemProcessState();
    std::lock_guard<std::mutex> hold(state.deviceNotificationLock);
    for (const DeviceNotificationEntry& entry : state.deviceNotifications)
      if (entry.interfaceClass == header.dbcc_classguid) matching.push_back(entry.recipient);
  }
  for (DeviceChangeRecipient* recipient : matching) recipient->OnDeviceChangeNotification(event, header);
}

}  // namespace platform

using namespace platform;

HDEVNOTIFY RegisterDeviceNotification(DeviceChangeRecipient* recipient, const GUID& interfaceClass) {
  if (!recipient) return nullptr;
  SystemState& state = SystemProcessState();
  std::lock_guard<std::mutex> hold(state.deviceNotificationLock);
  DeviceNotificationEntry entry;
  entry.recipient = recipient;
  entry.interfaceClass = interfaceClass;
  // The pre-increment runs under the lock, so each registration gets a distinct id, which is the
  // handle Unregister searches for.
  entry.id = ++state.lastDeviceNotificationId;
  state.deviceNotifications.push_back(entry);
  return reinterpret_cast<HDEVNOTIFY>(entry.id);
}

BOOL UnregisterDeviceNotification(HDEVNOTIFY handle) {
  const auto id = reinterpret_cast<unsigned long>(handle);
  SystemState& state = SystemProcessState();
  std::lock_guard<std::mutex> hold(state.deviceNotificationLock);
  for (auto it = state.deviceNotifications.begin(); it != state.deviceNotifications.end(); ++it) {
    if (it->id == id) {
      state.deviceNotifications.erase(it);
      return TRUE;
    }
  }
  return FALSE;
}
