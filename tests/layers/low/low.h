#include <string>

#include "high/high.h"
#include "low/stray.h"
