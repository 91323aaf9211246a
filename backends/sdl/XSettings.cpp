#include "backends/sdl/XSettings.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>

namespace {

// Reads the property's numbers in the byte order it names.
struct Reader {
  const std::uint8_t* p;
  std::size_t n;
  bool big;
  std::size_t at = 0;
  bool Has(std::size_t k) const { return at + k <= n; }
  std::uint32_t U(std::size_t k) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < k; ++i) {
      const std::uint32_t b = p[at + (big ? i : k - 1 - i)];
      v = v << 8 | b;
    }
    at += k;
    return v;
  }
  void Skip(std::size_t k) { at += k; }
};

std::size_t Padded(std::size_t k) { return (k + 3) & ~std::size_t{3}; }

}  // namespace

std::optional<std::int32_t> XSettingInt(const std::uint8_t* data, std::size_t size, const std::string& name) {
  if (size < 12) return std::nullopt;
  Reader r{data, size, data[0] != 0};
  r.Skip(4);  // byte order and padding
  r.Skip(4);  // serial
  const std::uint32_t count = r.U(4);
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!r.Has(4)) return std::nullopt;
    const std::uint8_t type = data[r.at];
    r.Skip(2);
    const std::size_t len = r.U(2);
    if (!r.Has(Padded(len) + 4)) return std::nullopt;
    const bool match = len == name.size() && std::memcmp(data + r.at, name.data(), len) == 0;
    r.Skip(Padded(len) + 4);  // the name, the serial of its last change
    switch (type) {
      case 0:  // integer
        if (!r.Has(4)) return std::nullopt;
        if (match) return static_cast<std::int32_t>(r.U(4));
        r.Skip(4);
        break;
      case 1: {  // string
        if (!r.Has(4)) return std::nullopt;
        const std::size_t k = r.U(4);
        if (!r.Has(Padded(k))) return std::nullopt;
        r.Skip(Padded(k));
        if (match) return std::nullopt;
        break;
      }
      case 2:  // colour: four 16-bit values
        if (!r.Has(8)) return std::nullopt;
        r.Skip(8);
        if (match) return std::nullopt;
        break;
      default: return std::nullopt;
    }
  }
  return std::nullopt;
}

bool DesktopAnimationsOff(Display* display) {
  if (!display) return false;
  const Atom selection = XInternAtom(display, "_XSETTINGS_S0", False);
  const Atom property = XInternAtom(display, "_XSETTINGS_SETTINGS", False);
  const Window owner = XGetSelectionOwner(display, selection);
  if (owner == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long items = 0, left = 0;
  unsigned char* bytes = nullptr;
  const int got =
      XGetWindowProperty(display, owner, property, 0, 1 << 20, False, property, &type, &format, &items, &left, &bytes);
  bool off = false;
  if (got == Success && bytes && format == 8) {
    const auto v = XSettingInt(bytes, items, "Gtk/EnableAnimations");
    off = v && *v == 0;
  }
  if (bytes) XFree(bytes);
  return off;
}
