#include "main/command_line_windows.h"

#include <windows.h>

#include "internal/base/win32.h"

namespace folderbeacon::main {

namespace {

bool isBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// `text` without its program name (what the C runtime takes as argv[0]:
// up to the next double quote when it starts with one, else up to a blank)
// and the blanks after it.
std::wstring_view afterProgramName(std::wstring_view text) {
  size_t i = 0;
  if (!text.empty() && text[0] == L'"') {
    const size_t close = text.find(L'"', 1);
    i = close == std::wstring_view::npos ? text.size() : close + 1;
  } else {
    while (i < text.size() && !isBlank(text[i])) ++i;
  }
  while (i < text.size() && isBlank(text[i])) ++i;
  return text.substr(i);
}

bool startsWithScheme(std::wstring_view text) {
  constexpr std::wstring_view kScheme = L"folderbeacon:";
  if (text.size() < kScheme.size()) return false;
  for (size_t i = 0; i < kScheme.size(); ++i) {
    const wchar_t c = text[i] >= L'A' && text[i] <= L'Z' ? wchar_t(text[i] - L'A' + L'a') : text[i];
    if (c != kScheme[i]) return false;
  }
  return true;
}

bool hasLoneSurrogate(std::wstring_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      ++i;
    } else if (text[i] >= 0xD800 && text[i] <= 0xDFFF) {
      return true;
    }
  }
  return false;
}

const base::Error kQuoteInside =
    base::Error::New("a double quote stands inside an argument of the command line");

// The arguments of `rest` split at blanks, each bare or in one pair of
// quotes; nothing when a quote stands anywhere else.
base::Result<std::vector<std::string>> split(std::wstring_view rest) {
  std::vector<std::string> args;
  size_t i = 0;
  while (i < rest.size()) {
    if (isBlank(rest[i])) {
      ++i;
      continue;
    }
    size_t end;
    std::wstring_view arg;
    if (rest[i] == L'"') {
      const size_t close = rest.find(L'"', i + 1);
      if (close == std::wstring_view::npos) return {{}, kQuoteInside};
      end = close + 1;
      arg = rest.substr(i + 1, close - i - 1);
      // The C runtime reads \" as a quote, not as the end.
      if (!arg.empty() && arg.back() == L'\\') return {{}, kQuoteInside};
    } else {
      end = i;
      while (end < rest.size() && !isBlank(rest[end])) ++end;
      arg = rest.substr(i, end - i);
      if (arg.find(L'"') != std::wstring_view::npos) return {{}, kQuoteInside};
    }
    if (end < rest.size() && !isBlank(rest[end])) return {{}, kQuoteInside};
    args.push_back(base::Narrow(arg));
    i = end;
  }
  return {args, {}};
}

}  // namespace

base::Result<std::vector<std::string>> ArgumentsOf(std::wstring_view commandLine) {
  if (hasLoneSurrogate(commandLine)) return {{}, base::Error::New("the command line is not Unicode text")};
  std::wstring_view rest = afterProgramName(commandLine);
  const bool quoted = rest.starts_with(L'"');
  if (startsWithScheme(quoted ? rest.substr(1) : rest)) {
    if (quoted) {
      rest.remove_prefix(1);
      if (rest.ends_with(L'"')) rest.remove_suffix(1);
    }
    return {{base::Narrow(rest)}, {}};
  }
  return split(rest);
}

}  // namespace folderbeacon::main
