#include "internal/flood_limit/rule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace folderbeacon::flood_limit {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// A fixed clock far from its start, so that a fresh state (a bucket full
// since time 0) is an ordinary past.
constexpr Nanos kStart = seconds(1000);

// What a series of links came to.
struct Tally {
  int shown = 0;
  int heldBack = 0;
  int floodsBegun = 0;
  bool operator==(const Tally&) const = default;
};

Tally Shown(int shown, int heldBack = 0, int floodsBegun = 0) { return {shown, heldBack, floodsBegun}; }

void PrintTo(const Tally& t, std::ostream* out) {
  *out << t.shown << " shown, " << t.heldBack << " held back, " << t.floodsBegun << " floods begun";
}

// Runs `count` links, the first at `start` and then one every `every`.
Tally Follow(State& state, Nanos start, int count, Nanos every) {
  Tally t;
  for (int i = 0; i < count; ++i) {
    const Verdict v = Decide(state, start + i * every);
    (v.show ? t.shown : t.heldBack) += 1;
    if (v.floodBegins) t.floodsBegun += 1;
    EXPECT_FALSE(v.show && v.floodBegins);
  }
  return t;
}

TEST(Decide, APersonIsNeverCutOff) {
  struct Case {
    std::string what;
    int count;
    Nanos every;
  };
  const Case cases[] = {
      {"one a second for an hour", 3600, seconds(1)},
      {"one every three seconds", 100, seconds(3)},
      {"a handful at once", kCapacity, Nanos{0}},
      {"a handful in quick succession", kCapacity, milliseconds(100)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    State state;
    EXPECT_EQ(Follow(state, kStart, c.count, c.every), Shown(c.count));
  }
}

TEST(Decide, AHandfulAtOnceThenOneASecond) {
  State state;
  EXPECT_EQ(Follow(state, kStart, kCapacity, Nanos{0}), Shown(kCapacity));
  EXPECT_EQ(Follow(state, kStart + seconds(1), 600, seconds(1)), Shown(600));
}

TEST(Decide, AFloodShowsAboutTen) {
  struct Case {
    std::string what;
    int count;
    Nanos every;
    int shown;
  };
  const Case cases[] = {
      // The 100th link comes 4.95 s after the first: four refills.
      {"100 in 5 s", 100, milliseconds(50), kCapacity + 4},
      {"50 at the same moment", 50, Nanos{0}, kCapacity},
      {"50 in 2.4 s", 50, milliseconds(48), kCapacity + 2},
      {"two a second for a minute", 120, milliseconds(500), kCapacity + 59},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    State state;
    EXPECT_EQ(Follow(state, kStart, c.count, c.every), Shown(c.shown, c.count - c.shown, 1));
  }
}

TEST(Decide, AfterAQuietMomentLinksWorkAgain) {
  State state;
  Follow(state, kStart, 50, Nanos{0});
  const Nanos end = kStart;
  EXPECT_FALSE(Decide(state, end + milliseconds(900)).show);
  EXPECT_TRUE(Decide(state, end + seconds(1)).show);
  // After a quiet moment as long as the bucket takes to fill, a handful
  // works again.
  EXPECT_EQ(Follow(state, end + seconds(1) + kCapacity * kRefill, kCapacity, Nanos{0}), Shown(kCapacity));
}

TEST(Decide, TellsOncePerFlood) {
  State state;
  // A flood that goes on for a minute is one flood.
  EXPECT_EQ(Follow(state, kStart, 1200, milliseconds(50)).floodsBegun, 1);
  Nanos t = kStart + 1199 * milliseconds(50);
  EXPECT_FALSE(Decide(state, t).show);
  // A pause shorter than the quiet time continues it...
  t += kFloodQuiet - milliseconds(1);
  EXPECT_EQ(Follow(state, t, 20, Nanos{0}).floodsBegun, 0);
  // ...a longer one ends it: the next held back link begins a new one.
  t += kFloodQuiet;
  EXPECT_EQ(Follow(state, t, 20, Nanos{0}), Shown(kCapacity, 15, 1));
}

TEST(Decide, AStateFromAnotherClockStartsAfresh) {
  struct Case {
    std::string what;
    State state;
  };
  const Case cases[] = {
      {"full long after now", {.fullAt = kStart + seconds(3600), .heldBackAt = kStart - seconds(1)}},
      {"held back after now", {.fullAt = Nanos{0}, .heldBackAt = kStart + seconds(3600)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    State state = c.state;
    EXPECT_EQ(Follow(state, kStart, kCapacity + 1, Nanos{0}), Shown(kCapacity, 1, 1));
  }
}

TEST(Decide, KeepsTheBucketAsTheMomentItIsFull) {
  State state;
  EXPECT_TRUE(Decide(state, kStart).show);
  EXPECT_EQ(state, (State{.fullAt = kStart + kRefill, .heldBackAt = std::nullopt}));
  EXPECT_TRUE(Decide(state, kStart + milliseconds(500)).show);
  EXPECT_EQ(state, (State{.fullAt = kStart + 2 * kRefill, .heldBackAt = std::nullopt}));
  Follow(state, kStart + milliseconds(500), kCapacity, Nanos{0});
  EXPECT_EQ(state, (State{.fullAt = kStart + kCapacity * kRefill, .heldBackAt = kStart + milliseconds(500)}));
}

}  // namespace
}  // namespace folderbeacon::flood_limit
