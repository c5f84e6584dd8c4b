// A preload library for the install safety test: it makes every write to a
// regular file slow, so that a signal or a second run lands in the middle of
// writing a file. Each write(2) to a regular file writes at most
// FB_SLOW_WRITE_BYTES bytes (default 8) after a pause of FB_SLOW_WRITE_USEC
// microseconds (default 300); callers that handle short writes still write
// everything. With FB_SLOW_WRITE_KILL_AT=N the process kills itself
// (SIGKILL) in place of its Nth such write, so a kill lands at a chosen
// point of writing a file, however fast the machine is. Only the process it
// is loaded into is affected: it takes LD_PRELOAD out of the environment, so
// the commands that process starts run at full speed.
//
//   LD_PRELOAD=/path/to/libfb_slow_write.so folderbeacon --install
#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

using WriteFunc = ssize_t (*)(int, const void*, size_t);

size_t chunkBytes = 8;
long pauseMicros = 300;
size_t killAt = 0;  // 0: never
size_t writes = 0;

size_t envNumber(const char* name, size_t fallback) {
  const char* text = getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  char* end = nullptr;
  unsigned long value = strtoul(text, &end, 10);
  return *end == '\0' ? size_t(value) : fallback;
}

__attribute__((constructor)) void setUp() {
  chunkBytes = envNumber("FB_SLOW_WRITE_BYTES", chunkBytes);
  if (chunkBytes == 0) chunkBytes = 1;
  pauseMicros = long(envNumber("FB_SLOW_WRITE_USEC", size_t(pauseMicros)));
  killAt = envNumber("FB_SLOW_WRITE_KILL_AT", killAt);
  unsetenv("LD_PRELOAD");
}

}  // namespace

extern "C" ssize_t write(int fd, const void* buf, size_t count) {
  static const auto realWrite = reinterpret_cast<WriteFunc>(dlsym(RTLD_NEXT, "write"));
  struct stat st;
  if (count > 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    if (++writes == killAt) raise(SIGKILL);
    struct timespec pause = {pauseMicros / 1000000, (pauseMicros % 1000000) * 1000};
    nanosleep(&pause, nullptr);
    if (count > chunkBytes) count = chunkBytes;
  }
  return realWrite(fd, buf, count);
}
