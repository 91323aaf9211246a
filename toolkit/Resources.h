// The named resources carried inside the executable. Names and types are
// compared without regard to case; names are unique within a type only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

inline constexpr std::string_view RT_WAVE = "WAVE";
inline constexpr std::string_view RT_BITMAP = "BITMAP";
inline constexpr std::string_view RT_CURSOR = "CURSOR";
inline constexpr std::string_view RT_ICON = "ICON";
// The window's layout and the pictures stored with it.
inline constexpr std::string_view RT_FORM = "FORM";

struct ResourceEntry {
  const char* type;  // upper case
  const char* name;  // upper case
  const std::uint8_t* data;
  std::size_t size;
};

struct ResourceData {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
};

// Installs the table the lookup searches (the embedded resources of the
// program, or a test's own). The table must outlive every lookup.
void SetResourceTable(const ResourceEntry* entries, std::size_t count);
// Nothing when the name is not found.
std::optional<ResourceData> FindResource(std::string_view type, std::string_view name);

// Installs the resources embedded into the program (defined in the
// generated table that the build makes from resources/).
void RegisterEmbeddedResources();

// Gives back the memory that reading the embedded resources and fonts
// took: their bytes are read-only pages of the program file, which the
// system reads in again should they be needed later.
void ReleaseEmbeddedData();
