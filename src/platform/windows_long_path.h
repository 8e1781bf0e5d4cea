// The form of a path that Windows' file calls take past MAX_PATH (260), whatever the
// system's long-path setting: the save's temporary name is longer than VELTRANE.INI, so a
// directory just short of the limit would otherwise fail only when saving. Pure.
#ifndef ZELKORA_PLATFORM_WINDOWS_LONG_PATH_H_
#define ZELKORA_PLATFORM_WINDOWS_LONG_PATH_H_

#include <string>
#include <string_view>

namespace zelkora {

// A full path, as GetFullPathNameW gives it, with the \\?\ prefix: C:\DIR\F becomes
// \\?\C:\DIR\F and a share's \\SERVER\SHARE\F becomes \\?\UNC\SERVER\SHARE\F. A path already
// in a device namespace (\\?\, \\.\: CON and the other devices come back so) and one that is
// not full stay as they are.
std::u16string ExtendedLengthPath(std::u16string_view full);

}  // namespace zelkora

#endif  // ZELKORA_PLATFORM_WINDOWS_LONG_PATH_H_
