// Reading what other programs' drags carry, trusting none of it: image headers and file lists.
#include <cstring>
#include <string>

#include "platform/base/cstring.h"
#include "platform/x11/x11_dnd.h"

namespace platform::x11 {

namespace {

// Reads four bytes as one big-endian number: the bytes 00 00 01 00 give 256.
std::uint32_t Be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

}  // namespace

// Tries the PNG, BMP and JPEG layouts in that order and writes width and height only on success;
// each read is guarded by a size check first, so a truncated header gives false.
bool EncodedImageSize(const std::uint8_t* data, std::size_t size, long long* width, long long* height) {
  if (data == nullptr) return false;
  // In a PNG the IHDR chunk follows the 8-byte signature and a 4-byte length, so the width sits at
  // offset 16 and the height at offset 20.
  if (size >= 24 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0 && std::memcmp(data + 12, "IHDR", 4) == 0) {
    *width = Be32(data + 16);
    *height = Be32(data + 20);
    return true;
  }
  if (size >= 26 && data[0] == 'B' && data[1] == 'M') {
    std::int32_t w = 0, h = 0;
    std::uint32_t header = 0;
    std::memcpy(&header, data + 14, 4);
    // A 12-byte header stores the sizes as 16-bit values; larger headers store signed 32-bit ones,
    // and the height's sign is dropped below so a top-down image reports its real height.
    if (header == 12) {
      std::uint16_t w16, h16;
      std::memcpy(&w16, data + 18, 2);
      std::memcpy(&h16, data + 20, 2);
      w = w16;
      h = h16;
    } else {
      std::memcpy(&w, data + 18, 4);
      std::memcpy(&h, data + 22, 4);
    }
    *width = w;
    *height = h < 0 ? -static_cast<long long>(h) : h;
    return true;
  }
  if (size >= 4 && data[0] == 0xFF && data[1] == 0xD8) {
    // Walk the JPEG markers to the first frame header.
    std::size_t at = 2;
    // Each segment is FF, a marker byte and a big-endian length that counts itself but not the
    // marker: an APP0 segment of length 16 at offset 2 moves `at` to 20.
    while (at + 4 <= size) {
      if (data[at] != 0xFF) return false;
      const std::uint8_t marker = data[at + 1];
      // A padding FF byte is stepped over one byte at a time.
      if (marker == 0xFF) {
        ++at;
        continue;
      }
      const std::size_t length = (std::size_t{data[at + 2]} << 8) | data[at + 3];
      // Markers C0 to CF, other than the three excluded values, carry a frame header: height and
      // then width, both big-endian, after the length and a one-byte precision.
      const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
      if (frame) {
        if (at + 9 > size) return false;
        *height = (static_cast<long long>(data[at + 5]) << 8) | data[at + 6];
        *width = (static_cast<long long>(data[at + 7]) << 8) | data[at + 8];
        return true;
      }
      // A length below 2 would not move past the length field itself, so the walk ends there.
      if (length < 2) return false;
      at += 2 + length;
    }
  }
  return false;
}

namespace {

int HexValue(std::uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Lines end at CR or LF, so a CRLF pair leaves an empty line that is skipped; lines starting with
// '#' are comments.
std::vector<std::wstring> ParseUriList(const std::uint8_t* data, std::size_t size, std::size_t maxFiles) {
  std::vector<std::wstring> files;
  if (data == nullptr) return files;
  std::size_t at = 0;
  while (at < size && files.size() < maxFiles) {
    std::size_t end = at;
    while (end < size && data[end] != '\n' && data[end] != '\r') ++end;
    std::string line(reinterpret_cast<const char*>(data + at), end - at);
    at = end + 1;
    if (line.empty() || line[0] == '#') continue;
    std::string path;
    if (line.rfind("file:///", 0) == 0) {
      path = line.substr(7);
    } else if (line.rfind("file://localhost/", 0) == 0) {
      path = line.substr(16);
    } else {
      continue;  // another host's file or another scheme: nothing we can open
    }
    std::string decoded;
    bool bad = false;
    for (std::size_t i = 0; i < path.size(); ++i) {
      if (path[i] == '%') {
        // A '%' needs two hex digits after it: %20 becomes a space, while %zz or a '%' too near
        // the end drops the whole entry.
        const int hi = i + 2 < path.size() ? HexValue(static_cast<std::uint8_t>(path[i + 1])) : -1;
        const int lo = i + 2 < path.size() ? HexValue(static_cast<std::uint8_t>(path[i + 2])) : -1;
        if (hi < 0 || lo < 0) {
          bad = true;
          break;
        }
        decoded.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
      } else {
        decoded.push_back(path[i]);
      }
    }
    // A name with a 0 in it cannot be a path.
    if (bad || decoded.find('\0') != std::string::npos) continue;
    std::wstring wide = FromUtf8(decoded);
    // A name whose conversion gives an empty string is dropped.
    if (!wide.empty()) files.push_back(wide);
  }
  return files;
}

}  // namespace platform::x11
