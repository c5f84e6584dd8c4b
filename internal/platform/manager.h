// The platform contract: what the front end may ask of the desktop. Each
// operation reports failure as an error value carrying a message.
#pragma once

#include <memory>
#include <string>

#include "internal/base/error.h"
#include "internal/platform/common/status/status.h"

namespace folderbeacon::platform {

class Manager {
 public:
  virtual ~Manager() = default;

  /// Makes the current user's desktop hand "folderbeacon:" links to
  /// `executablePath`.
  virtual base::Error Install(const std::string& executablePath) const = 0;
  /// Shows the file or folder at `path` in the file manager.
  virtual base::Error OpenTarget(const std::string& path) const = 0;
  /// Inspects installation and support for `executablePath`.
  virtual base::Result<status::Status> Status(const std::string& executablePath) const = 0;
  /// Removes the current user's handler files.
  virtual base::Error Uninstall() const = 0;
  /// True when a handler installed for every user exists. Cheap: it reads
  /// only the file system and runs no desktop tool, so a caller may ask it
  /// before deciding whether a whole Status is worth its tool calls.
  virtual bool HasSystemHandler() const = 0;
  /// Shows the user a desktop notification: a `summary` line and a `body`.
  virtual base::Error Notify(const std::string& summary, const std::string& body) const = 0;
};

/// The Manager of the platform this program is built for; cannot fail.
std::unique_ptr<Manager> NewManager();

}  // namespace folderbeacon::platform
