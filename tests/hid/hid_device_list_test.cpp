// The device list against simulated coolers: what it opens, what it sends, what it reads back.
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "tests/hid/virtual_cooler_fixture.h"

namespace {

using HidDeviceListTest = VirtualCoolerTest;

// Hex text for that many zero bytes, two characters each, as the log writes them.
std::string Zeros(size_t bytes) { return std::string(bytes * 2, '0'); }

TEST_F(HidDeviceListTest, TwoCoolersGiveTwoRecordsAndTheSameReportInEnumerationOrder) {
  Configure("count=2,release=0x0123");
  app::CHidDeviceList& list = Refresh();
  ASSERT_EQ(list.Count(), 2);
  // Each record carries its position in the list and the ids and release from the settings. It
  // also holds the path of the display collection and an open device.
  for (int i = 0; i < 2; ++i) {
    const app::HidDeviceRecord* record = list.Record(i);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->index, i);
    EXPECT_EQ(record->vendorId, 0x1A2C);
    EXPECT_EQ(record->productId, 0x434D);
    EXPECT_EQ(record->releaseNumber, 0x0123);
    EXPECT_STREQ(record->path, ("/dev/hidraw-virtual-cooler/" + std::to_string(i) + "/display").c_str());
    EXPECT_NE(record->device, nullptr);
  }
  // Each cooler's other collection was opened and closed again; only the displays stay open.
  EXPECT_EQ(virtual_cooler_stat("opens"), 4);
  EXPECT_EQ(virtual_cooler_stat("open_handles"), 2);

  std::vector<unsigned char> report = DisplayReport();
  EXPECT_TRUE(list.WriteAll(report.data(), report.size()));
  // A log line is the cooler's index, a space and the report in hex. Six leading bytes plus 59
  // zeros make the 65-byte report, sent to cooler 0 and then cooler 1.
  std::string sent = "07ffff000405" + Zeros(59);
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"0 " + sent, "1 " + sent}));
}

TEST_F(HidDeviceListTest, AWriteSendsExactlyTheReportItWasGiven) {
  Configure("count=1");
  app::CHidDeviceList& list = Refresh();
  ASSERT_EQ(list.Count(), 1);
  std::vector<unsigned char> buffer(80, 0xCC);  // bytes past the report's size must not be sent
  buffer[0] = 0x07;
  buffer[63] = 0xAB;
  buffer[64] = 0xCD;  // the last byte of the report arrives as given
  // Only kDisplayReportSize bytes are passed, so the 0xCC bytes from index 65 on must not reach
  // the log.
  EXPECT_TRUE(list.WriteAll(buffer.data(), app::kDisplayReportSize));
  std::vector<unsigned char> expected(buffer.begin(), buffer.begin() + app::kDisplayReportSize);
  EXPECT_EQ(LogLines(), (std::vector<std::string>{LogLine(0, expected)}));
}

// A cooler without the display collection has its other collection opened and closed, leaving no
// record and no handle.
TEST_F(HidDeviceListTest, CoolerWithoutDisplayCollectionGivesNoRecord) {
  Configure("count=1,display=0");
  app::CHidDeviceList& list = Refresh();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(virtual_cooler_stat("opens"), 1);
  EXPECT_EQ(virtual_cooler_stat("closes"), 1);
}

// The two opens are cooler 0's two collections; the device with other ids is never opened.
TEST_F(HidDeviceListTest, OtherDevicesAreNotOpened) {
  Configure("count=2,vid.1=0x046D,pid.1=0xC52B");
  app::CHidDeviceList& list = Refresh();
  ASSERT_EQ(list.Count(), 1);
  EXPECT_STREQ(list.Record(0)->path, "/dev/hidraw-virtual-cooler/0/display");
  EXPECT_EQ(virtual_cooler_stat("opens"), 2);
}

TEST_F(HidDeviceListTest, WriteAllIsFalseBeforeTheFirstRefreshAndTrueAfterOneThatFoundNothing) {
  Configure("count=0");
  app::CHidDeviceList& list = app::CHidDeviceList::GetDeviceList();
  std::vector<unsigned char> report = DisplayReport();
  EXPECT_FALSE(list.IsOpened());
  EXPECT_FALSE(list.WriteAll(report.data(), report.size()));

  Refresh();
  EXPECT_EQ(list.Count(), 0);
  // A list that found nothing counts as a successful write with nothing sent.
  EXPECT_TRUE(list.WriteAll(report.data(), report.size()));
  EXPECT_TRUE(LogLines().empty());
  EXPECT_EQ(virtual_cooler_stat("feature_writes"), 0);
}

