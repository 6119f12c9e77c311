/*
 * Sorts the thermal zones under a sysfs root into CPU temperature files, best kind first, and GPU
 * sensors, each with a name and a key. A zone's type file decides: a type containing "gpu" in any
 * case makes a GPU, and otherwise CpuTier ranks the zone or drops it. Zones without a readable
 * type are skipped.
 */
#include "server/thermal_zone_scan.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "hardware_map/hardware_map_layout.h"
#include "server/sysfs_reader.h"

namespace thermwatch {

namespace {

constexpr int kNotCpu = -1;

std::string Lowercase(std::string text) {
  for (char& ch : text) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return text;
}

// Expects a lowercased type. A lower tier is preferred, and kNotCpu drops the zone.
int CpuTier(const std::string& type) {
  if (type == "x86_pkg_temp") return 0;
  if (type.find("cpu") != std::string::npos) return 1;
  if (type.compare(0, 3, "soc") == 0 || type == "b0d4") return 2;
  if (type == "acpitz") return 3;
  return kNotCpu;
}

struct Zone {
  int number;
  std::string entry;
  std::string type;
  std::string folder;
};

}  // namespace

SensorPlan ScanThermalZones(const std::string& sysfsRoot) {
  const std::string base = sysfsRoot + "/class/thermal";
  std::vector<std::tuple<int, int, std::string>> cpus;  // tier, zone number, file
  std::vector<Zone> gpuZones;
  std::map<std::string, int> gpuTypeCount;

  for (const auto& [number, entry] : ListNumberedEntries(base, "thermal_zone")) {
    const std::string folder = base + "/" + entry;
    const std::string type = ReadTrimmedLine(folder + "/type");
    if (type.empty()) continue;
    const std::string lower = Lowercase(type);
    // Checked before CpuTier, so a type holding both "cpu" and "gpu" is a GPU.
    if (lower.find("gpu") != std::string::npos) {
      gpuZones.push_back({number, entry, type, folder});
      // Counted under the original spelling, so "GPU" and "gpu" are not twins.
      ++gpuTypeCount[type];
      continue;
    }
    const int tier = CpuTier(lower);
    if (tier != kNotCpu) cpus.emplace_back(tier, number, folder + "/temp");
  }
  // Tuples order by tier, then zone number, so x86_pkg_temp zones lead and ties keep numeric zone
  // order.
  std::sort(cpus.begin(), cpus.end());

  SensorPlan plan;
  for (auto& cpu : cpus) plan.cpuFiles.push_back(std::move(std::get<2>(cpu)));
  const std::size_t limit = hardware_map::kGpuNameSize - 1;
  for (const Zone& zone : gpuZones) {
    SysfsGpu gpu;
    // The zone folder is the key. Two zones both typed "gpu-thermal" become, for example,
    // "thermal_zone3 gpu-thermal" and "thermal_zone5 gpu-thermal".
    gpu.key = zone.folder;
    // The zone name goes first when the type is cut, so twins stay apart.
    gpu.name = gpuTypeCount[zone.type] > 1 ? SanitizeName(zone.entry + " " + zone.type, limit)
                                           : SanitizeName(zone.type, limit);
    gpu.files.push_back(zone.folder + "/temp");
    plan.gpus.push_back(std::move(gpu));
  }
  return plan;
}

}  // namespace thermwatch
