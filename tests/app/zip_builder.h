// Writes zip archives byte by byte, including the malformed and hostile ones real tools refuse to make: lying sizes,
// foreign methods, links, traversal names.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zip_builder {

struct Entry {
  std::string name;
  std::string data;     // the uncompressed contents
  uint16_t method = 0;  // 0 stored, 8 deflated; anything else stores the bytes as they are
  uint8_t host = 3;     // high byte of "version made by": 0 MS-DOS, 3 Unix
  uint32_t external = 0100644u << 16;
  uint16_t flags = 0;
  uint16_t dosDate = (40 << 9) | (1 << 5) | 2;    // 2020-01-02
  uint16_t dosTime = (12 << 11) | (30 << 5) | 5;  // 12:30:10
  std::string localExtra;
  std::optional<uint32_t> declaredSize;  // written in both headers instead of the real size
  std::optional<uint32_t> declaredCrc;
};

inline Entry File(std::string name, std::string data, uint32_t mode = 0100644) {
  Entry e;
  e.name = std::move(name);
  e.data = std::move(data);
  e.external = mode << 16;
  return e;
}

inline Entry Directory(std::string name) {
  Entry e;
  e.name = std::move(name);
  e.external = (040755u << 16) | 0x10;
  return e;
}

inline Entry DosEntry(std::string name, std::string data, uint32_t attributes) {
  Entry e = File(std::move(name), std::move(data));
  e.host = 0;
  e.external = attributes;
  return e;
}

// An extended-timestamp block with a modification and an access time.
inline std::string ExtendedTimestamp(uint32_t modified, uint32_t accessed) {
  std::string block = {'U', 'T', 9, 0, 3};
  for (uint32_t v : {modified, accessed})
    for (int i = 0; i < 4; ++i) block += static_cast<char>((v >> (8 * i)) & 0xFF);
  return block;
}

inline std::string Deflate(const std::string& data) {
  z_stream s{};
  deflateInit2(&s, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&s, data.size()) + 16, '\0');
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  s.avail_in = static_cast<uInt>(data.size());
  s.next_out = reinterpret_cast<Bytef*>(out.data());
  s.avail_out = static_cast<uInt>(out.size());
  deflate(&s, Z_FINISH);
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}

class Writer {
 public:
  void u16(std::string& to, uint32_t v) {
    to += static_cast<char>(v & 0xFF);
    to += static_cast<char>((v >> 8) & 0xFF);
  }
  void u32(std::string& to, uint32_t v) {
    u16(to, v & 0xFFFF);
    u16(to, v >> 16);
  }
};

// The archive of `entries`, in order.
inline std::string Build(const std::vector<Entry>& entries) {
  Writer w;
  std::string out, central;
  for (const Entry& e : entries) {
    const std::string stored = e.method == 8 ? Deflate(e.data) : e.data;
    const uint32_t crc = e.declaredCrc ? *e.declaredCrc
                                       : static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(e.data.data()),
                                                                     static_cast<uInt>(e.data.size())));
    const uint32_t size = e.declaredSize ? *e.declaredSize : static_cast<uint32_t>(e.data.size());
    const uint32_t offset = static_cast<uint32_t>(out.size());
    w.u32(out, 0x04034b50);
    w.u16(out, 20);
    w.u16(out, e.flags);
    w.u16(out, e.method);
    w.u16(out, e.dosTime);
    w.u16(out, e.dosDate);
    w.u32(out, crc);
    w.u32(out, static_cast<uint32_t>(stored.size()));
    w.u32(out, size);
    w.u16(out, static_cast<uint32_t>(e.name.size()));
    w.u16(out, static_cast<uint32_t>(e.localExtra.size()));
    out += e.name + e.localExtra + stored;

    w.u32(central, 0x02014b50);
    w.u16(central, (static_cast<uint32_t>(e.host) << 8) | 20);
    w.u16(central, 20);
    w.u16(central, e.flags);
    w.u16(central, e.method);
    w.u16(central, e.dosTime);
    w.u16(central, e.dosDate);
    w.u32(central, crc);
    w.u32(central, static_cast<uint32_t>(stored.size()));
    w.u32(central, size);
    w.u16(central, static_cast<uint32_t>(e.name.size()));
    w.u16(central, 0);  // extra
    w.u16(central, 0);  // comment
    w.u16(central, 0);  // disk
    w.u16(central, 0);  // internal attributes
    w.u32(central, e.external);
    w.u32(central, offset);
    central += e.name;
  }
  const uint32_t centralOffset = static_cast<uint32_t>(out.size());
  out += central;
  w.u32(out, 0x06054b50);
  w.u16(out, 0);
  w.u16(out, 0);
  w.u16(out, static_cast<uint32_t>(entries.size()));
  w.u16(out, static_cast<uint32_t>(entries.size()));
  w.u32(out, static_cast<uint32_t>(central.size()));
  w.u32(out, centralOffset);
  w.u16(out, 0);
  return out;
}

// An archive of `copies` one-byte entries that each promise `size` bytes: extracting it as promised would fill any
// disk.
inline std::string DiskFiller(int copies, uint32_t size) {
  std::vector<Entry> entries;
  for (int i = 0; i < copies; ++i) {
    Entry e = File("fill" + std::to_string(i), "x");
    e.declaredSize = size;
    entries.push_back(e);
  }
  return Build(entries);
}

}  // namespace zip_builder
