#include "toolkit/Sound.h"

#include <cctype>

#include "toolkit/Backend.h"
#include "toolkit/Forms.h"
#include "toolkit/Resources.h"

bool PlaySound(const std::string& name, std::uint32_t flags) {
  // Once the program is closing (its close sound has been heard), no
  // further sound starts and none is waited for.
  if (Application && Application->Terminated()) return false;
  std::optional<ResourceData> wave = FindResource(RT_WAVE, name);
  if (!wave) return false;  // there is no default sound to play instead
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const bool async = (flags & SND_ASYNC) != 0;
  CurrentBackend().PlayWave(upper, wave->data, wave->size, async);
  // A sound played to its end is a wait like a sleep.
  if (!async && Application) Application->KeepInputOfWait();
  return true;
}