TEST_F(HidDeviceListTest, SecondCloseAllDoesNothing) {
  Configure("count=1");
  app::CHidDeviceList& list = Refresh();
  ASSERT_EQ(list.Count(), 1);
  // CloseAll closes every handle and empties the list, returning it to its state before the first
  // Refresh, so WriteAll fails again.
  list.CloseAll();
  EXPECT_FALSE(list.IsOpened());
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(virtual_cooler_stat("open_handles"), 0);
  long closes = virtual_cooler_stat("closes");
  list.CloseAll();
  EXPECT_EQ(virtual_cooler_stat("closes"), closes);
  std::vector<unsigned char> report = DisplayReport();
  EXPECT_FALSE(list.WriteAll(report.data(), report.size()));
}

TEST_F(HidDeviceListTest, RefreshReopensWithoutLeakingDevices) {
  Configure("count=2");
  // Each Refresh closes the previous handles, so the count stays at two across rounds.
  for (int round = 0; round < 3; ++round) {
    app::CHidDeviceList& list = Refresh();
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Record(0)->index, 0);
    EXPECT_EQ(list.Record(1)->index, 1);
    EXPECT_EQ(virtual_cooler_stat("open_handles"), 2);
  }
}

TEST_F(HidDeviceListTest, CoolerThatCannotBeOpenedIsSkipped) {
  Configure("count=2,fail.0=open");
  app::CHidDeviceList& list = Refresh();
  // The remaining record is numbered 0 even though it is cooler 1: index is the position in the
  // list.
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Record(0)->index, 0);
  EXPECT_STREQ(list.Record(0)->path, "/dev/hidraw-virtual-cooler/1/display");
}

TEST_F(HidDeviceListTest, ProductStringIsKeptAndEmptyWhenUnreadable) {
  // The UTF-8 product string comes back as the wide string. A failed product read leaves the name
  // empty but keeps the record.
  Configure("count=2,product=Quillon Test \xC2\xB0,fail.1=product");
  app::CHidDeviceList& list = Refresh();
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Record(0)->productName, L"Quillon Test \u00B0");
  EXPECT_TRUE(list.Record(1)->productName.IsEmpty());
}

// Paths that fill the record's field exactly are kept; longer ones are refused whole, never cut.
TEST_F(HidDeviceListTest, PathLongerThanTheRecordFieldIsRefused) {
  struct Case {
    int length;
    bool kept;
  };
  // 1023 characters are kept, while 1024 or 5000 are refused. A refused cooler 0 makes cooler 1
  // the first record, and open_handles matching Count shows no refused device is left open.
  for (Case c : {Case{1023, true}, Case{1024, false}, Case{5000, false}}) {
    SCOPED_TRACE(c.length);
    Configure("count=2,pathlen.0=" + std::to_string(c.length));
    app::CHidDeviceList& list = Refresh();
    ASSERT_EQ(list.Count(), c.kept ? 2 : 1);
    const app::HidDeviceRecord* first = list.Record(0);
    if (c.kept) {
      EXPECT_EQ(std::strlen(first->path), 1023u);
      // 29 characters cover the directory prefix up to and including "0/".
      EXPECT_EQ(std::string(first->path).substr(0, 29), "/dev/hidraw-virtual-cooler/0/");
    } else {
      EXPECT_STREQ(first->path, "/dev/hidraw-virtual-cooler/1/display");
    }
    EXPECT_EQ(virtual_cooler_stat("open_handles"), list.Count());
  }
}

// One firmware query: a case name, the simulator settings, the expected result and version, and
// what the simulator must have seen.
struct QueryCase {
  const char* name;
  const char* settings;
  bool ok;
  int version;
  long reads;        // successful reads of the answer
  bool requestSent;  // the query appears in the log
};

// Lets gtest print a case as its name and settings.
void PrintTo(const QueryCase& c, std::ostream* out) { *out << c.name << " (" << c.settings << ")"; }

