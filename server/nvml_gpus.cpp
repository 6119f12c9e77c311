/*
 * Finds NVIDIA GPUs and reads their core temperatures through the NVIDIA management library,
 * loaded at run time with dlopen. Rescan rebuilds the GPU list, loading the library on demand and
 * spacing out failed loads. Read then takes one temperature per listed GPU. The device handles in
 * the list come from the loaded library, so Unload empties the list before shutting the library
 * down.
 */
#include "server/nvml_gpus.h"

#include <dlfcn.h>

#include <cstdlib>
#include <type_traits>
#include <utility>

#include "hardware_map/hardware_map_layout.h"

namespace thermwatch {

namespace {

constexpr int kSuccess = 0;
// Read treats this result as the card being gone, not as one failed reading.
constexpr int kGpuIsLost = 15;
constexpr int kTemperatureGpu = 0;             // the GPU core sensor
constexpr unsigned int kNameBufferSize = 128;  // larger than the library's longest name
// About a minute between attempts while the library is absent or the driver is not up.
constexpr int kRescansBetweenAttempts = 12;

}  // namespace

std::string NvmlGpus::LibraryName() {
  const char* overridden = std::getenv("THERMWATCH_NVML");
  // An empty THERMWATCH_NVML counts as unset.
  return overridden && *overridden ? overridden : "libnvidia-ml.so.1";
}

NvmlGpus::NvmlGpus(std::string library) : library_(std::move(library)) {}

NvmlGpus::~NvmlGpus() { Unload(); }

bool NvmlGpus::Load() {
  void* module = dlopen(library_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) return false;
  // Casts each dlsym result to the type of the member it fills, so a missing symbol leaves that
  // member null.
  const auto find = [module](auto& function, const char* symbol) {
    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(module, symbol));
    return function != nullptr;
  };
  // && stops at the first missing symbol; init_ is called only once all six are found.
  const bool complete = find(init_, "nvmlInit_v2") && find(shutdown_, "nvmlShutdown") &&
                        find(count_, "nvmlDeviceGetCount_v2") &&
                        find(handleByIndex_, "nvmlDeviceGetHandleByIndex_v2") &&
                        find(name_, "nvmlDeviceGetName") &&
                        find(temperature_, "nvmlDeviceGetTemperature");
  // On any failure module_ stays null, so later Rescans count down before trying again.
  if (!complete || init_() != kSuccess) {
    dlclose(module);
    return false;
  }
  module_ = module;
  return true;
}

void NvmlGpus::Unload() {
  gpus_.clear();
  if (!module_) return;
  shutdown_();
  dlclose(module_);
  module_ = nullptr;
}

void NvmlGpus::Rescan() {
  gpus_.clear();
  if (!module_) {
    // After a failed load, the next 12 Rescans return at once with an empty list, and the 13th
    // tries Load again.
    if (rescansUntilRetry_ > 0) {
      --rescansUntilRetry_;
      return;
    }
    if (!Load()) {
      rescansUntilRetry_ = kRescansBetweenAttempts;
      return;
    }
  }
  unsigned int count = 0;
  if (count_(&count) != kSuccess) return;
  for (unsigned int index = 0; index < count; ++index) {
    void* device = nullptr;
    if (handleByIndex_(index, &device) != kSuccess || !device) continue;
    char buffer[kNameBufferSize] = {};
    std::string name;
    if (name_(device, buffer, sizeof buffer) == kSuccess) {
      // Forces a terminator even if the library filled the whole buffer.
      buffer[sizeof buffer - 1] = 0;
      name = SanitizeName(buffer, hardware_map::kGpuNameSize - 1);
    }
    if (name.empty()) name = "NVIDIA GPU " + std::to_string(index);
    // Index 1 with no usable name gives the key "nvml:1:NVIDIA GPU 1".
    gpus_.push_back({"nvml:" + std::to_string(index) + ":" + name, name, device});
  }
}

TemperatureRead NvmlGpus::Read(const Gpu& gpu) const {
  if (!module_) return {TemperatureRead::kGone, 0.0f};
  unsigned int celsius = 0;
  const int result = temperature_(gpu.device, kTemperatureGpu, &celsius);
  if (result == kGpuIsLost) return {TemperatureRead::kGone, 0.0f};
  // Any other failure, or a value above kMaxCelsius, yields a default read rather than kGone.
  if (result != kSuccess || celsius > static_cast<unsigned int>(kMaxCelsius)) return {};
  return {TemperatureRead::kValid, static_cast<float>(celsius)};
}

}  // namespace thermwatch
