/*
 * Turns a finished flash analysis into the command's text report: a header with the frame count
 * and the sampled grid size, then the failing stretches of each kind, the largest share changing
 * at once, and the verdict. The return value is true only when neither kind has a failing stretch.
 */
#include "tools/flash-check/flash_report.h"

#include <vector>

namespace {

// Returns the number of failing stretches printed.
size_t printStretches(FILE* out, const char* kind, const FlashChanges& changes) {
  const std::vector<FlashStretch> stretches = flashStretches(changes);
  // An empty list still prints one line, so each kind is always reported.
  if (stretches.empty()) std::fprintf(out, "%s flashes: none over three a second\n", kind);
  for (const FlashStretch& s : stretches) {
    std::fprintf(out, "%s flashes: %.3f s to %.3f s, up to %.1f in one second\n", kind, s.fromMs / 1000.0,
                 s.toMs / 1000.0, s.mostFlashes);
  }
  // The count lets the caller decide PASS or FAIL without scanning the stretches again.
  return stretches.size();
}

}  // namespace

bool printFlashReport(FILE* out, const std::string& source, const FlashAnalysis& a) {
  // The analysed size is a ceiling division: 640 pixels with step 3 give (640 + 2) / 3 = 214
  // columns.
  std::fprintf(out, "flash-check: %s: %lld frames of %dx%d, analysed at %dx%d\n", source.c_str(),
               static_cast<long long>(a.frames), a.width, a.height, (a.width + a.step - 1) / a.step,
               (a.height + a.step - 1) / a.step);
  // General stretches print before red ones, and a stretch of either kind fails the check.
  const size_t failing = printStretches(out, "general", a.general) + printStretches(out, "red", a.red);
  std::fprintf(out, "largest share of the frame changing at once: general %.0f %%, red %.0f %%\n",
               a.largestGeneralArea * 100.0, a.largestRedArea * 100.0);
  std::fprintf(out, "%s\n", failing == 0 ? "PASS" : "FAIL");
  return failing == 0;
}
