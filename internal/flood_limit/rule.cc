#include "internal/flood_limit/rule.h"

#include <algorithm>

namespace folderbeacon::flood_limit {

Verdict Decide(State& state, Nanos now) {
  // The rule never puts fullAt further ahead than a whole bucket, nor a held
  // back link after now: such a state was not written on this clock.
  if (state.fullAt > now + kCapacity * kRefill || (state.heldBackAt && *state.heldBackAt > now))
    state = State{};

  // At least one link in the bucket: it is full again no later than
  // (kCapacity - 1) refills from now.
  if (state.fullAt - now <= (kCapacity - 1) * kRefill) {
    state.fullAt = std::max(state.fullAt, now) + kRefill;
    return {.show = true, .floodBegins = false};
  }
  const bool begins = !state.heldBackAt || now - *state.heldBackAt >= kFloodQuiet;
  state.heldBackAt = now;
  return {.show = false, .floodBegins = begins};
}

}  // namespace folderbeacon::flood_limit
