// A desktop client library (libwayland-client, libxcb) opened only while a
// startup sequence is ended, so that a run that ends none, as most links do,
// loads no Wayland or X11 library at all. Private to this folder.
#pragma once

#include <string>

#include "internal/base/error.h"

namespace folderbeacon::platform::startup_notify {

/// A shared library opened by its soname and closed with this object; what
/// is taken from it is valid while the object lives.
class ClientLibrary {
 public:
  /// Opens `soname` ("libxcb.so.1"), a name the dynamic loader searches for,
  /// with every symbol bound at once. `package` names the Debian package
  /// that holds it, for the message of error().
  ClientLibrary(const char* soname, const char* package);
  ~ClientLibrary();
  ClientLibrary(const ClientLibrary&) = delete;
  ClientLibrary& operator=(const ClientLibrary&) = delete;

  /// Points `symbol` at the function or data `name` of the library: null
  /// when the library did not open or has no such name, which error() then
  /// tells. The type is the caller's, as the library's header declares it.
  template <typename T>
  void take(T*& symbol, const char* name) {
    symbol = reinterpret_cast<T*>(find(name));
  }

  /// None when the library opened and held every name taken so far; else
  /// the first failure: "cannot load SONAME (package PACKAGE): REASON", the
  /// loader's reason (the file is missing, not a library, lacks a name).
  base::Error error() const;

 private:
  void* find(const char* name);

  const char* soname_;
  const char* package_;
  void* handle_ = nullptr;
  std::string failure_;  // the loader's first reason; empty when none
};

}  // namespace folderbeacon::platform::startup_notify
