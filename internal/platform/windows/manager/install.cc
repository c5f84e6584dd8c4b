// Installing, removing and inspecting the handler: the per-user class key
// HKCU\Software\Classes\folderbeacon, which Windows takes before the
// machine-wide HKLM\Software\Classes\folderbeacon that an installer or an
// administrator writes. Only what FolderBeacon wrote is ever changed.
#include <windows.h>

#include "internal/base/text.h"
#include "internal/platform/windows/manager/manager.h"

namespace folderbeacon::platform::windows_manager {

namespace {

// Compared as well as written: foreign() knows a key without a command by it, and uninstallScheme
// removes the description only when it equals this text. With another text here, descriptions
// written before would no longer be recognised.
constexpr std::string_view kClassDescription = "URL:FolderBeacon";

// These names are for messages only; registry calls take the hive and the key path apart.
std::string userKeyName() { return "HKCU\\" + std::string(kClassKey); }
std::string machineKeyName() { return "HKLM\\" + std::string(kClassKey); }

// The console program and the link handler beside it. A key that runs the
// console program (as an earlier install wrote it) is FolderBeacon's too,
// but every link it follows shows a console window.
constexpr std::string_view kConsoleProgram = "folderbeacon.exe";
constexpr std::string_view kLinkHandler = "folderbeaconw.exe";

// Either slash ends the folder part. A program without one is returned whole.
std::string_view fileNameOf(std::string_view program) {
  const size_t slash = program.find_last_of("\\/");
  return slash == std::string_view::npos ? program : program.substr(slash + 1);
}

// The keys between the class key and the command key. They are named here so that uninstallScheme
// can remove them once they are empty.
const std::string kShellKey = std::string(kClassKey) + "\\shell";
const std::string kOpenKey = kShellKey + "\\open";

// True when the class key of `hive` is not FolderBeacon's: it runs another
// program, or describes another scheme handler.
bool foreign(const Registry& registry, Hive hive) {
  // A command, when there is one, decides alone; the description counts only without it. A missing
  // key, or one with neither text, is not foreign, so a first install may go on. A key that holds
  // only "URL:Other" is foreign.
  if (const std::optional<std::string> command = registry.read(hive, std::string(kCommandKey), "")) {
    return !IsFolderBeacon(ProgramOfCommand(*command));
  }
  const std::optional<std::string> description = registry.read(hive, std::string(kClassKey), "");
  return description && !description->empty() && *description != kClassDescription;
}

// Expects that foreign() was true for the per-user key, and reads it again to say what it runs or,
// without a command, how it describes itself. `what` ends the sentence with the consequence for
// the caller.
Error foreignLeft(const Registry& registry, std::string_view what) {
  const std::optional<std::string> command = registry.read(Hive::kCurrentUser, std::string(kCommandKey), "");
  const std::string runs =
      command
          ? "runs " + base::Quote(ProgramOfCommand(*command))
          : "is " + base::Quote(registry.read(Hive::kCurrentUser, std::string(kClassKey), "").value_or(""));
  return Error::New(userKeyName() + " " + runs + ", not FolderBeacon: it is left as it is, so " +
                    std::string(what));
}

// "0", or the count and the items: "2 (fs, nas)".
std::string countedList(const std::vector<std::string>& items) {
  std::string text = std::to_string(items.size());
  for (size_t i = 0; i < items.size(); ++i) text += (i == 0 ? " (" : ", ") + items[i];
  return items.empty() ? text : text + ")";
}

}  // namespace

// A quoted program ends at the next quote, or at the end of the text if there is none. An unquoted
// one ends at the first blank, so C:\Program Files\x.exe without quotes gives C:\Program.
std::string ProgramOfCommand(std::string_view command) {
  command = base::TrimSpace(command);
  if (command.starts_with('"')) {
    const size_t close = command.find('"', 1);
    // The text starts after the opening quote, so its length is one less than the closing quote's
    // position: in "C:\x.exe" "%1" that quote is at 9 and the program is 8 characters long.
    return std::string(
        command.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
  }
  return std::string(command.substr(0, command.find_first_of(" \t")));
}

// Goes by the file name alone, ignoring case: a FolderBeacon in any folder counts, so an install
// may replace one that lies elsewhere.
bool IsFolderBeacon(std::string_view program) {
  return base::EqualFold(fileNameOf(program), kConsoleProgram) ||
         base::EqualFold(fileNameOf(program), kLinkHandler);
}

// Keeps the folder with its last slash and swaps the file name. A bare file name has no folder, so
// the result is `name` alone.
std::string ProgramBeside(std::string_view executablePath, std::string_view name) {
  const std::string_view file = fileNameOf(executablePath);
  return std::string(executablePath.substr(0, executablePath.size() - file.size())) + std::string(name);
}

std::string LinkHandlerBeside(std::string_view executablePath) {
  return ProgramBeside(executablePath, kLinkHandler);
}

// The quotes keep a path with blanks in one piece and pass the link as a single argument. Status
// looks for "%1" with its quotes, so the two must agree.
std::string HandlerCommand(std::string_view executablePath) {
  return "\"" + std::string(executablePath) + "\" \"%1\"";
}

// The checks stand before the first write because needProgram's error promises that nothing was
// installed. The key is made to run the link handler beside `executablePath`, not `executablePath`
// itself.
Error Manager::Install(const std::string& executablePath) const {
  if (foreign(registry, Hive::kCurrentUser)) {
    return foreignLeft(registry, "links still go there; remove that key to install FolderBeacon");
  }
  const std::string handler = LinkHandlerBeside(executablePath);
  const std::string verbProgram = VerbProgramBeside(executablePath);
  if (Error err = needProgram(handler, "the program that follows links"); !err.ok()) return err;
  if (Error err = canInstallVerb(verbProgram); !err.ok()) return err;
  if (Error err = installScheme(handler); !err.ok()) return err;
  return installVerb(verbProgram);
}

Error Manager::needProgram(const std::string& program, std::string_view role) const {
  const std::optional<std::uint32_t> attributes = shell.attributes(program);
  // A folder with the program's name counts as missing too.
  if (attributes && (*attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return {};
  return Error::New("cannot install: " + program + " is missing (" + std::string(role) +
                    ", which belongs beside folderbeacon.exe); nothing was installed");
}

// Overwrites what an earlier FolderBeacon left; Install has already turned foreign keys away. The
// command comes last, so on a new key a failed write before it leaves no command behind.
Error Manager::installScheme(const std::string& handler) const {
  const std::string classKey(kClassKey);
  if (Error err = registry.write(Hive::kCurrentUser, classKey, "", std::string(kClassDescription));
      !err.ok()) {
    return err;
  }
  // Windows takes a class for a URL scheme by the presence of this value; its text stays empty.
  if (Error err = registry.write(Hive::kCurrentUser, classKey, "URL Protocol", ""); !err.ok()) return err;
  return registry.write(Hive::kCurrentUser, std::string(kCommandKey), "", HandlerCommand(handler));
}

Error Manager::Uninstall() const {
  // A failure here does not keep the scheme from being removed. It is returned only if that
  // removal succeeds; otherwise the scheme's error is.
  const Error verb = uninstallVerb();
  if (Error err = uninstallScheme(); !err.ok()) return err;
  return verb;
}

Error Manager::uninstallScheme() const {
  // Nothing to remove is success, so uninstalling twice works.
  if (!registry.exists(Hive::kCurrentUser, std::string(kClassKey))) return {};
  if (foreign(registry, Hive::kCurrentUser)) return foreignLeft(registry, "nothing was removed");
  const std::string classKey(kClassKey);
  // Values and keys that FolderBeacon writes, each only when it holds what
  // FolderBeacon wrote; a key that holds anything else stays.
  std::vector<Error> errors;
  // Needs no comparison: foreign() has just shown that the command, if there is one, runs
  // FolderBeacon.
  errors.push_back(registry.removeValue(Hive::kCurrentUser, std::string(kCommandKey), ""));
  // Deepest first: a key that still has a subkey is not empty, so a parent can go only after its
  // child.
  for (const std::string& key : {std::string(kCommandKey), kOpenKey, kShellKey}) {
    errors.push_back(registry.removeKeyIfEmpty(Hive::kCurrentUser, key));
  }
  // A missing value reads as nullopt, which does not equal "", so only a value that is there and
  // empty is removed.
  if (registry.read(Hive::kCurrentUser, classKey, "URL Protocol") == "") {
    errors.push_back(registry.removeValue(Hive::kCurrentUser, classKey, "URL Protocol"));
  }
  if (registry.read(Hive::kCurrentUser, classKey, "") == kClassDescription) {
    errors.push_back(registry.removeValue(Hive::kCurrentUser, classKey, ""));
  }
  errors.push_back(registry.removeKeyIfEmpty(Hive::kCurrentUser, classKey));
  // Every removal has been tried by now, so one failure does not stop the others; the first one is
  // reported.
  for (const Error& err : errors) {
    if (!err.ok()) return err;
  }
  return {};
}

// Asks only whether the class key is there, not whose program it runs.
bool Manager::HasSystemHandler() const {
  return registry.exists(Hive::kLocalMachine, std::string(kClassKey));
}

// Changes nothing in the registry. A missing or foreign key is told in the fields and notes, not
// as an error.
Result<status::Status> Manager::Status(const std::string& executablePath) const {
  status::Status st;
  st.OS = "windows";
  st.CurrentExecutable = executablePath;
  st.SupportLevel = std::string(status::SupportLevel::Supported);
  st.SupportReason =
      "files are shown in Explorer, and files on network shares of the servers this computer already uses";

  const std::optional<std::string> user = registry.read(Hive::kCurrentUser, std::string(kCommandKey), "");
  const std::optional<std::string> machine = registry.read(Hive::kLocalMachine, std::string(kCommandKey), "");
  const auto describe = [](const std::optional<std::string>& command) {
    return command ? "runs " + *command : std::string("not present");
  };
  st.Notes.push_back("per-user key " + userKeyName() + ": " + describe(user));
  st.Notes.push_back("machine-wide key " + machineKeyName() + ": " + describe(machine));

  st.Installed = user && IsFolderBeacon(ProgramOfCommand(*user));
  if (registry.exists(Hive::kLocalMachine, std::string(kClassKey))) {
    st.SystemHandler = machineKeyName();
    if (machine) st.SystemHandlerTarget = ProgramOfCommand(*machine);
  }
  // Any per-user command hides the machine-wide one, even when it is foreign; then neither
  // Installed nor SystemWide is true. SystemHandlerTarget must be filled in before this line.
  st.SystemWide = !user && machine && IsFolderBeacon(st.SystemHandlerTarget);
  const std::optional<std::string>& used = user ? user : machine;
  if (used) {
    st.HandlerTarget = ProgramOfCommand(*used);
    // Compared with the link handler, since that is what Install writes. A key that runs
    // folderbeacon.exe from the same folder therefore does not match.
    st.MatchesCurrentExecutable = status::SameExecutable(url_parser::Platform::kWindows, st.HandlerTarget,
                                                         LinkHandlerBeside(executablePath));
    st.Notes.push_back(std::string("Windows uses the ") +
                       (user ? "per-user key, which takes precedence" : "machine-wide key"));
    if (used->find("\"%1\"") == std::string::npos) {
      st.Notes.push_back("the command does not pass the link as \"%1\": links may not arrive whole");
    }
  } else {
    st.Notes.push_back("no key: links reach no program; folderbeacon --install makes the per-user key");
  }
  if (used && !IsFolderBeacon(st.HandlerTarget)) {
    st.Notes.push_back("links go to " + st.HandlerTarget + ", not to FolderBeacon");
  }
  if (used && base::EqualFold(fileNameOf(st.HandlerTarget), kConsoleProgram)) {
    st.Notes.push_back(
        "links reach a FolderBeacon but show a console window: the key runs the console program, not " +
        std::string(kLinkHandler) + "; folderbeacon --install mends it");
  }
  // What tells the servers whose shares links may show.
  const KnownServers known = knownServers();
  std::vector<std::string> listed, mapped;
  for (const std::string& server : known.listed) listed.push_back(server);
  for (const auto& [drive, share] : known.mapped) mapped.push_back(drive + " " + share);
  st.Notes.push_back("the administrator's list of servers HKLM\\" + std::string(kServersKey) + ": " +
                     countedList(listed));
  st.Notes.push_back("drives mapped to shares: " + countedList(mapped) +
                     "; files on shares of other servers are not shown");
  verbStatus(st);
  st.Notes = status::CleanNotes(st.Notes);
  return {st, {}};
}

}  // namespace folderbeacon::platform::windows_manager
