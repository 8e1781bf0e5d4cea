// Windows error codes (GetLastError) as the errno values that FileErrorNumber knows. The
// two overlap (5, 13, 32 are codes of both), so the Windows file system translates at its
// own boundary and nothing beyond it ever sees a Windows code. Pure.
#ifndef ZELKORA_PLATFORM_WINDOWS_ERROR_CODES_H_
#define ZELKORA_PLATFORM_WINDOWS_ERROR_CODES_H_

namespace zelkora {

// The errno value for a Windows error code (not 0); codes with no closer match give
// EINVAL, which the report shows as "Path/File access error".
int ErrnoOfWindowsError(unsigned long code);

}  // namespace zelkora

#endif  // ZELKORA_PLATFORM_WINDOWS_ERROR_CODES_H_
