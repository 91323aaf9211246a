// The desktop's settings as an X desktop publishes them to its programs
// (the XSETTINGS manager's property): here, whether it turned its
// animations off, which the game takes as a wish for less motion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

typedef struct _XDisplay Display;

// The integer setting `name` in the bytes of an _XSETTINGS_SETTINGS
// property; none when it is not there, not an integer, or the bytes are
// cut short.
std::optional<std::int32_t> XSettingInt(const std::uint8_t* data, std::size_t size, const std::string& name);

// Gtk/EnableAnimations is 0 on the display's first screen.
bool DesktopAnimationsOff(Display* display);
