// The limit's state, shared by all runs of one user: a small file in a
// folder that only the user may write (StateDir: where, on each platform).
// Each run locks the folder, reads the state, decides by the rule and writes
// the state back whole, so runs that start at the same moment are counted
// one after another, exactly.
//
// The limit never stops a link by failing itself: a missing, unreadable or
// corrupt state file starts afresh (a full bucket), and when the folder
// cannot be locked, the link is shown and the error says why. The lock is
// system::DirectoryLock: it ends with the process that holds it, however
// that ends.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "internal/base/error.h"
#include "internal/flood_limit/rule.h"

namespace folderbeacon::flood_limit {

/// The folder of the state. On POSIX "$XDG_RUNTIME_DIR/folderbeacon", in
/// the user's runtime folder (their own, mode 0700, in memory, emptied at
/// logout); empty, meaning no limit, when XDG_RUNTIME_DIR is unset or not
/// absolute, or names what is not a folder of this user's own that only they
/// may write: then there is no place that all of the user's runs share and
/// no one else can change.
/// On Windows: "%LOCALAPPDATA%\FolderBeacon" (the user's own by its access
/// rights), empty when LOCALAPPDATA is unset or no absolute folder.
std::string StateDir();

/// The present moment on the shared clock of rule.h.
Nanos Now();

/// Decides about one link under the state kept in `dir` (created for the
/// user alone when missing; the state is its file "links") and keeps the new
/// state there. The link arrives at the moment `now` gives once the lock is
/// held: a moment read before the lock could lie before one that another
/// run, taking the lock first, has already written. The error, when there is
/// one, leaves the verdict usable: a show when the folder could not be made
/// or locked; else the rule's verdict, with the new state perhaps not kept.
/// Errors:
/// "mkdir DIR: REASON", the lock's (system::DirectoryLock),
/// "open|write|rename DIR/links: REASON".
base::Result<Verdict> Admit(const std::string& dir, const std::function<Nanos()>& now);

/// The state file's text: "v1 FULLAT HELDBACKAT\n", the times in
/// nanoseconds, HELDBACKAT "-" when no link was held back.
std::string FormatState(const State& state);
/// The state in `text`, or none when it is not exactly what FormatState
/// writes.
std::optional<State> ParseState(std::string_view text);

}  // namespace folderbeacon::flood_limit
