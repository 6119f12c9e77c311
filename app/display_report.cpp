/*
 * Turns the hardware map's CPU and GPU float readings into the cooler's feature report. Each
 * reading is truncated to an integer, converted to the chosen unit, and the CPU value is capped.
 * One value is then picked by deviceType and written as three decimal digits after the report id
 * and two 0xFF bytes.
 */
#include "app/display_report.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "hardware_map/hardware_map_layout.h"

namespace app {

int32_t ReadingToInteger(double reading) {
  if (!std::isfinite(reading)) return 0;
  const double truncated = std::trunc(reading);
  // Truncating first makes the comparison exact: 2147483647.9 truncates to 2147483647.0, which
  // equals the maximum, so it is held there.
  if (truncated >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (truncated <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(truncated);
}

int32_t ToDisplayUnit(int32_t celsius, int32_t tempeType) {
  if (tempeType != 1 || celsius == 0) return celsius;
  // For example, 25 gives 25 * 1.8 + 32 = 77, and -40 gives -40.
  return ReadingToInteger(static_cast<double>(celsius) * 1.8 + 32.0);
}

void BuildDisplayReport(const unsigned char* map, const FeedSettings& settings, unsigned char report[kDisplayReportSize]) {
  int32_t cpu = 0;
  int32_t gpu = 0;
  if (map) {
    cpu = ReadingToInteger(hardware_map::LoadFloat(map, hardware_map::kCpuTemperature));
    // The first GPU unless only the second one has a name.
    std::size_t gpuOffset = hardware_map::kGpu1Temperature;
    if (!hardware_map::HasName(map, hardware_map::kGpu1Name) && hardware_map::HasName(map, hardware_map::kGpu2Name))
      gpuOffset = hardware_map::kGpu2Temperature;
    gpu = ReadingToInteger(hardware_map::LoadFloat(map, gpuOffset));
  }
  cpu = ToDisplayUnit(cpu, settings.tempeType);
  gpu = ToDisplayUnit(gpu, settings.tempeType);
  // The cap comes after the unit conversion, so in Fahrenheit 100 °C (212) is held at 199; the GPU
  // value is not capped.
  if (cpu > kCpuDisplayLimit) cpu = kCpuDisplayLimit;
  int32_t value = settings.deviceType != 0 ? gpu : cpu;
  if (value < 0) value = 0;

  std::memset(report, 0, kDisplayReportSize);
  report[0] = kDisplayReportId;
  report[1] = 0xFF;
  report[2] = 0xFF;
  // With the display dark, the digit bytes keep the zeros from the memset.
  if (settings.ledSwitch == 1) {
    // Only the last three digits are shown: 187 gives 1, 8, 7, and a GPU value of 1234 gives 2, 3,
    // 4.
    report[3] = static_cast<unsigned char>((value / 100) % 10);
    report[4] = static_cast<unsigned char>((value / 10) % 10);
    report[5] = static_cast<unsigned char>(value % 10);
  }
}

}  // namespace app
