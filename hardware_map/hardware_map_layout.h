// The hardware data map: the 772-byte block the monitor server writes and the program reads.
// Its name, size and offsets are an interface between two processes and never change. This
// header is the one place that knows the layout, the one rule for writing a field (the server's)
// and the one rule for reading it (the program's).
#pragma once

#include <unistd.h>

#include <bit>
#include <cassert>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace hardware_map {

constexpr const char* kName = "brenvik_hardware_mapfile";
constexpr std::size_t kSize = 772;

constexpr std::size_t kCpuTemperature = 152;   // float, degrees Celsius
constexpr std::size_t kCpuDelivering = 156;    // float, > 0 once the server delivers data
constexpr std::size_t kGpu1Name = 160;         // zero-terminated 8-bit text, empty: no GPU
constexpr std::size_t kGpu1Temperature = 296;  // float, degrees Celsius
constexpr std::size_t kGpu2Name = 308;
constexpr std::size_t kGpu2Temperature = 444;
constexpr std::size_t kGpuNameSize = 136;

// The heartbeat, in bytes the fields above leave to the server: a marker, the serving process's
// id and the time of its last refresh (milliseconds of the system's monotonic clock, kept modulo
// 2^32). A map whose heartbeat is missing or older than kHeartbeatFreshMs holds no reading: its
// server has ended, crashed or hangs, and what it wrote last is not current.
constexpr std::size_t kHeartbeatMarker = 456;
constexpr std::size_t kHeartbeatPid = 460;
constexpr std::size_t kHeartbeatStamp = 464;
constexpr std::uint32_t kHeartbeatMarkerValue = 0x42485754;  // "TWHB" read as little-endian text
// The server refreshes once a second; three missed refreshes mean it is gone.
constexpr std::uint32_t kHeartbeatFreshMs = 3000;
// A stamp this little ahead of the reader's clock is one written just after the reader took it.
constexpr std::uint32_t kHeartbeatLeadMs = 1000;

// The program that starts a server names itself in the server's environment under this name
// ("PID:STARTTIME", see platform/system/process.h): the server leaves when that process has
// ended, and a sweep tells a leftover server from one that a running program uses.
constexpr const char* kServerOwnerVariable = "VQ_SERVER_OWNER";

// The block's name: one per user, since a named block on the system is visible to every user
// while the readings belong to one session ("<name>.<uid>"). VQ_HARDWARE_MAP_NAME names another
// block as it stands, which lets tests that run in parallel each use one of their own. Both the
// program and the server use this.
inline std::string Name() {
  const char* overridden = std::getenv("VQ_HARDWARE_MAP_NAME");
  if (overridden && *overridden) return overridden;
  return std::string(kName) + "." + std::to_string(static_cast<unsigned long>(geteuid()));
}

// Milliseconds of the monotonic clock, as the heartbeat stamp holds them.
inline std::uint32_t StampMs(std::chrono::steady_clock::time_point time) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch());
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms.count()));
}

inline std::uint32_t FromLittleEndian(std::uint32_t value) {
  if constexpr (std::endian::native == std::endian::little) {
    return value;
  } else {
    return __builtin_bswap32(value);
  }
}

// The reading rule: every word is one aligned 32-bit load, so a value the other process is
// writing at that moment is seen whole, old or new. (The map itself is page-aligned.)
inline std::uint32_t LoadWord(const unsigned char* map, std::size_t offset) {
  assert(reinterpret_cast<std::uintptr_t>(map + offset) % alignof(std::uint32_t) == 0 &&
         "map words are 4-byte aligned");
  return FromLittleEndian(
      __atomic_load_n(reinterpret_cast<const std::uint32_t*>(map + offset), __ATOMIC_ACQUIRE));
}

inline float LoadFloat(const unsigned char* map, std::size_t offset) {
  return std::bit_cast<float>(LoadWord(map, offset));
}

