#include "toolkit/Resources.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>

// The bounds of the section that holds the embedded files' bytes, set by
// the linker; null in a program without them.
extern "C" {
extern const unsigned char __start_quorlx_embedded[] __attribute__((weak));
extern const unsigned char __stop_quorlx_embedded[] __attribute__((weak));
}

namespace {
const ResourceEntry* g_table = nullptr;
std::size_t g_count = 0;

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}
}  // namespace

void SetResourceTable(const ResourceEntry* entries, std::size_t count) {
  g_table = entries;
  g_count = count;
}

std::optional<ResourceData> FindResource(std::string_view type, std::string_view name) {
  for (std::size_t i = 0; i < g_count; ++i) {
    if (SameText(g_table[i].type, type) && SameText(g_table[i].name, name))
      return ResourceData{g_table[i].data, g_table[i].size};
  }
  return std::nullopt;
}

void ReleaseEmbeddedData() {
  if (!__start_quorlx_embedded || !__stop_quorlx_embedded) return;
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(__start_quorlx_embedded) + page - 1) & ~(page - 1);
  const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(__stop_quorlx_embedded) & ~(page - 1);
  // The pages are never written, so dropping them loses nothing.
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}
