/*
 * Checks the version text and two empty settings lines of a fresh SetupState.
 */
#include <gtest/gtest.h>

#include "settings/setup_state.h"

TEST(SetupState, StartsWithTheVersionAndEmptyLines) {
  zelkora::SetupState state;
  EXPECT_EQ(state.VersionText, "v4.2");
  EXPECT_EQ(state.SettingsLines[1], "");
  EXPECT_EQ(state.SettingsLines[33], "");
}
