/*
 * Drives the typical run with scripted keys and checks the screens caught on its way, first by
 * selected text, cursor and the file written, then as whole pictures. The second test draws each
 * frame as SVG, saves it in the drawn directory and compares it byte for byte with the committed
 * file of the same name. On a mismatch a helper walks both texts to find the first line to report.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/run_fixture.h"
#include "tools/screen_svg.h"
#include "tools/typical_run_frames.h"

namespace zelkora {
namespace {

// Both tests drive the run with this one value, so the frames checked by text and those compared
// as pictures come from the same input.
const Coordinator DefaultCoordinator = {.Name = ZELKORA_DEFAULT_COORDINATOR_NAME,
                                        .Email = ZELKORA_DEFAULT_COORDINATOR_EMAIL};

// A file that can't be opened gives an empty string, so a missing committed picture shows up as a
// failed comparison.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// "line 12: committed ... / drawn ...", so a failure shows where the pictures part.
std::string FirstDifference(const std::string& committed, const std::string& drawn) {
  std::istringstream a(committed), b(drawn);
  std::string line_a, line_b;
  for (int line = 1;; ++line) {
    // Both streams are read before either result is tested, which keeps them on the same line
    // number. With 3 committed lines and 2 equal drawn ones, round 3 reports the third line
    // against "(end of file)".
    const bool more_a = static_cast<bool>(std::getline(a, line_a));
    const bool more_b = static_cast<bool>(std::getline(b, line_b));
    if (!more_a && !more_b) return "no difference";
    if (!more_a) line_a = "(end of file)";
    if (!more_b) line_b = "(end of file)";
    if (line_a != line_b) {
      return "line " + std::to_string(line) + ": committed " + line_a + "\n  drawn " + line_b;
    }
  }
}

TEST(ScreenPictures, TheTypicalRunShowsTheFourScreensOnItsWay) {
  const TypicalRun run = DriveTypicalRun(DefaultCoordinator);
  EXPECT_EQ(run.Keys, TypicalRunKeys);
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.File, IniBytes(TypicalRunLines()));
  // One wait before each of the 11 pieces, and none after the last.
  EXPECT_EQ(run.Waits, 11);
  // The checks below index frames 0 to 3, so a wrong count has to end the test here.
  ASSERT_EQ(run.Frames.size(), 4u);

  const TextScreen& instructions = run.Frames[0].Screen;
  EXPECT_EQ(TextAt(instructions, 7, 45, 34), "the coordinator (ids@example.org).");
  EXPECT_EQ(instructions.Row(), 21);
  EXPECT_EQ(instructions.Column(), 73);
  EXPECT_EQ(instructions.Cursor, CursorShape::Underline);

  // The answer is echoed as typed, before it is upper-cased.
  const TextScreen& settings = run.Frames[1].Screen;
  EXPECT_EQ(TextAt(settings, 1, 19, 44), "CREATE or CHANGE the VELTRANE.INI FILE  v4.2");
  EXPECT_NE(RowText(settings, 6).find("c:\\utility): c:\\util"), std::string::npos)
      << RowText(settings, 6);
  EXPECT_EQ(settings.Cursor, CursorShape::Underline);

  const TextScreen& doors = run.Frames[2].Screen;
  EXPECT_EQ(TextAt(doors, 3, 10, 27), "( 1) Pebble Pyramid Run \xFB  ");
  EXPECT_EQ(doors.Cursor, CursorShape::Underline);

  const TextScreen& completion = run.Frames[3].Screen;
  EXPECT_NE(RowText(completion, 1).find("VELTRANE.INI Created/Updated!"), std::string::npos);
}

// The committed pictures are golden files of the whole screens: any change to what a
// screen draws shows here, and the new pictures are in the build directory to look at.
TEST(ScreenPictures, CommittedPicturesAreWhatTheProgramDrawsNow) {
  const TypicalRun run = DriveTypicalRun(DefaultCoordinator);
  ASSERT_EQ(run.Frames.size(), 4u);
  const std::filesystem::path drawn_dir = ZELKORA_SCREENS_DRAWN;
  std::filesystem::create_directories(drawn_dir);
  for (const ScreenFrame& frame : run.Frames) {
    const std::string name = frame.Name + ".svg";
    const std::string drawn = ScreenSvg(frame.Screen, frame.Title);
    // Written before the comparison, and the temporary stream closes at the end of the statement,
    // so the new picture is on disk when the comparison fails.
    std::ofstream(drawn_dir / name, std::ios::binary | std::ios::trunc) << drawn;
    const std::filesystem::path committed_path =
        std::filesystem::path(ZELKORA_SCREENS_COMMITTED) / name;
    const std::string committed = ReadFile(committed_path);
    // EXPECT_EQ would print both whole pictures on a failure; this way the message holds just the
    // first differing line.
    EXPECT_TRUE(committed == drawn)
        << committed_path << " is not what the program draws now; the new picture is "
        << (drawn_dir / name) << "\n  " << FirstDifference(committed, drawn)
        << "\nAfter an intended change: cmake --build --preset test --target "
           "update_screen_pictures";
  }
}

}  // namespace
}  // namespace zelkora
