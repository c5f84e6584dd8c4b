#include <cstdlib>

#include "interactive/memory_stream.h"

namespace folderbeacon::interactive {

InputStream::InputStream(std::string text) : text_(std::move(text)) {
  file_ = text_.empty() ? std::fopen("/dev/null", "r") : fmemopen(text_.data(), text_.size(), "r");
}

InputStream::~InputStream() { std::fclose(file_); }

OutputStream::OutputStream() { file_ = open_memstream(&buf_, &size_); }

OutputStream::~OutputStream() {
  std::fclose(file_);
  std::free(buf_);
}

std::string OutputStream::text() {
  std::fflush(file_);
  return std::string(buf_, size_);
}

}  // namespace folderbeacon::interactive
