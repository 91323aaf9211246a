#include "platform/Resources.h"

#include <cctype>

namespace {
const ResourceEntry* g_table = nullptr;
std::size_t g_count = 0;

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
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
