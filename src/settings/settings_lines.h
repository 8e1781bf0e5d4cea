// What each of VELTRANE.INI's lines holds, in the one table that numbers them: the line as
// counted in the file, the name a script gives it (--show, --set) and its kind. Everything
// that means a particular line (the driver, the prompts, the door catalogue, the options and
// the check) names it through this table, never by its number.
#ifndef ZELKORA_SETTINGS_SETTINGS_LINES_H_
#define ZELKORA_SETTINGS_SETTINGS_LINES_H_

#include <cstddef>
#include <iterator>
#include <optional>
#include <string_view>

namespace zelkora {

enum class SettingKind {
  NetworkId,     // a node's VELT and ID, or a hub's VELTRANE.ALL
  Role,          // NODE or HUB
  Directory,     // a directory a prompt asks for, ending in a backslash
  HubDirectory,  // a hub run's command tail with its backslash; empty on a node
  Door,          // door N's CODE|CFG|DIRECTORY, or empty when it takes no part
};

struct SettingsLineRow {
  int Line;               // from 1, in the file's order
  std::string_view Name;  // what a script calls it
  SettingKind Kind;
  int Door = 0;  // a Door line's door number
};

// clang-format off
inline constexpr SettingsLineRow SettingsLineTable[] = {
    {1,  "network-id",    SettingKind::NetworkId},
    {2,  "role",          SettingKind::Role},
    {3,  "inbound",       SettingKind::Directory},
    {4,  "outbound",      SettingKind::Directory},
    {5,  "log-directory", SettingKind::Directory},
    {6,  "hub-directory", SettingKind::HubDirectory},
    {7,  "door.1",  SettingKind::Door, 1},   {8,  "door.2",  SettingKind::Door, 2},
    {9,  "door.3",  SettingKind::Door, 3},   {10, "door.4",  SettingKind::Door, 4},
    {11, "door.5",  SettingKind::Door, 5},   {12, "door.6",  SettingKind::Door, 6},
    {13, "door.7",  SettingKind::Door, 7},   {14, "door.8",  SettingKind::Door, 8},
    {15, "door.9",  SettingKind::Door, 9},   {16, "door.10", SettingKind::Door, 10},
    {17, "door.11", SettingKind::Door, 11},  {18, "door.12", SettingKind::Door, 12},
    {19, "door.13", SettingKind::Door, 13},  {20, "door.14", SettingKind::Door, 14},
    {21, "door.15", SettingKind::Door, 15},  {22, "door.16", SettingKind::Door, 16},
    {23, "door.17", SettingKind::Door, 17},  {24, "door.18", SettingKind::Door, 18},
    {25, "door.19", SettingKind::Door, 19},  {26, "door.20", SettingKind::Door, 20},
    {27, "door.21", SettingKind::Door, 21},  {28, "door.22", SettingKind::Door, 22},
    {29, "door.23", SettingKind::Door, 23},  {30, "door.24", SettingKind::Door, 24},
    {31, "door.25", SettingKind::Door, 25},  {32, "door.26", SettingKind::Door, 26},
    {33, "door.27", SettingKind::Door, 27},
};
// clang-format on

constexpr int SettingsLineCount = static_cast<int>(std::size(SettingsLineTable));

constexpr int CountOfKind(SettingKind kind) {
  int count = 0;
  for (const SettingsLineRow& row : SettingsLineTable) count += row.Kind == kind ? 1 : 0;
  return count;
}
constexpr int DoorCount = CountOfKind(SettingKind::Door);

// The row of line 1 to SettingsLineCount.
constexpr const SettingsLineRow& SettingsRow(int line) {
  return SettingsLineTable[static_cast<std::size_t>(line - 1)];
}

// The line a script's name stands for; nothing for no setting of that name.
constexpr std::optional<int> FindSettingsLine(std::string_view name) {
  for (const SettingsLineRow& row : SettingsLineTable) {
    if (row.Name == name) return row.Line;
  }
  return std::nullopt;
}

// Door N's line (N from 1 to DoorCount).
constexpr int LineOfDoor(int door) {
  for (const SettingsLineRow& row : SettingsLineTable) {
    if (row.Kind == SettingKind::Door && row.Door == door) return row.Line;
  }
  return 0;
}

namespace settings_lines_detail {
// Only for the names below: a name the table lacks stops the build.
consteval int LineNamed(std::string_view name) {
  const std::optional<int> line = FindSettingsLine(name);
  if (!line) throw "no settings line of that name";
  return *line;
}
// Rows numbered 1, 2, ... in order, each door right after the one before it.
consteval bool RowsInOrder() {
  int door = 0;
  for (std::size_t i = 0; i < std::size(SettingsLineTable); ++i) {
    const SettingsLineRow& row = SettingsLineTable[i];
    if (row.Line != static_cast<int>(i) + 1) return false;
    if (row.Kind == SettingKind::Door && row.Door != ++door) return false;
  }
  return true;
}
}  // namespace settings_lines_detail
static_assert(settings_lines_detail::RowsInOrder());

// The lines that code names one by one.
inline constexpr int NetworkIdLine = settings_lines_detail::LineNamed("network-id");
inline constexpr int RoleLine = settings_lines_detail::LineNamed("role");
inline constexpr int InboundLine = settings_lines_detail::LineNamed("inbound");
inline constexpr int OutboundLine = settings_lines_detail::LineNamed("outbound");
inline constexpr int LogDirectoryLine = settings_lines_detail::LineNamed("log-directory");
inline constexpr int HubDirectoryLine = settings_lines_detail::LineNamed("hub-directory");
inline constexpr int FirstDoorLine = LineOfDoor(1);
static_assert(FirstDoorLine != 0);

}  // namespace zelkora

#endif  // ZELKORA_SETTINGS_SETTINGS_LINES_H_
