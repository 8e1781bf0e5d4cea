// The \\?\ paths the Windows file system hands to the system (Wine does not enforce the
// limit they get past, so only the paths themselves can be shown here). Windows only.
#include "platform/windows_long_path.h"

#include <gtest/gtest.h>

#include <string>

namespace zelkora {
namespace {

TEST(WindowsLongPath, FullPathsGetTheExtendedLengthPrefix) {
  struct {
    std::u16string full;
    std::u16string extended;
  } cases[] = {
      {u"C:\\VELTRANE\\VELTRANE.INI", u"\\\\?\\C:\\VELTRANE\\VELTRANE.INI"},
      // A directory just short of the limit, the temporary name past it.
      {u"C:\\" + std::u16string(250, u'D') + u"\\VELTRANE.INI.4242-0.tmp",
       u"\\\\?\\C:\\" + std::u16string(250, u'D') + u"\\VELTRANE.INI.4242-0.tmp"},
      {u"z:\\", u"\\\\?\\z:\\"},
      {u"\\\\SERVER\\SHARE\\BBS\\VELTRANE.INI", u"\\\\?\\UNC\\SERVER\\SHARE\\BBS\\VELTRANE.INI"},
      {u"\\\\?\\C:\\BBS\\VELTRANE.INI", u"\\\\?\\C:\\BBS\\VELTRANE.INI"},
      {u"\\\\?\\UNC\\SERVER\\SHARE\\X", u"\\\\?\\UNC\\SERVER\\SHARE\\X"},
      {u"\\\\.\\CON", u"\\\\.\\CON"},
      {u"VELTRANE.INI", u"VELTRANE.INI"},
      {u"C:VELTRANE.INI", u"C:VELTRANE.INI"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExtendedLengthPath(c.full), c.extended) << testing::PrintToString(c.full);
  }
}

}  // namespace
}  // namespace zelkora
