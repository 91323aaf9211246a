// What the web build's C library lacks or does otherwise: getrandom,
// which the settings file's temporary names use on the desktop, from the
// browser's entropy; and the desktop's upper case.
#include <algorithm>
#include <cstddef>

#include <sys/random.h>
#include <unistd.h>

#include "backends/web/CaseTable.h"

extern "C" ssize_t getrandom(void* buf, std::size_t n, unsigned) {
  auto* p = static_cast<unsigned char*>(buf);
  for (std::size_t done = 0; done < n;) {
    const std::size_t step = n - done < 256 ? n - done : 256;  // getentropy's limit
    if (getentropy(p + done, step) != 0) return -1;
    done += step;
  }
  return static_cast<ssize_t>(n);
}

// The page's C library upper-cases some letters otherwise (ß to ẞ): the
// page takes the desktop's mapping, tabled when it is built (tools/cases).
char32_t TableUpperChar(char32_t c) {
  const CaseTablePair* end = kUpperCases + kUpperCaseCount;
  const CaseTablePair* p = std::lower_bound(kUpperCases, end, static_cast<std::uint32_t>(c),
                                            [](const CaseTablePair& e, std::uint32_t v) { return e.code < v; });
  return p != end && p->code == static_cast<std::uint32_t>(c) ? p->upper : c;
}
