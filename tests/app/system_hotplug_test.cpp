/*
 * Checks how udev hotplug events become Windows-style device-interface broadcasts and how those
 * broadcasts reach registered recipients. TranslateUdevEvent turns a set of udev facts into an
 * event code plus a DEV_BROADCAST_DEVICEINTERFACE_W record, or declines. UdevHotplugSource is only
 * started, dispatched and stopped. RegisterDeviceNotification, ReportDeviceChange and
 * UnregisterDeviceNotification act as a registry that passes each reported record to the
 * recipients registered for its class GUID. MakeDeviceInterfaceRecord builds the records and cuts
 * overlong names.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/cstring.h"
#include "platform/system/device_notification.h"
#include "platform/system/udev_hotplug.h"

namespace {

using platform::UdevEventFacts;

// One translation case holds the udev facts, whether a record is expected, and for reported cases
// the event code, whether the class is HID rather than USB device, and the full expected name: the
// device node, then #VID_xxxx&PID_yyyy when the ids are known.
struct TranslateCase {
  const char* what;
  UdevEventFacts facts;
  // When this is false, event, hidClass and name are never checked, because the loop moves
  // straight on to the next case.
  bool reported;
  UINT event;
  bool hidClass;
  const wchar_t* name;
};

TEST(UdevHotplug, EventsBecomeInterfaceRecordsWithTheMarker) {
  // Facts: action, subsystem, devtype, devnode, hidId, vendorId, modelId, product.
  const TranslateCase cases[] = {
      {"hidraw arrival", {"add", "hidraw", "", "/dev/hidraw3", "0003:00001A2C:0000434D", "", "", ""},
       true, DBT_DEVICEARRIVAL, true, L"/dev/hidraw3#VID_1A2C&PID_434D"},
      {"hidraw removal", {"remove", "hidraw", "", "/dev/hidraw3", "0003:00001A2C:0000434D", "", "", ""},
       true, DBT_DEVICEREMOVECOMPLETE, true, L"/dev/hidraw3#VID_1A2C&PID_434D"},
      {"usb device by udev ids", {"add", "usb", "usb_device", "/dev/bus/usb/001/005", "", "1a2c", "434d", ""},
       true, DBT_DEVICEARRIVAL, false, L"/dev/bus/usb/001/005#VID_1A2C&PID_434D"},
      {"usb device removal by the kernel's PRODUCT", {"remove", "usb", "usb_device", "/dev/bus/usb/001/005", "", "", "", "1a2c/434d/100"},
       true, DBT_DEVICEREMOVECOMPLETE, false, L"/dev/bus/usb/001/005#VID_1A2C&PID_434D"},
      {"short ids are padded", {"add", "usb", "usb_device", "/dev/bus/usb/002/003", "", "", "", "46d/c52b/1201"},
       true, DBT_DEVICEARRIVAL, false, L"/dev/bus/usb/002/003#VID_046D&PID_C52B"},
      {"ids unknown: the node only", {"add", "hidraw", "", "/dev/hidraw9", "", "", "", ""},
       true, DBT_DEVICEARRIVAL, true, L"/dev/hidraw9"},
      {"malformed HID_ID ignored", {"add", "hidraw", "", "/dev/hidraw9", "0003:XYZ", "", "", ""},
       true, DBT_DEVICEARRIVAL, true, L"/dev/hidraw9"},
      {"usb interface: not reported", {"add", "usb", "usb_interface", "", "", "1a2c", "434d", ""}, false, 0, false, L""},
      {"change: not reported", {"change", "hidraw", "", "/dev/hidraw3", "0003:00001A2C:0000434D", "", "", ""}, false, 0, false, L""},
      {"bind: not reported", {"bind", "usb", "usb_device", "/dev/bus/usb/001/005", "", "1a2c", "434d", ""}, false, 0, false, L""},
      {"other subsystem: not reported", {"add", "input", "", "/dev/input/event3", "", "", "", ""}, false, 0, false, L""},
  };
  // Ids come from hidId for hidraw, whose fields 00001A2C and 0000434D give 1A2C and 434D. For usb
  // devices they come from vendorId/modelId or from product. For example, product 46d/c52b/1201
  // gives VID_046D&PID_C52B: upper case, padded to four digits.
  for (const TranslateCase& c : cases) {
    UINT event = 0;
    // The record is zero-initialized, so the checks below see only what the translation wrote into
    // it.
    DEV_BROADCAST_DEVICEINTERFACE_W record{};
    ASSERT_EQ(platform::TranslateUdevEvent(c.facts, &event, &record), c.reported) << c.what;
    if (!c.reported) continue;
    EXPECT_EQ(event, c.event) << c.what;
    EXPECT_EQ(record.dbcc_devicetype, DBT_DEVTYP_DEVICEINTERFACE) << c.what;
    EXPECT_TRUE(record.dbcc_classguid == (c.hidClass ? GUID_DEVINTERFACE_HID : GUID_DEVINTERFACE_USB_DEVICE)) << c.what;
    EXPECT_EQ(std::wstring(record.dbcc_name), std::wstring(c.name)) << c.what;
  }
}

TEST(UdevHotplug, StartsOrDeclinesWithoutCrashing) {
  // Build machines have no udev daemon; either way the source must be usable or cleanly absent.
  platform::UdevHotplugSource source;
  if (source.Start()) {
    EXPECT_GE(source.fd(), 0);
    source.Dispatch();  // nothing pending: returns at once
  } else {
    EXPECT_EQ(source.fd(), -1);
  }
  // Stop must leave fd at -1 whether or not Start succeeded, and a Dispatch after Stop must still
  // just return.
  source.Stop();
  EXPECT_EQ(source.fd(), -1);
  source.Dispatch();
}

// Records every notification in arrival order, so a test can compare the event codes and names
// that each recipient saw.
class Recorder : public platform::DeviceChangeRecipient {
 public:
  void OnDeviceChangeNotification(UINT event, const DEV_BROADCAST_DEVICEINTERFACE_W& header) override {
    events.push_back(event);
    names.push_back(header.dbcc_name);
  }
  std::vector<UINT> events;
  std::vector<std::wstring> names;
};

TEST(DeviceNotification, DeliversByInterfaceClassUntilUnregistered) {
  Recorder hidOnly, both;
  // One recipient may be registered more than once: both gets one handle for HID and another for
  // USB device, and each handle is distinct.
  HDEVNOTIFY a = ::RegisterDeviceNotification(&hidOnly, GUID_DEVINTERFACE_HID);
  HDEVNOTIFY b = ::RegisterDeviceNotification(&both, GUID_DEVINTERFACE_HID);
  HDEVNOTIFY c = ::RegisterDeviceNotification(&both, GUID_DEVINTERFACE_USB_DEVICE);
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a, b);
  // A null recipient is refused with a null handle rather than registered.
  EXPECT_EQ(::RegisterDeviceNotification(nullptr, GUID_DEVINTERFACE_HID), nullptr);

  platform::ReportDeviceChange(DBT_DEVICEARRIVAL, platform::MakeDeviceInterfaceRecord(GUID_DEVINTERFACE_HID, L"h"));
  platform::ReportDeviceChange(DBT_DEVICEREMOVECOMPLETE, platform::MakeDeviceInterfaceRecord(GUID_DEVINTERFACE_USB_DEVICE, L"u"));
  // No recipient registered the disk class, so this record reaches nobody and neither names list
  // gains d.
  platform::ReportDeviceChange(DBT_DEVICEARRIVAL, platform::MakeDeviceInterfaceRecord(GUID_DEVINTERFACE_DISK, L"d"));
  EXPECT_EQ(hidOnly.names, (std::vector<std::wstring>{L"h"}));
  EXPECT_EQ(both.names, (std::vector<std::wstring>{L"h", L"u"}));
  EXPECT_EQ(both.events, (std::vector<UINT>{DBT_DEVICEARRIVAL, DBT_DEVICEREMOVECOMPLETE}));

  EXPECT_TRUE(::UnregisterDeviceNotification(a));
  // Unregistering the same handle a second time reports failure.
  EXPECT_FALSE(::UnregisterDeviceNotification(a));
  platform::ReportDeviceChange(DBT_DEVICEARRIVAL, platform::MakeDeviceInterfaceRecord(GUID_DEVINTERFACE_HID, L"h2"));
  // Once a is gone, hidOnly keeps its single h, while both still receives h2 through b and so
  // reaches three names.
  EXPECT_EQ(hidOnly.names.size(), 1u);
  EXPECT_EQ(both.names.size(), 3u);
  ::UnregisterDeviceNotification(b);
  ::UnregisterDeviceNotification(c);
}

TEST(DeviceNotification, LongNamesAreCutInsideTheRecord) {
  const std::wstring longName(2000, L'x');
  const auto record = platform::MakeDeviceInterfaceRecord(GUID_DEVINTERFACE_HID, longName.c_str());
  // The 2000-character name is cut to kNameCapacity - 1 characters, so the terminating null still
  // fits in the fixed array and the wstring stops there.
  EXPECT_EQ(std::wstring(record.dbcc_name).size(), static_cast<size_t>(DEV_BROADCAST_DEVICEINTERFACE_W::kNameCapacity - 1));
}

}  // namespace
