// The servers this computer already uses: those of the drives mapped to
// their shares, and the administrator's list. Reading them contacts no
// server.
#include "internal/base/text.h"
#include "internal/platform/windows/manager/manager.h"
#include "internal/shares/server_name.h"

namespace folderbeacon::platform::windows_manager {

namespace {

// The text of `name` up to its first dot.
std::string_view firstLabel(std::string_view name) { return name.substr(0, name.find('.')); }

// Every known server as written, the list's first.
std::vector<std::string> allServers(const KnownServers& known) {
  std::vector<std::string> servers = known.listed;
  for (const auto& [drive, share] : known.mapped) {
    if (std::optional<std::string> server = NetworkServerOf(share); server && !server->empty()) {
      servers.push_back(std::move(*server));
    }
  }
  return servers;
}

}  // namespace

bool KnownServers::Knows(std::string_view server) const {
  if (server.empty()) return false;
  for (const std::string& known : allServers(*this)) {
    if (shares::SameServer(known, server)) return true;
  }
  return false;
}

std::string KnownServers::NearMiss(std::string_view server) const {
  for (const std::string& known : allServers(*this)) {
    // Exactly one of the two is a short name, and it is the other's first
    // label: "fs" and "fs.corp.example", never "10.0.0.1" and "10.0.0.2".
    const bool oneShort = (known.find('.') == std::string::npos) != (server.find('.') == std::string::npos);
    if (oneShort && shares::SameServer(firstLabel(known), firstLabel(server))) return known;
  }
  return "";
}

KnownServers Manager::knownServers() const {
  KnownServers known;
  for (const auto& [name, text] : registry.strings(Hive::kLocalMachine, std::string(kServersKey))) {
    // No server name holds a ";": a value may list several, as the
    // installer's SERVERS property gives them.
    std::string_view rest = text;
    while (true) {
      const size_t cut = rest.find(';');
      const std::string_view server = base::TrimSpace(rest.substr(0, cut));
      if (!server.empty()) known.listed.emplace_back(server);
      if (cut == std::string_view::npos) break;
      rest.remove_prefix(cut + 1);
    }
  }
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::string drive = std::string(1, letter) + ":";
    std::optional<std::string> share = network.connectionOf(drive);
    if (!share) share = registry.read(Hive::kCurrentUser, "Network\\" + std::string(1, letter), "RemotePath");
    if (share && !share->empty()) known.mapped.emplace_back(drive, std::move(*share));
  }
  return known;
}

}  // namespace folderbeacon::platform::windows_manager
