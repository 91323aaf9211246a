// The desktop's published settings: the integer of a name found in the
// property's bytes, in either byte order, past settings of every kind, and
// nothing for a property cut short or a setting of another kind.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "backends/sdl/XSettings.h"

namespace {

// A property as an XSETTINGS manager writes it.
class Property {
 public:
  explicit Property(bool big) : big_(big) {
    bytes_ = {static_cast<std::uint8_t>(big ? 1 : 0), 0, 0, 0};
    U32(7);  // serial
    U32(0);  // count, filled in as settings are added
  }
  Property& Int(const std::string& name, std::int32_t v) {
    Head(0, name);
    U32(static_cast<std::uint32_t>(v));
    return *this;
  }
  Property& Str(const std::string& name, const std::string& v) {
    Head(1, name);
    U32(static_cast<std::uint32_t>(v.size()));
    Pad(v);
    return *this;
  }
  Property& Colour(const std::string& name) {
    Head(2, name);
    U32(0x11112222);
    U32(0x33334444);
    return *this;
  }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  void Head(std::uint8_t type, const std::string& name) {
    bytes_.push_back(type);
    bytes_.push_back(0);
    U16(static_cast<std::uint16_t>(name.size()));
    Pad(name);
    U32(1);  // last change
    ++count_;
    std::vector<std::uint8_t> c;
    for (int i = 0; i < 4; ++i) c.push_back(static_cast<std::uint8_t>(count_ >> (big_ ? 24 - 8 * i : 8 * i)));
    std::copy(c.begin(), c.end(), bytes_.begin() + 8);
  }
  void Pad(const std::string& s) {
    bytes_.insert(bytes_.end(), s.begin(), s.end());
    while (bytes_.size() % 4) bytes_.push_back(0);
  }
  void U16(std::uint16_t v) {
    for (int i = 0; i < 2; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (big_ ? 8 - 8 * i : 8 * i)));
  }
  void U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (big_ ? 24 - 8 * i : 8 * i)));
  }
  bool big_;
  std::uint32_t count_ = 0;
  std::vector<std::uint8_t> bytes_;
};

const char* const kName = "Gtk/EnableAnimations";

TEST(XSettings, TheIntegerOfANameInEitherByteOrder) {
  for (bool big : {false, true}) {
    const Property p =
        Property(big).Str("Net/ThemeName", "Adwaita").Colour("Gtk/Colour").Int("Xft/DPI", 98304).Int(kName, 0);
    const auto v = XSettingInt(p.bytes().data(), p.bytes().size(), kName);
    ASSERT_TRUE(v.has_value()) << big;
    EXPECT_EQ(*v, 0);
    EXPECT_EQ(*XSettingInt(p.bytes().data(), p.bytes().size(), "Xft/DPI"), 98304);
  }
}

TEST(XSettings, NothingForAMissingOrOtherKindOrCutShortSetting) {
  const Property p = Property(false).Str(kName, "0").Int("Gtk/CursorBlink", 1);
  const auto& b = p.bytes();
  EXPECT_FALSE(XSettingInt(b.data(), b.size(), kName).has_value());        // a string, not an integer
  EXPECT_FALSE(XSettingInt(b.data(), b.size(), "Gtk/Other").has_value());  // not there
  const Property q = Property(false).Int(kName, 1);
  for (std::size_t cut = 0; cut < q.bytes().size(); ++cut)
    EXPECT_FALSE(XSettingInt(q.bytes().data(), cut, kName).has_value()) << cut;
  EXPECT_EQ(*XSettingInt(q.bytes().data(), q.bytes().size(), kName), 1);
}

}  // namespace
