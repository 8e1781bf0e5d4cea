#include "platform/windows_error_codes.h"

#include <cerrno>

#include "settings/file_errors.h"

namespace zelkora {
namespace {

struct Translation {
  unsigned long Code;
  int Errno;
};

constexpr Translation Translations[] = {
    {2, ENOENT},             // ERROR_FILE_NOT_FOUND
    {3, ENOENT},             // ERROR_PATH_NOT_FOUND
    {4, EMFILE},             // ERROR_TOO_MANY_OPEN_FILES
    {5, EACCES},             // ERROR_ACCESS_DENIED
    {8, ENOMEM},             // ERROR_NOT_ENOUGH_MEMORY
    {14, ENOMEM},            // ERROR_OUTOFMEMORY
    {15, ENODEV},            // ERROR_INVALID_DRIVE: no such drive
    {19, EROFS},             // ERROR_WRITE_PROTECT: a write-protected disk
    {20, ENODEV},            // ERROR_BAD_UNIT
    {21, NoMediumErrno},     // ERROR_NOT_READY: no disk in the drive
    {23, EIO},               // ERROR_CRC
    {25, EIO},               // ERROR_SEEK
    {26, WrongMediumErrno},  // ERROR_NOT_DOS_DISK: a disk the drive cannot read
    {27, EIO},               // ERROR_SECTOR_NOT_FOUND
    {29, EIO},               // ERROR_WRITE_FAULT
    {30, EIO},               // ERROR_READ_FAULT
    {31, EIO},               // ERROR_GEN_FAILURE
    {32, EBUSY},             // ERROR_SHARING_VIOLATION: another program holds the file open
    {33, EBUSY},             // ERROR_LOCK_VIOLATION: a locked range
    {36, ENOLCK},            // ERROR_SHARING_BUFFER_EXCEEDED
    {39, ENOSPC},            // ERROR_HANDLE_DISK_FULL
    {53, ENOENT},            // ERROR_BAD_NETPATH
    {59, EIO},               // ERROR_UNEXP_NET_ERR
    {64, EIO},               // ERROR_NETNAME_DELETED
    {65, EACCES},            // ERROR_NETWORK_ACCESS_DENIED
    {67, ENOENT},            // ERROR_BAD_NET_NAME
    {80, EEXIST},            // ERROR_FILE_EXISTS
    {82, EACCES},            // ERROR_CANNOT_MAKE
    {112, ENOSPC},           // ERROR_DISK_FULL
    {161, ENOENT},           // ERROR_BAD_PATHNAME
    {183, EEXIST},           // ERROR_ALREADY_EXISTS
    {206, ENAMETOOLONG},     // ERROR_FILENAME_EXCED_RANGE
    {267, ENOTDIR},          // ERROR_DIRECTORY
    {1117, EIO},             // ERROR_IO_DEVICE
    {1224, EBUSY},           // ERROR_USER_MAPPED_FILE: mapped by another program
    {1920, ENOENT},          // ERROR_CANT_ACCESS_FILE: a link that leads nowhere
    {1921, ELOOP},           // ERROR_CANT_RESOLVE_FILENAME: a loop of links
};

}  // namespace

int ErrnoOfWindowsError(unsigned long code) {
  for (const Translation& translation : Translations) {
    if (translation.Code == code) return translation.Errno;
  }
  return EINVAL;
}

}  // namespace zelkora
