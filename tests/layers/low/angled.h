// Reaches up in the other form of include, beside a system header in a folder.
#include <sys/types.h>

#include <high/high.h>
