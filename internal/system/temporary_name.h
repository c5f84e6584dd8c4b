// The names of replaceFile's temporary files, the same on every platform:
// ".../NAME" is written through ".../.NAME.XXXXXX", six letters or digits
// drawn at random. Hidden, and never ending in a suffix such as ".desktop"
// that would make readers of the folder take them up.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace folderbeacon::system {

/// How many random bytes a temporary name takes.
inline constexpr size_t kTemporaryRandom = 6;

/// The temporary name for the file `name` in the folder `prefix` (which ends
/// in its separator, or is empty), from `random`.
std::string temporaryNameFrom(std::string_view prefix, std::string_view name,
                              const unsigned char (&random)[kTemporaryRandom]);

/// Fills `random` from `seed` (the clock, the process id, a counter), for
/// when the system gives no random numbers: creating the file exclusively
/// catches any clash.
void mixSeed(unsigned long long seed, unsigned char (&random)[kTemporaryRandom]);

/// True when `candidate` (a name without folder) is named as a temporary
/// file of `name` is.
bool isTemporaryNameOf(std::string_view candidate, std::string_view name);

}  // namespace folderbeacon::system
