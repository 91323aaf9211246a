// What the web build's C library lacks: getrandom, which the settings
// file's temporary names use on the desktop, from the browser's entropy.
#include <cstddef>

#include <sys/random.h>
#include <unistd.h>

extern "C" ssize_t getrandom(void* buf, std::size_t n, unsigned) {
  auto* p = static_cast<unsigned char*>(buf);
  for (std::size_t done = 0; done < n;) {
    const std::size_t step = n - done < 256 ? n - done : 256;  // getentropy's limit
    if (getentropy(p + done, step) != 0) return -1;
    done += step;
  }
  return static_cast<ssize_t>(n);
}
