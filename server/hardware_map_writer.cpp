/*
 * Writes sensor readings into the shared hardware map through hardware_map's store functions.
 * Publish writes each CPU and GPU field that has a reading and zeroes a field only on the refresh
 * where its reading disappears, tracked by the owned flags. Those flags start true, so the first
 * Publish also zeroes every absent field.
 */
#include "server/hardware_map_writer.h"

#include <cassert>

#include "hardware_map/hardware_map_layout.h"

namespace thermwatch {

namespace {

// Indexed by GPU slot: slot 0 uses the first GPU's fields and slot 1 the second's.
constexpr std::size_t kGpuNameOffsets[kMaxGpus] = {hardware_map::kGpu1Name,
                                                   hardware_map::kGpu2Name};
constexpr std::size_t kGpuTemperatureOffsets[kMaxGpus] = {hardware_map::kGpu1Temperature,
                                                          hardware_map::kGpu2Temperature};

}  // namespace

HardwareMapWriter::HardwareMapWriter(void* block) : block_(static_cast<unsigned char*>(block)) {
  assert(block_ && "the writer needs a view of the map");
}

void HardwareMapWriter::StoreFloat(std::size_t offset, float value) {
  hardware_map::StoreFloat(block_, offset, value);
}

void HardwareMapWriter::StoreName(std::size_t offset, const std::string& name) {
  hardware_map::StoreName(block_, offset, name);
}

void HardwareMapWriter::Beat(std::uint32_t pid, std::uint32_t stampMs) {
  hardware_map::StoreHeartbeat(block_, pid, stampMs);
}

void HardwareMapWriter::Clear() {
  hardware_map::ClearReadings(block_);
  // With ownership dropped, a later Publish touches a field again only once a reading for it
  // returns.
  cpuOwned_ = false;
  gpuOwned_[0] = gpuOwned_[1] = false;
}

void HardwareMapWriter::Publish(const SensorReadings& readings) {
  if (readings.cpuCelsius) {
    StoreFloat(hardware_map::kCpuTemperature, *readings.cpuCelsius);
    // A reading of -5 °C is stored here as 268.15, while no reading leaves 0.
    StoreFloat(hardware_map::kCpuDelivering, *readings.cpuCelsius + kKelvinOffset);
    cpuOwned_ = true;
  } else if (cpuOwned_) {
    StoreFloat(hardware_map::kCpuTemperature, 0.0f);
    StoreFloat(hardware_map::kCpuDelivering, 0.0f);
    cpuOwned_ = false;
  }

  for (std::size_t slot = 0; slot < kMaxGpus; ++slot) {
    if (slot < readings.gpus.size()) {
      // An empty name would read as "no GPU" while its temperature is there.
      const std::string& name = readings.gpus[slot].name;
      // An empty name in slot 0 is published as "GPU 1".
      StoreName(kGpuNameOffsets[slot], name.empty() ? "GPU " + std::to_string(slot + 1) : name);
      StoreFloat(kGpuTemperatureOffsets[slot], readings.gpus[slot].celsius);
      gpuOwned_[slot] = true;
    } else if (gpuOwned_[slot]) {
      StoreName(kGpuNameOffsets[slot], std::string());
      StoreFloat(kGpuTemperatureOffsets[slot], 0.0f);
      gpuOwned_[slot] = false;
    }
  }
}

}  // namespace thermwatch
