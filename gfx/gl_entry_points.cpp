/*
 * Fills the glEntryPoints table by expanding the entry list twice: once to fetch every name, and
 * once to gather the null ones into a single fault report.
 */
#include "gfx/gl_entry_points.h"

#include <string>

#include "gfx/graphics_fault.h"
#include "platform/platform.h"

GlEntryPoints glEntryPoints;

bool loadGlEntryPoints() { return loadGlEntryPointsWith(platformGetGlProcAddress); }

bool loadGlEntryPointsWith(void* (*fetch)(const char* name)) {
// Each expansion casts the fetched pointer to the entry's type and stores it in the member of the
// same name.
#define DEMO_GL_FETCH(type, name) glEntryPoints.name = reinterpret_cast<type>(fetch(#name));
  DEMO_GL_ENTRY_POINTS(DEMO_GL_FETCH)
#undef DEMO_GL_FETCH

  // Checked only after every fetch, so one report names all that are missing.
  std::string missing;
#define DEMO_GL_CHECK(type, name)        \
  if (!glEntryPoints.name) {             \
    if (!missing.empty()) missing += ", "; \
    missing += #name;                    \
  }
  DEMO_GL_ENTRY_POINTS(DEMO_GL_CHECK)
#undef DEMO_GL_CHECK
  if (missing.empty()) return true;
  const std::string text = "The OpenGL driver does not offer these functions: " + missing + ".";
  reportGraphicsFault(text.c_str());
  return false;
}
