// Between the Windows file system and the console's control handler: the close, logoff and
// shutdown events wait for a save that has begun, as signals wait on POSIX.
#ifndef ZELKORA_PLATFORM_WINDOWS_SAVE_WAIT_H_
#define ZELKORA_PLATFORM_WINDOWS_SAVE_WAIT_H_

namespace zelkora {

// Waits up to `milliseconds` until no save runs; true when none runs (any more).
bool WaitForSaveEnd(unsigned long milliseconds);

}  // namespace zelkora

#endif  // ZELKORA_PLATFORM_WINDOWS_SAVE_WAIT_H_
