// The desktop's upper-case mapping, made at build time (tools/cases) and
// carried as a table: every code point whose upper case differs from it.
#pragma once

#include <cstddef>
#include <cstdint>

struct CaseTablePair {
  std::uint32_t code;  // sorted
  std::uint32_t upper;
};

extern const CaseTablePair kUpperCases[];
extern const std::size_t kUpperCaseCount;

// The upper case of the table (the web backend sets it as UpperChar's
// mapping when it is made).
char32_t TableUpperChar(char32_t c);
