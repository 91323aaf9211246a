#include "platform/ini/Referee.h"

bool KeeperAllows(const TIniChanges::Change& c, const std::string& login) {
  if (c.section == login) return true;
  if (c.section != "Beste") return false;
  if (c.key == "User") return c.kind != TIniChanges::Kind::Write || c.value == login;
  for (int i = 1; i <= 10; ++i)
    if (c.key == "b" + std::to_string(i)) return true;
  return false;
}
