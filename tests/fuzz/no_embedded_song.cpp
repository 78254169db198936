// The fuzz builds read only the songs they are given; the program's own song is not compiled in.
#include "assets/embedded.h"

extern const unsigned char embeddedModule[] = {0};
extern const std::size_t embeddedModuleSize = 0;
