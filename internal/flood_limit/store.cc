#include "internal/flood_limit/store.h"

#include <charconv>
#include <cstdint>

#include "internal/base/path.h"
#include "internal/system/files.h"

namespace folderbeacon::flood_limit {

namespace {

using system::DirectoryLock;

constexpr std::string_view kVersion = "v1";
constexpr std::string_view kNone = "-";

// A whole decimal number of nanoseconds at the start of `text`, which is
// moved past it.
std::optional<Nanos> takeNanos(std::string_view& text) {
  std::int64_t n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || end == text.data()) return std::nullopt;
  text.remove_prefix(size_t(end - text.data()));
  return Nanos{n};
}

bool takePrefix(std::string_view& text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

}  // namespace

Nanos Now() { return std::chrono::duration_cast<Nanos>(std::chrono::steady_clock::now().time_since_epoch()); }

std::string FormatState(const State& state) {
  std::string text(kVersion);
  text += ' ';
  text += std::to_string(state.fullAt.count());
  text += ' ';
  text += state.heldBackAt ? std::to_string(state.heldBackAt->count()) : std::string(kNone);
  text += '\n';
  return text;
}

std::optional<State> ParseState(std::string_view text) {
  State state;
  if (!takePrefix(text, kVersion) || !takePrefix(text, " ")) return std::nullopt;
  const std::optional<Nanos> fullAt = takeNanos(text);
  if (!fullAt || !takePrefix(text, " ")) return std::nullopt;
  state.fullAt = *fullAt;
  if (!takePrefix(text, kNone)) {
    state.heldBackAt = takeNanos(text);
    if (!state.heldBackAt) return std::nullopt;
  }
  if (text != "\n") return std::nullopt;
  return state;
}

base::Result<Verdict> Admit(const std::string& dir, const std::function<Nanos()>& now) {
  if (base::Error err = system::makeDirAll(dir, system::Access::kPrivate); !err.ok()) return {Verdict{}, err};
  DirectoryLock lock;
  if (base::Error err = lock.lock(dir); !err.ok()) return {Verdict{}, err};

  const std::string file = base::JoinPath({dir, "links"});
  // Whatever cannot be read as a state, a missing file included, is a full
  // bucket: the worst it does is show up to a bucket's worth of links.
  State state;
  if (const base::Result<std::string> text = system::readFile(file); text.ok()) {
    state = ParseState(text.value).value_or(State{});
  }
  const Verdict verdict = Decide(state, now());
  // A run killed while writing leaves its temporary file; under the lock no
  // other run is writing one.
  system::removeLeftoverTemporaries(file);
  // The runtime folder is in memory and the state means nothing after a
  // restart: written whole, never flushed.
  return {verdict, system::replaceFile(file, FormatState(state), system::Access::kPrivate, false)};
}

}  // namespace folderbeacon::flood_limit
