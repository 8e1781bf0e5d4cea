// A fixture of the byte check: a file above the display that sees the stream.
#include "console/byte_stream.h"