// Whether the name field at `offset` holds a name: only its first byte decides.
inline bool HasName(const unsigned char* map, std::size_t offset) {
  return __atomic_load_n(map + offset, __ATOMIC_ACQUIRE) != 0;
}

// The writing rule: one aligned 32-bit store per word; floats that are not finite are stored as 0.
inline void StoreWord(unsigned char* map, std::size_t offset, std::uint32_t value) {
  assert(reinterpret_cast<std::uintptr_t>(map + offset) % alignof(std::uint32_t) == 0 &&
         "map words are 4-byte aligned");
  __atomic_store_n(reinterpret_cast<std::uint32_t*>(map + offset), FromLittleEndian(value),
                   __ATOMIC_RELEASE);
}

inline void StoreFloat(unsigned char* map, std::size_t offset, float value) {
  if (!std::isfinite(value)) value = 0.0f;
  StoreWord(map, offset, std::bit_cast<std::uint32_t>(value));
}

// Stores a name (cut to kGpuNameSize - 1 bytes, always terminated). The reader decides by the
// first byte whether there is a GPU: a name being removed loses its first byte before the rest,
// a name being written gets it after the rest is in place.
inline void StoreName(unsigned char* map, std::size_t offset, std::string_view name) {
  unsigned char field[kGpuNameSize] = {};
  if (!name.empty())
    std::memcpy(field, name.data(), name.size() < sizeof field ? name.size() : sizeof field - 1);
  unsigned char* target = map + offset;
  if (std::memcmp(target, field, sizeof field) == 0) return;
  if (field[0] == 0) __atomic_store_n(target, static_cast<unsigned char>(0), __ATOMIC_RELEASE);
  std::memcpy(target + 1, field + 1, sizeof field - 1);
  __atomic_store_n(target, field[0], __ATOMIC_RELEASE);
}

// The server's heartbeat, written after every refresh.
inline void StoreHeartbeat(unsigned char* map, std::uint32_t pid, std::uint32_t stampMs) {
  StoreWord(map, kHeartbeatPid, pid);
  StoreWord(map, kHeartbeatStamp, stampMs);
  StoreWord(map, kHeartbeatMarker, kHeartbeatMarkerValue);
}

inline void ClearHeartbeat(unsigned char* map) {
  StoreWord(map, kHeartbeatMarker, 0);
  StoreWord(map, kHeartbeatStamp, 0);
  StoreWord(map, kHeartbeatPid, 0);
}

// Clears every reading and the heartbeat: what a server leaves when it ends.
inline void ClearReadings(unsigned char* map) {
  ClearHeartbeat(map);
  StoreFloat(map, kCpuTemperature, 0.0f);
  StoreFloat(map, kCpuDelivering, 0.0f);
  StoreName(map, kGpu1Name, {});
  StoreFloat(map, kGpu1Temperature, 0.0f);
  StoreName(map, kGpu2Name, {});
  StoreFloat(map, kGpu2Temperature, 0.0f);
}

// Whether a live server refreshed the map lately: the marker is there and the stamp is at most
// kHeartbeatFreshMs older (or kHeartbeatLeadMs newer) than `nowMs`.
inline bool HeartbeatIsFresh(const unsigned char* map, std::uint32_t nowMs) {
  if (LoadWord(map, kHeartbeatMarker) != kHeartbeatMarkerValue) return false;
  const std::uint32_t age = nowMs - LoadWord(map, kHeartbeatStamp);  // modulo 2^32
  return age <= kHeartbeatFreshMs || age >= 0u - kHeartbeatLeadMs;
}

// The process id the heartbeat names (0 when there is no heartbeat).
inline std::uint32_t HeartbeatPid(const unsigned char* map) {
  if (LoadWord(map, kHeartbeatMarker) != kHeartbeatMarkerValue) return 0;
  return LoadWord(map, kHeartbeatPid);
}

}  // namespace hardware_map
