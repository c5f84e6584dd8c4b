// In-memory FILE streams for tests: one to read from, one to collect into.
// Binary streams: bytes pass unchanged on every platform.
#pragma once

#include <cstdio>
#include <string>

namespace folderbeacon::interactive {

/// A stream that reads `text` (any bytes).
class InputStream {
 public:
  explicit InputStream(std::string text);
  ~InputStream();
  InputStream(const InputStream&) = delete;
  InputStream& operator=(const InputStream&) = delete;
  std::FILE* get() { return file_; }

 private:
  std::string text_;
  std::FILE* file_;
};

/// A stream whose written bytes `text()` returns.
class OutputStream {
 public:
  OutputStream();
  ~OutputStream();
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;
  std::FILE* get() { return file_; }
  std::string text();

 private:
  char* buf_ = nullptr;
  size_t size_ = 0;
  std::FILE* file_;
};

}  // namespace folderbeacon::interactive
