// How many links are shown in a short time. A person follows links one after
// another, or opens a handful together; a script on a web page that may open
// links without asking can start the handler dozens of times a second, and
// every run that reaches the file manager is a window. The rule is a token
// bucket shared by all runs of one user: pure, with the time handed in.
#pragma once

#include <chrono>
#include <optional>

namespace folderbeacon::flood_limit {

/// A moment on a clock that all processes of the machine share and that
/// never goes back (CLOCK_MONOTONIC), as time since its start.
using Nanos = std::chrono::nanoseconds;

/// The bucket holds kCapacity links and gets one back every kRefill.
///  - Five at once: a person who selects a handful of links and opens them
///    together is never cut off.
///  - One a second: a person following links one after another at their own
///    pace (one a second or slower) takes no more than comes back, so is
///    never cut off, however long they go on.
///  - A flood of 100 links in 5 s from a script shows the five in the bucket
///    plus the five that come back meanwhile: ten. 50 links at the same
///    moment show five, and a person's next link after a quiet second works.
/// A bigger bucket or a faster refill would let a flood show more than about
/// ten; a smaller one would cut off a person.
inline constexpr int kCapacity = 5;
inline constexpr Nanos kRefill = std::chrono::seconds(1);
/// A link held back after this long without one starts a new flood: the time
/// the bucket takes to fill up again. A flood that pauses for less is the
/// same flood, and the user is told about it once.
inline constexpr Nanos kFloodQuiet = kCapacity * kRefill;

/// What all runs share. The bucket is kept as the moment it is full again
/// (a full bucket: any moment not later than now), so it holds
/// kCapacity - (fullAt - now) / kRefill links at `now`.
struct State {
  Nanos fullAt{0};
  /// The last link held back, if any.
  std::optional<Nanos> heldBackAt;

  bool operator==(const State&) const = default;
};

/// What the rule says about one link.
struct Verdict {
  /// Show the link: the bucket held one.
  bool show = true;
  /// The link is held back and is the first of a flood: tell the user.
  bool floodBegins = false;
};

/// Decides about a link arriving at `now` and updates `state`. A state that
/// lies in the future (not written on this clock, say by a runtime folder
/// that outlived a restart) counts as a fresh one.
Verdict Decide(State& state, Nanos now);

}  // namespace folderbeacon::flood_limit
