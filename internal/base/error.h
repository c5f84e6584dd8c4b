// Errors as values: an Error is either none (success) or carries a message
// text. Nothing in this program throws across a module boundary; operations
// return an Error, or a Result<T> holding a value and an Error.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace folderbeacon::base {

class Error {
 public:
  /// No error.
  Error() = default;

  /// An error carrying exactly `message`.
  static Error New(std::string message) { return Error(std::move(message)); }

  bool ok() const { return !failed_; }
  /// The message text; empty for no error.
  const std::string& message() const { return message_; }

 private:
  explicit Error(std::string message) : failed_(true), message_(std::move(message)) {}

  bool failed_ = false;
  std::string message_;
};

/// A value together with an error. Operations that report output even when
/// they fail (a command's captured output) fill both.
template <typename T>
struct Result {
  T value{};
  Error err;

  bool ok() const { return err.ok(); }
};

/// The failure of several alternatives tried in order: an error whose text is
/// one message per failed alternative, joined with "; ".
Error JoinedError(const std::vector<std::string>& messages);

}  // namespace folderbeacon::base
