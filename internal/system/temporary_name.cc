/*
 * Builds the names of temporary files and recognises them again; both directions share one
 * alphabet and one length, so a change to the pattern must be made in both.
 */
#include "internal/system/temporary_name.h"

namespace folderbeacon::system {

namespace {

constexpr std::string_view kTemporaryLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

}  // namespace

std::string temporaryNameFrom(std::string_view prefix, std::string_view name,
                              const unsigned char (&random)[kTemporaryRandom]) {
  std::string out(prefix);
  out += '.';
  out += name;
  out += '.';
  // The remainder keeps the index inside the 62 letters: byte 63 gives index 1, "B".
  for (unsigned char b : random) out += kTemporaryLetters[b % kTemporaryLetters.size()];
  return out;
}

void mixSeed(unsigned long long seed, unsigned char (&random)[kTemporaryRandom]) {
  for (unsigned char& b : random) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    // Takes the top byte, since the low bits of such a generator repeat after short periods.
    b = (unsigned char)(seed >> 56);
  }
}

bool isTemporaryNameOf(std::string_view candidate, std::string_view name) {
  // Checked first, so that the indexes below stay in range: for "a.txt" the length must be 5 + 2 +
  // 6 = 13.
  if (candidate.size() != name.size() + 2 + kTemporaryRandom) return false;
  if (candidate[0] != '.' || candidate.substr(1, name.size()) != name || candidate[name.size() + 1] != '.') {
    return false;
  }
  std::string_view random = candidate.substr(name.size() + 2);
  return random.find_first_not_of(kTemporaryLetters) == std::string_view::npos;
}

}  // namespace folderbeacon::system
