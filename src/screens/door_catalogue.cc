/*
 * Looks up catalogue doors by typed number, decides which are offered, and builds the entry stored
 * for a door.
 */
#include "screens/door_catalogue.h"

#include <string>

namespace zelkora {

const CatalogueDoor* FindDoor(std::string_view answer) {
  for (const CatalogueDoor& door : DoorCatalogue) {
    // Comparing texts avoids parsing: "7" finds door 7, while "07", " 7" and an empty answer find
    // nothing.
    if (std::to_string(door.Number) == answer) return &door;
  }
  return nullptr;
}

bool DoorOffered(const CatalogueDoor& door, bool hub_mode) {
  return hub_mode || !door.HubOnly;
}

std::string DoorLine(const CatalogueDoor& door, std::string_view cfg_file_name,
                     std::string_view door_directory) {
  std::string line(door.Code);
  line += '|';
  line += cfg_file_name;
  line += '|';
  line += door_directory;
  return line;
}

}  // namespace zelkora
