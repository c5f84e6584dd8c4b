// The program that the Windows tests of exec.h run, as the POSIX tests run
// sh: exec_test_child MODE [ARGS...]
//   args       writes its argv, one line each (argv[0] included)
//   both       writes "out1", "err" and "out2" to stdout, stderr, stdout
//   exit N     ends with exit code N
//   cat        copies its standard input to its standard output
#include <windows.h>

#include <cwchar>
#include <string>

namespace {

void write(DWORD stream, const std::wstring& text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(size_t(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), bytes.data(), n, nullptr, nullptr);
  DWORD written;
  WriteFile(GetStdHandle(stream), bytes.data(), DWORD(bytes.size()), &written, nullptr);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring mode = argc > 1 ? argv[1] : L"";
  if (mode == L"args") {
    for (int i = 0; i < argc; ++i) write(STD_OUTPUT_HANDLE, std::wstring(argv[i]) + L"\n");
  } else if (mode == L"both") {
    write(STD_OUTPUT_HANDLE, L"out1\n");
    write(STD_ERROR_HANDLE, L"err\n");
    write(STD_OUTPUT_HANDLE, L"out2\n");
  } else if (mode == L"exit" && argc > 2) {
    return int(std::wcstol(argv[2], nullptr, 10));
  } else if (mode == L"cat") {
    char buf[4096];
    DWORD n, written;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buf, sizeof buf, &n, nullptr) && n > 0) {
      WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), buf, n, &written, nullptr);
    }
  } else {
    return 2;
  }
  return 0;
}
