/*
 * The one process-wide DemoResources that start-up fills and the passes read.
 */
#include "gfx/demo_resources.h"

DemoResources demoResources;
