// The platform contract: what the front end may ask of the desktop. Each
// operation reports failure as an error value carrying a message.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "internal/base/error.h"
#include "internal/platform/common/status/status.h"
#include "internal/url_parser/url_parser.h"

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
  /// Shows the user a desktop notification: a `summary` line and a `body`,
  /// both shown as the text they are (never read as markup or options).
  virtual base::Error Notify(const std::string& summary, const std::string& body) const = 0;

  /// The network share that the local `path` stands for: a place where
  /// this platform shows the files of a share as local ones (a mount folder
  /// of the share), or nothing. The default knows no such place.
  virtual std::optional<url_parser::ShareLink> ShareOfPath(const std::string& path) const {
    (void)path;
    return std::nullopt;
  }
  /// Shows the file `link.rest` of share `link.share` on server
  /// `link.server`, making the desktop contact no server it does not use
  /// already; the error names server and share and says how to reach them.
  virtual base::Error OpenShare(const url_parser::ShareLink& link) const = 0;
};

/// The Manager of the platform this program is built for; cannot fail.
std::unique_ptr<Manager> NewManager();

/// The rules link mode reads links by on the platform this program is built
/// for.
url_parser::Platform LinkPlatform();

}  // namespace folderbeacon::platform
