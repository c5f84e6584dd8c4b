// In-memory FILE streams for tests: one to read from, one to collect into.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace folderbeacon::interactive {

/// A stream that reads `text` (any bytes).
class InputStream {
 public:
  explicit InputStream(std::string text) : text_(std::move(text)) {
    file_ = text_.empty() ? std::fopen("/dev/null", "r") : fmemopen(text_.data(), text_.size(), "r");
  }
  ~InputStream() { std::fclose(file_); }
  std::FILE* get() { return file_; }

 private:
  std::string text_;
  std::FILE* file_;
};

/// A stream whose written bytes `text()` returns.
class OutputStream {
 public:
  OutputStream() { file_ = open_memstream(&buf_, &size_); }
  ~OutputStream() {
    std::fclose(file_);
    std::free(buf_);
  }
  std::FILE* get() { return file_; }
  std::string text() {
    std::fflush(file_);
    return std::string(buf_, size_);
  }

 private:
  char* buf_ = nullptr;
  size_t size_ = 0;
  std::FILE* file_;
};

}  // namespace folderbeacon::interactive
