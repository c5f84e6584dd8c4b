// The POSIX systems' texts for what only they report: how a process ended by
// a signal. POSIX only (a Windows process ends by no signal).
#pragma once

#include <string>

namespace folderbeacon::base {

/// The short description of signal `signo` in lower case ("killed",
/// "terminated", "segmentation fault"); "signal N" when it has none.
std::string SignalText(int signo);

}  // namespace folderbeacon::base
