// Process entry on Linux.
#include "app/main_loop.h"

int main() { return runDemo(); }
