// The fixed catalogue of the 27 doors that can take part, in number order. Door N owns its
// settings line (settings_lines.h); doors 25 to 27 are offered only in hub mode. Codes are
// unique and hold neither "|" nor a blank; no menu text reaches the next column of items.
#ifndef ZELKORA_SCREENS_DOOR_CATALOGUE_H_
#define ZELKORA_SCREENS_DOOR_CATALOGUE_H_

#include <array>
#include <string>
#include <string_view>

#include "settings/setup_state.h"

namespace zelkora {

// Between the fields of a door's line, CODE|CFG|DIRECTORY; the program that reads the file
// takes the line apart at each one, so neither detail may hold one.
constexpr char DoorFieldSeparator = '|';

struct CatalogueDoor {
  int Number;                 // typed in decimal, without leading zero or blanks, to toggle
  std::string_view MenuText;  // "(NN) Title ", the number right-aligned in two places
  std::string_view Code;      // the first field of the door's DoorEntry
  int Row;                    // where the menu text starts; the selection mark follows it
  int Column;
  bool HubOnly;

  constexpr int SettingsLine() const { return LineOfDoor(Number); }
};

// clang-format off
inline constexpr std::array<CatalogueDoor, DoorCount> DoorCatalogue = {{
    {.Number = 1,  .MenuText = "( 1) Pebble Pyramid Run ", .Code = "PEBBLPY", .Row = 3,  .Column = 10, .HubOnly = false},
    {.Number = 2,  .MenuText = "( 2) Lantern Match ",      .Code = "LANTERN", .Row = 4,  .Column = 10, .HubOnly = false},
    {.Number = 3,  .MenuText = "( 3) Spellbox ",           .Code = "SPELBOX", .Row = 5,  .Column = 10, .HubOnly = false},
    {.Number = 4,  .MenuText = "( 4) Ruby Wheels ",        .Code = "RUBYW",   .Row = 6,  .Column = 10, .HubOnly = false},
    {.Number = 5,  .MenuText = "( 5) Pike Cubes ",         .Code = "PIKEC",   .Row = 7,  .Column = 10, .HubOnly = false},
    {.Number = 6,  .MenuText = "( 6) Windfall Tumbler ",   .Code = "WINDFL",  .Row = 8,  .Column = 10, .HubOnly = false},
    {.Number = 7,  .MenuText = "( 7) Flag Quilt ",         .Code = "FLAGQ",   .Row = 9,  .Column = 10, .HubOnly = false},
    {.Number = 8,  .MenuText = "( 8) Summit Toss ",        .Code = "SUMMIT",  .Row = 10, .Column = 10, .HubOnly = false},
    {.Number = 9,  .MenuText = "( 9) Tilt Ledge ",         .Code = "TILTLED", .Row = 11, .Column = 10, .HubOnly = false},
    {.Number = 10, .MenuText = "(10) Bonepile ",           .Code = "BONEPIL", .Row = 12, .Column = 10, .HubOnly = false},
    {.Number = 11, .MenuText = "(11) Twin Flushes ",       .Code = "TWINF",   .Row = 13, .Column = 10, .HubOnly = false},
    {.Number = 12, .MenuText = "(12) Salvor ",             .Code = "SALVOR",  .Row = 14, .Column = 10, .HubOnly = false},
    {.Number = 13, .MenuText = "(13) Peaks ",              .Code = "PEAK",    .Row = 15, .Column = 10, .HubOnly = false},
    {.Number = 14, .MenuText = "(14) Quintet Frenzy ",     .Code = "QUINTET", .Row = 16, .Column = 10, .HubOnly = false},
    {.Number = 15, .MenuText = "(15) Pip Yard ",           .Code = "PIPYARD", .Row = 3,  .Column = 45, .HubOnly = false},
    {.Number = 16, .MenuText = "(16) Rope Climber ",       .Code = "ROPECLM", .Row = 4,  .Column = 45, .HubOnly = false},
    {.Number = 17, .MenuText = "(17) Tote ",               .Code = "TOTE",    .Row = 5,  .Column = 45, .HubOnly = false},
    {.Number = 18, .MenuText = "(18) Landings ",           .Code = "LANDING", .Row = 6,  .Column = 45, .HubOnly = false},
    {.Number = 19, .MenuText = "(19) Card Duel ",          .Code = "CDUEL",   .Row = 7,  .Column = 45, .HubOnly = false},
    {.Number = 20, .MenuText = "(20) Gap Spanner ",        .Code = "GAPS",    .Row = 8,  .Column = 45, .HubOnly = false},
    {.Number = 21, .MenuText = "(21) Diamond Rolls ",      .Code = "DIAMND",  .Row = 9,  .Column = 45, .HubOnly = false},
    {.Number = 22, .MenuText = "(22) Grid Hold ",          .Code = "GRIDHLD", .Row = 10, .Column = 45, .HubOnly = false},
    {.Number = 23, .MenuText = "(23) Pegboard Patches ",   .Code = "PEGPAT",  .Row = 11, .Column = 45, .HubOnly = false},
    {.Number = 24, .MenuText = "(24) Lexicon ",            .Code = "LEXICON", .Row = 12, .Column = 45, .HubOnly = false},
    {.Number = 25, .MenuText = "(25) Screen Draw ",        .Code = "SCRNDRW", .Row = 13, .Column = 45, .HubOnly = true},
    {.Number = 26, .MenuText = "(26) Suit Swap ",          .Code = "SUITSW",  .Row = 14, .Column = 45, .HubOnly = true},
    {.Number = 27, .MenuText = "(27) Slots ",              .Code = "SLOTS",   .Row = 15, .Column = 45, .HubOnly = true},
}};
// clang-format on

// The door whose number, in decimal without leading zero, is exactly the answer; or null.
const CatalogueDoor* FindDoor(std::string_view answer);
// Every door in hub mode, doors 1 to 24 otherwise.
bool DoorOffered(const CatalogueDoor& door, bool hub_mode);
// The door's settings line for its two details as stored: "CODE|CFG|DIRECTORY".
std::string DoorLine(const CatalogueDoor& door, std::string_view cfg_file_name,
                     std::string_view door_directory);

}  // namespace zelkora

#endif  // ZELKORA_SCREENS_DOOR_CATALOGUE_H_
