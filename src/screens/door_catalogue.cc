#include "screens/door_catalogue.h"

#include <string>

namespace zelkora {

const CatalogueDoor* FindDoor(std::string_view answer) {
  for (const CatalogueDoor& door : DoorCatalogue) {
    if (std::to_string(door.Number) == answer) return &door;
  }
  return nullptr;
}

bool DoorOffered(const CatalogueDoor& door, bool hub_mode) {
  return hub_mode || !door.HubOnly;
}

}  // namespace zelkora
