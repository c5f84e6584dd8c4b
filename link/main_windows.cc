// The Windows entry point of folderbeacon-link: the arguments as UTF-8,
// then the same program. A Windows path holds no double quote, so the C
// runtime's split of the command line takes each whole.
#include <string>
#include <vector>

#include "internal/base/win32.h"
#include "link/app.h"

int wmain(int argc, wchar_t** wargv) {
  std::vector<std::string> texts;
  for (int i = 0; i < argc; ++i) texts.push_back(folderbeacon::base::Narrow(wargv[i]));
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  return folderbeacon::link::Main(argc, argv.data());
}
