// Explorer's "Copy FolderBeacon link": a classic verb under the per-user
// classes of files (*), folders, folder backgrounds and drives, each running
// folderbeacon-linkw.exe --copy on the item. Explorer starts the command
// once per selected item; the program gathers them on the clipboard. Only
// verb keys that run FolderBeacon's program are ever changed.
#include "internal/base/text.h"
#include "internal/platform/windows/manager/manager.h"

namespace folderbeacon::platform::windows_manager {

namespace {

std::string verbKey(std::string_view verbClass) {
  return std::string(verbClass) + "\\shell\\" + std::string(kVerbName);
}
std::string verbCommandKey(std::string_view verbClass) { return verbKey(verbClass) + "\\command"; }

// What a user calls the items of `verbClass`.
std::string_view kindOf(std::string_view verbClass) {
  if (verbClass.ends_with("\\Background")) return "folder backgrounds";
  if (verbClass.ends_with("\\Directory")) return "folders";
  if (verbClass.ends_with("\\Drive")) return "drives";
  return "files";
}

// The program the verb of `verbClass` runs below `hive`; nothing without one.
std::optional<std::string> verbRuns(const Registry& registry, Hive hive, std::string_view verbClass) {
  const std::optional<std::string> command = registry.read(hive, verbCommandKey(verbClass), "");
  if (!command) return std::nullopt;
  return ProgramOfCommand(*command);
}

Error foreignVerb(std::string_view verbClass, std::string_view program, std::string_view what) {
  return Error::New("HKCU\\" + verbKey(verbClass) + " runs " + base::Quote(program) +
                    ", not FolderBeacon: it is left as it is, so " + std::string(what));
}

}  // namespace

std::string VerbProgramBeside(std::string_view executablePath) {
  return ProgramBeside(executablePath, kVerbProgram);
}

bool IsVerbProgram(std::string_view program) {
  // The same folder with kVerbProgram for its file name.
  return base::EqualFold(program, ProgramBeside(program, kVerbProgram));
}

std::string VerbCommand(std::string_view program, std::string_view verbClass) {
  const std::string_view item = verbClass.ends_with("\\Background") ? "%V" : "%1";
  return "\"" + std::string(program) + "\" --copy \"" + std::string(item) + "\"";
}

Error Manager::canInstallVerb(const std::string& program) const {
  if (Error err = needProgram(program, "the program of Explorer's \"" + std::string(kVerbTitle) + "\"");
      !err.ok()) {
    return err;
  }
  for (std::string_view verbClass : kVerbClasses) {
    const std::optional<std::string> runs = verbRuns(registry, Hive::kCurrentUser, verbClass);
    if (runs && !IsVerbProgram(*runs)) {
      return foreignVerb(verbClass, *runs, "nothing was installed; remove that key to install FolderBeacon");
    }
  }
  return {};
}

Error Manager::installVerb(const std::string& program) const {
  for (std::string_view verbClass : kVerbClasses) {
    if (Error err = registry.write(Hive::kCurrentUser, verbKey(verbClass), "", std::string(kVerbTitle));
        !err.ok()) {
      return err;
    }
    if (Error err = registry.write(Hive::kCurrentUser, verbCommandKey(verbClass), "",
                                   VerbCommand(program, verbClass));
        !err.ok()) {
      return err;
    }
  }
  return {};
}

Error Manager::uninstallVerb() const {
  std::vector<Error> errors;
  // Folder backgrounds before folders: Directory\Background lies below
  // Directory, which is removed only when left empty.
  for (auto it = std::rbegin(kVerbClasses); it != std::rend(kVerbClasses); ++it) {
    const std::string_view verbClass = *it;
    const std::optional<std::string> runs = verbRuns(registry, Hive::kCurrentUser, verbClass);
    if (runs && !IsVerbProgram(*runs)) {
      errors.push_back(foreignVerb(verbClass, *runs, "Explorer still shows it"));
      continue;
    }
    if (runs) errors.push_back(registry.removeValue(Hive::kCurrentUser, verbCommandKey(verbClass), ""));
    errors.push_back(registry.removeKeyIfEmpty(Hive::kCurrentUser, verbCommandKey(verbClass)));
    if (registry.read(Hive::kCurrentUser, verbKey(verbClass), "") == kVerbTitle) {
      errors.push_back(registry.removeValue(Hive::kCurrentUser, verbKey(verbClass), ""));
    }
    errors.push_back(registry.removeKeyIfEmpty(Hive::kCurrentUser, verbKey(verbClass)));
    errors.push_back(registry.removeKeyIfEmpty(Hive::kCurrentUser, std::string(verbClass) + "\\shell"));
    errors.push_back(registry.removeKeyIfEmpty(Hive::kCurrentUser, std::string(verbClass)));
  }
  for (const Error& err : errors) {
    if (!err.ok()) return err;
  }
  return {};
}

void Manager::verbStatus(status::Status& st) const {
  std::vector<std::string> missing;
  for (std::string_view verbClass : kVerbClasses) {
    // Explorer reads the per-user verb before the machine-wide one.
    std::optional<std::string> runs = verbRuns(registry, Hive::kCurrentUser, verbClass);
    if (!runs) runs = verbRuns(registry, Hive::kLocalMachine, verbClass);
    if (runs && IsVerbProgram(*runs)) continue;
    missing.emplace_back(kindOf(verbClass));
    if (runs) {
      st.Notes.push_back("Explorer's \"" + std::string(kVerbTitle) + "\" for " +
                         std::string(kindOf(verbClass)) + " runs " + *runs + ", not FolderBeacon");
    }
  }
  if (missing.empty()) {
    st.CopyLinkVerb = "yes";
  } else if (missing.size() == std::size(kVerbClasses)) {
    st.CopyLinkVerb = "no";
  } else {
    st.CopyLinkVerb = "not for " + missing.front();
    for (size_t i = 1; i < missing.size(); ++i) st.CopyLinkVerb += ", " + missing[i];
  }
}

}  // namespace folderbeacon::platform::windows_manager
