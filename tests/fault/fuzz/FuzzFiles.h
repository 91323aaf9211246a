// Whole-file reads and writes for the fuzz targets, which link no test
// framework; a write that fails stops the run.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace quorlx_fuzz {

inline void Put(const std::string& path, std::string_view text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

inline std::string Get(const std::string& path) {
  std::string out;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return out;
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  std::fclose(f);
  return out;
}

// Whether a file is UTF-16 text behind its byte-order mark: even length,
// surrogates in pairs, and every CR or LF byte a line break of 16 bits of
// its own. Other files that start with the two bytes of a mark are bytes.
inline bool RealUtf16(std::string_view t) {
  if (t.size() < 2 || t.size() % 2 != 0) return false;
  const bool be = t[0] == '\xFE' && t[1] == '\xFF';
  if (!be && !(t[0] == '\xFF' && t[1] == '\xFE')) return false;
  bool high = false;  // the unit before was a high surrogate
  for (std::size_t i = 2; i < t.size(); i += 2) {
    const unsigned a = static_cast<unsigned char>(t[i]), b = static_cast<unsigned char>(t[i + 1]);
    const unsigned u = be ? (a << 8 | b) : (b << 8 | a);
    const bool breakByte = a == '\n' || a == '\r' || b == '\n' || b == '\r';
    if (breakByte && u != '\n' && u != '\r') return false;
    const bool isHigh = u >= 0xD800 && u <= 0xDBFF, isLow = u >= 0xDC00 && u <= 0xDFFF;
    if (isLow != high) return false;
    high = isHigh;
  }
  return !high;
}

}  // namespace quorlx_fuzz
