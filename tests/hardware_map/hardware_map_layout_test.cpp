// The map's reading and writing rules shared by the server and the program.
#include "hardware_map/hardware_map_layout.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// StoreHeartbeat writes pid 42 and the stamp along with its marker; zeroing the marker word leaves
// the heartbeat unrecognised, so it is not fresh and its pid reads 0. Cases count as fresh when
// now is at most kHeartbeatFreshMs past the stamp, or the stamp at most kHeartbeatLeadMs ahead of
// now. The wrap case has stamp 0xFFFFFF00 and now 0x100, 512 apart across the 32-bit wrap.
TEST(HardwareMapLayout, HeartbeatIsFreshOnlyWithinItsWindow) {
  const struct {
    const char* what;
    bool marker;
    std::uint32_t stamp;
    std::uint32_t now;
    bool fresh;
  } cases[] = {
      {"just written", true, 5000, 5000, true},
      {"at the limit", true, 5000, 5000 + hardware_map::kHeartbeatFreshMs, true},
      {"one ms past it", true, 5000, 5001 + hardware_map::kHeartbeatFreshMs, false},
      {"a day old", true, 5000, 5000 + 86'400'000, false},
      {"written just after the reader's clock", true, 5000 + hardware_map::kHeartbeatLeadMs, 5000, true},
      {"too far ahead", true, 5001 + hardware_map::kHeartbeatLeadMs, 5000, false},
      {"across the wrap of the stamp", true, 0xFFFFFF00u, 0x00000100u, true},
      {"no marker", false, 5000, 5000, false},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh zeroed map; alignas(4) puts word stores on aligned addresses.
    alignas(4) unsigned char map[hardware_map::kSize] = {};
    hardware_map::StoreHeartbeat(map, 42, c.stamp);
    if (!c.marker) hardware_map::StoreWord(map, hardware_map::kHeartbeatMarker, 0);
    EXPECT_EQ(hardware_map::HeartbeatIsFresh(map, c.now), c.fresh) << c.what;
    EXPECT_EQ(hardware_map::HeartbeatPid(map), c.marker ? 42u : 0u) << c.what;
  }
}

// An all-ones heartbeat must leave every reading intact. ClearReadings must then leave every byte
// of the map zero, heartbeat included.
TEST(HardwareMapLayout, TheHeartbeatLivesOutsideTheFieldsTheProgramReads) {
  alignas(4) unsigned char map[hardware_map::kSize] = {};
  hardware_map::StoreHeartbeat(map, 0xFFFFFFFFu, 0xFFFFFFFFu);
  hardware_map::StoreFloat(map, hardware_map::kCpuTemperature, 45.5f);
  hardware_map::StoreFloat(map, hardware_map::kCpuDelivering, 318.65f);
  hardware_map::StoreName(map, hardware_map::kGpu1Name, "gpu one");
  hardware_map::StoreFloat(map, hardware_map::kGpu1Temperature, 50.0f);
  hardware_map::StoreName(map, hardware_map::kGpu2Name, "gpu two");
  hardware_map::StoreFloat(map, hardware_map::kGpu2Temperature, 60.0f);
  EXPECT_EQ(hardware_map::LoadFloat(map, hardware_map::kCpuTemperature), 45.5f);
  EXPECT_EQ(hardware_map::LoadFloat(map, hardware_map::kGpu1Temperature), 50.0f);
  EXPECT_EQ(hardware_map::LoadFloat(map, hardware_map::kGpu2Temperature), 60.0f);
  EXPECT_TRUE(hardware_map::HasName(map, hardware_map::kGpu2Name));
  EXPECT_EQ(hardware_map::HeartbeatPid(map), 0xFFFFFFFFu);

  hardware_map::ClearReadings(map);
  // Stops at the first nonzero byte and names its offset.
  for (std::size_t i = 0; i < hardware_map::kSize; ++i) ASSERT_EQ(map[i], 0) << "byte " << i;
}

TEST(HardwareMapLayout, NamesAreCutAndAlwaysTerminated) {
  alignas(4) unsigned char map[hardware_map::kSize] = {};
  // Filling with 'x' makes any byte the store leaves alone visible.
  std::memset(map, 'x', sizeof map);
  // A 500-character name keeps kGpuNameSize − 1 characters and puts a terminator in the last byte
  // of its field.
  hardware_map::StoreName(map, hardware_map::kGpu1Name, std::string(500, 'n'));
  EXPECT_EQ(map[hardware_map::kGpu1Name + hardware_map::kGpuNameSize - 2], 'n');
  EXPECT_EQ(map[hardware_map::kGpu1Name + hardware_map::kGpuNameSize - 1], 0);
  EXPECT_EQ(map[hardware_map::kGpu1Name + hardware_map::kGpuNameSize], 'x') << "the next field is untouched";
  // Storing an empty name leaves no name at all.
  hardware_map::StoreName(map, hardware_map::kGpu1Name, "");
  EXPECT_FALSE(hardware_map::HasName(map, hardware_map::kGpu1Name));
}

TEST(HardwareMapLayout, EachUserHasABlockOfTheirOwnUnlessATestNamesOne) {
  // Without the variable, the name is the fixed prefix plus the effective user id; with it, the
  // variable's value is used as it is. The variable is unset at the end so later tests see the
  // default.
  unsetenv("VQ_HARDWARE_MAP_NAME");
  EXPECT_EQ(hardware_map::Name(), "brenvik_hardware_mapfile." + std::to_string(geteuid()));
  setenv("VQ_HARDWARE_MAP_NAME", "vq_layout_test", 1);
  EXPECT_EQ(hardware_map::Name(), "vq_layout_test");
  unsetenv("VQ_HARDWARE_MAP_NAME");
}

}  // namespace
