#include <windows.h>

#include "interactive/memory_stream.h"

namespace folderbeacon::interactive {

namespace {

// Windows has no memory streams: a binary file in the user's temporary
// folder, deleted when closed ("D").
std::FILE* scratchStream() {
  wchar_t dir[MAX_PATH + 1];
  wchar_t name[MAX_PATH + 1];
  if (GetTempPathW(MAX_PATH + 1, dir) == 0 || GetTempFileNameW(dir, L"fb", 0, name) == 0) return nullptr;
  return _wfopen(name, L"w+bD");
}

}  // namespace

InputStream::InputStream(std::string text) : text_(std::move(text)), file_(scratchStream()) {
  std::fwrite(text_.data(), 1, text_.size(), file_);
  std::rewind(file_);
}

InputStream::~InputStream() { std::fclose(file_); }

OutputStream::OutputStream() : file_(scratchStream()) {}

OutputStream::~OutputStream() { std::fclose(file_); }

std::string OutputStream::text() {
  std::fflush(file_);
  const long end = std::ftell(file_);
  std::string out(size_t(end > 0 ? end : 0), '\0');
  std::rewind(file_);
  out.resize(std::fread(out.data(), 1, out.size(), file_));
  std::fseek(file_, 0, SEEK_END);
  return out;
}

}  // namespace folderbeacon::interactive