class FirmwareQueryTest : public VirtualCoolerTest, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(FirmwareQueryTest, AnswersOrFails) {
  const QueryCase& c = GetParam();
  Configure(c.settings);
  app::CHidDeviceList& list = Refresh();
  int version = -1;
  EXPECT_EQ(list.QueryFirmwareVersion(version), c.ok);
  if (c.ok) {
    EXPECT_EQ(version, c.version);
  }
  EXPECT_EQ(virtual_cooler_stat("feature_reads"), c.reads);
  std::vector<std::string> expected;
  if (c.requestSent) expected.push_back("0 07fd" + Zeros(62));  // 64 bytes, to the first cooler only
  EXPECT_EQ(LogLines(), expected);
}

// In OtherReportIdFirst, an answer with another report id arrives first, so two reads are needed.
// Only cooler 0 is asked, even when cooler 1 has another version. A failed read still sends the
// request, while a failed write or no cooler logs nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, FirmwareQueryTest,
    ::testing::Values(
        QueryCase{"AnswerAtOnce", "count=1,firmware=0x0106", true, 0x0106, 1, true},
        QueryCase{"OtherReportIdFirst", "count=1,firmware=0x0107,firstid=0x05", true, 0x0107, 2, true},
        QueryCase{"OnlyTheFirstCoolerIsAsked", "count=2,firmware=0x0106,firmware.1=0x0200", true, 0x0106, 1, true},
        QueryCase{"FailedReadIsNoVersion", "count=1,fail=read", false, 0, 0, true},
        QueryCase{"FailedWrite", "count=1,fail=write", false, 0, 0, false},
        QueryCase{"NoCooler", "count=0", false, 0, 0, false}),
    [](const ::testing::TestParamInfo<QueryCase>& info) { return std::string(info.param.name); });

TEST_F(HidDeviceListTest, QueryBeforeAnyRefreshFails) {
  Configure("count=1");
  int version = -1;
  EXPECT_FALSE(app::CHidDeviceList::GetDeviceList().QueryFirmwareVersion(version));
  // A failed query leaves version as it was and sends nothing.
  EXPECT_EQ(version, -1);
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(HidDeviceListTest, UnpluggedCoolerStaysListedAndItsWritesFailUntilTheNextRefresh) {
  Configure("count=2");
  app::CHidDeviceList& list = Refresh();
  ASSERT_EQ(list.Count(), 2);
  // The control file unplugs cooler 0. WriteAll still reports true and only cooler 1's write is
  // logged; the record stays listed until the next Refresh.
  WriteControl("plugged.0=0\n");
  std::vector<unsigned char> report = DisplayReport();
  EXPECT_TRUE(list.WriteAll(report.data(), report.size()));
  EXPECT_EQ(list.Count(), 2);
  std::string sent = "07ffff000405" + Zeros(59);
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"1 " + sent}));

  Refresh();
  ASSERT_EQ(list.Count(), 1);
  EXPECT_STREQ(list.Record(0)->path, "/dev/hidraw-virtual-cooler/1/display");
}

// Only meaningful as the first use of the list in its process, which is how ctest runs it.
TEST_F(HidDeviceListTest, FailedInitialisationIsRetriedAtEachEnumeration) {
  // Runs only as the sole test in a process where the list has not been initialised yet.
  if (virtual_cooler_stat("init_calls") != 0 || ::testing::UnitTest::GetInstance()->test_to_run_count() != 1) {
    GTEST_SKIP() << "needs a process of its own";
  }
  // Initialisation fails at construction and again at the enumeration, and nothing is enumerated.
  // Once the failure is removed, the next Refresh initialises a third time and finds the cooler.
  // Later Refreshes do not initialise again.
  WriteControl("fail=init");
  Configure("count=1");
  app::CHidDeviceList& list = Refresh();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(virtual_cooler_stat("enumerations"), 0);  // nothing is enumerated while uninitialised
  EXPECT_EQ(virtual_cooler_stat("init_calls"), 2);    // at construction and at the enumeration

  RemoveControl();
  Refresh();
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(virtual_cooler_stat("init_calls"), 3);
  Refresh();
  EXPECT_EQ(virtual_cooler_stat("init_calls"), 3);  // initialised once for good
}

}  // namespace
