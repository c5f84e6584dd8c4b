// A Manager for the console's tests: canned answers, and a record of calls.
#pragma once

#include <string>
#include <vector>

#include "internal/platform/manager.h"

namespace folderbeacon::interactive {

class FakeManager : public platform::Manager {
 public:
  base::Error installErr, uninstallErr, statusErr;
  platform::status::Status status;
  mutable std::vector<std::string> calls;

  base::Error Install(const std::string& exe) const override {
    calls.push_back("Install " + exe);
    return installErr;
  }
  base::Error OpenTarget(const std::string& path) const override {
    calls.push_back("OpenTarget " + path);
    return {};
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
