#include "internal/platform/linux/startup_notify/client_library.h"

#include <dlfcn.h>

namespace folderbeacon::platform::startup_notify {

namespace {

/// The loader's reason for the last failure, else `otherwise`.
std::string loaderReason(const std::string& otherwise) {
  const char* reason = dlerror();
  return reason != nullptr ? reason : otherwise;
}

}  // namespace

ClientLibrary::ClientLibrary(const char* soname, const char* package) : soname_(soname), package_(package) {
  // RTLD_LOCAL: nothing else in the process is to bind to its names.
  handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) failure_ = loaderReason("not found");
}

ClientLibrary::~ClientLibrary() {
  if (handle_ != nullptr) dlclose(handle_);
}

void* ClientLibrary::find(const char* name) {
  if (handle_ == nullptr) return nullptr;
  dlerror();
  void* symbol = dlsym(handle_, name);
  // Nothing taken here may be null: a caller would call or read it.
  if (symbol == nullptr && failure_.empty()) failure_ = loaderReason(std::string(name) + " is null");
  return symbol;
}

base::Error ClientLibrary::error() const {
  if (failure_.empty()) return {};
  return base::Error::New(std::string("cannot load ") + soname_ + " (package " + package_ + "): " + failure_);
}

}  // namespace folderbeacon::platform::startup_notify
