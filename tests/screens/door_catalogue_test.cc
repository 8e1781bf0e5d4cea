/*
 * Checks the door table against rules that tie each entry's number to its settings line, screen
 * position and hub flag, and against a separate list of text widths. It then checks the lookup
 * from a typed answer to an entry, and which entries are offered in each mode.
 */
#include "screens/door_catalogue.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

namespace zelkora {
namespace {

// Menu text lengths and mark columns as the catalogue's published layout gives them; a
// dropped or doubled character in a title shows here.
constexpr struct {
  // Counts the whole menu text, with the five-character number prefix and the closing blank. The
  // mark column is the start column plus this length: door 1 gives 10 + 24 = 34.
  int length;
  int mark_column;
} Layout[DoorCount] = {
    {24, 34}, {19, 29}, {14, 24}, {17, 27}, {16, 26}, {22, 32}, {16, 26}, {17, 27}, {16, 26},
    {14, 24}, {18, 28}, {12, 22}, {11, 21}, {20, 30}, {14, 59}, {18, 63}, {10, 55}, {14, 59},
    {15, 60}, {17, 62}, {19, 64}, {15, 60}, {22, 67}, {13, 58}, {17, 62}, {15, 60}, {11, 56},
};

TEST(DoorCatalogue, RowsKeepTheLayoutAndNumberingRules) {
  std::set<std::string_view> codes;
  for (int i = 0; i < DoorCount; ++i) {
    const CatalogueDoor& door = DoorCatalogue[i];
    SCOPED_TRACE(door.MenuText);
    EXPECT_EQ(door.Number, i + 1);
    EXPECT_EQ(door.SettingsLine(), door.Number + 6);
    EXPECT_EQ(door.HubOnly, door.Number >= 25);
    if (door.Number <= 14) {
      EXPECT_EQ(door.Column, 10);
      EXPECT_EQ(door.Row, door.Number + 2);
    } else {
      EXPECT_EQ(door.Column, 45);
      // The second column starts again at row 3: door 15 gives 15 - 12 = 3, and door 27 ends at
      // row 15.
      EXPECT_EQ(door.Row, door.Number - 12);
    }
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, "(%2d) ", door.Number);
    EXPECT_EQ(door.MenuText.substr(0, 5), prefix);
    EXPECT_EQ(door.MenuText.back(), ' ');
    EXPECT_NE(door.MenuText[5], ' ');
    EXPECT_EQ(static_cast<int>(door.MenuText.size()), Layout[i].length);
    EXPECT_EQ(door.Column + static_cast<int>(door.MenuText.size()), Layout[i].mark_column);
    if (door.Column == 10) {
      // A left-hand mark at column 45 or beyond would fall on the right-hand titles.
      EXPECT_LT(Layout[i].mark_column, 45);
    }

    EXPECT_GE(door.Code.size(), 4u);
    EXPECT_LE(door.Code.size(), 7u);
    for (char c : door.Code) EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'));
    EXPECT_TRUE(codes.insert(door.Code).second) << "duplicate code " << door.Code;
  }
}

TEST(DoorCatalogue, FindsOnlyTheExactDecimalNumber) {
  for (const CatalogueDoor& door : DoorCatalogue) {
    // Compares addresses, so the lookup must return the table's own entry and not a copy; the loop
    // variable has to stay a reference for this to hold.
    EXPECT_EQ(FindDoor(std::to_string(door.Number)), &door);
  }
  for (const char* answer : {"0", "28", "01", " 1", "1 ", "", "X", "+1", "1.", "007", "271"}) {
    EXPECT_EQ(FindDoor(answer), nullptr) << '"' << answer << '"';
  }
}

TEST(DoorCatalogue, OffersHubOnlyDoorsInHubModeOnly) {
  for (const CatalogueDoor& door : DoorCatalogue) {
    EXPECT_TRUE(DoorOffered(door, true));
    EXPECT_EQ(DoorOffered(door, false), door.Number <= 24);
  }
}

}  // namespace
}  // namespace zelkora
