// Writes the pictures of the typical run's four screens into a directory, as they stand in
// docs/screens: `screen_pictures DIR`. The instruction screen names the default coordinator,
// whatever this build was given, so the pictures are the same from every build.
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/screen_svg.h"
#include "tools/typical_run_frames.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: screen_pictures DIRECTORY\n");
    return 2;
  }
  const zelkora::TypicalRun run = zelkora::DriveTypicalRun(
      {.Name = ZELKORA_DEFAULT_COORDINATOR_NAME, .Email = ZELKORA_DEFAULT_COORDINATOR_EMAIL});
  if (run.Status != 0 || run.Frames.size() != 4) {
    std::fprintf(stderr, "screen_pictures: the typical run ended with %d after %zu frames\n",
                 run.Status, run.Frames.size());
    return 1;
  }
  for (const zelkora::ScreenFrame& frame : run.Frames) {
    const std::string path = std::string(argv[1]) + "/" + frame.Name + ".svg";
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << zelkora::ScreenSvg(frame.Screen, frame.Title);
    file.close();
    if (!file) {
      std::fprintf(stderr, "screen_pictures: cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("%s\n", path.c_str());
  }
  return 0;
}
