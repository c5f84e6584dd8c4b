/*
 * Compares executable paths, tidies lists of notes and tells whether links are handled, each
 * function working on its arguments alone.
 */
#include "internal/platform/common/status/status.h"

#include <set>

#include "internal/base/path.h"
#include "internal/base/text.h"

namespace folderbeacon::platform::status {

bool SameExecutable(url_parser::Platform platform, std::string_view a, std::string_view b) {
  if (a.empty() || b.empty()) return false;
  const std::string cleanA = base::CleanPath(a);
  const std::string cleanB = base::CleanPath(b);
  // Cleaning knows "/" alone, so on Windows `C:\Tools\.\X.exe` still differs from
  // `C:\Tools\X.exe`.
  if (platform == url_parser::Platform::kWindows) return base::EqualFold(cleanA, cleanB);
  return cleanA == cleanB;
}

std::vector<std::string> CleanNotes(const std::vector<std::string>& notes) {
  std::vector<std::string> result;
  // Views into `notes` stay valid throughout; views into `result` would dangle when the vector
  // grows and moves short strings.
  std::set<std::string_view> seen;
  for (const std::string& note : notes) {
    std::string_view trimmed = base::TrimSpace(note);
    if (trimmed.empty() || seen.count(trimmed) > 0) continue;
    seen.insert(trimmed);
    result.emplace_back(trimmed);
  }
  return result;
}

bool LinksHandled(const Status& status) { return status.Installed || status.SystemWide; }

void NoopRelease() {}

}  // namespace folderbeacon::platform::status
