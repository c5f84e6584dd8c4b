// A Manager of the contract for the tests of its callers: canned answers,
// and a record of calls.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "internal/platform/manager.h"

namespace folderbeacon::interactive {

class FakeManager : public platform::Manager {
 public:
  base::Error installErr, uninstallErr, statusErr, openTargetErr, openShareErr;
  platform::status::Status status;
  /// What ShareOfPath answers for each path; nothing for any other.
  std::map<std::string, url_parser::ShareLink> pathShares;
  mutable std::vector<std::string> calls;

  base::Error Install(const std::string& exe) const override {
    calls.push_back("Install " + exe);
    return installErr;
  }
  base::Error OpenTarget(const std::string& path) const override {
    calls.push_back("OpenTarget " + path);
    return openTargetErr;
  }
  std::optional<url_parser::ShareLink> ShareOfPath(const std::string& path) const override {
    const auto it = pathShares.find(path);
    if (it == pathShares.end()) return std::nullopt;
    return it->second;
  }
  base::Error OpenShare(const url_parser::ShareLink& link) const override {
    calls.push_back("OpenShare " + link.server + " " + link.share + " " + link.rest);
    return openShareErr;
  }
  base::Result<platform::status::Status> Status(const std::string& exe) const override {
    calls.push_back("Status " + exe);
    return {status, statusErr};
  }
  base::Error Uninstall() const override {
    calls.push_back("Uninstall");
    return uninstallErr;
  }
  // Answers as the status would, as the real manager does.
  bool HasSystemHandler() const override { return !status.SystemHandler.empty(); }
  base::Error Notify(const std::string& summary, const std::string& body) const override {
    calls.push_back("Notify " + summary + " / " + body);
    return {};
  }
};

}  // namespace folderbeacon::interactive
