/*
 * Checks what ClientLibrary hands out and reports, with libc as the library that opens. One test
 * follows take() and error() through a found name, a library that does not open and a missing
 * name; the other takes two missing names from one object to see which reason stays.
 */
#include "internal/platform/linux/startup_notify/client_library.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>

namespace folderbeacon::platform::startup_notify {
namespace {

TEST(ClientLibrary, TakesWhatTheLibraryHoldsAndSaysWhyNot) {
  struct Case {
    const char* soname;
    const char* name;
    std::string wantReason;  // how the loader's reason ends; "" for no error
  };
  const Case cases[] = {
      {"libc.so.6", "strlen", ""},
      {"libfolderbeacon-none.so.1", "strlen",
       "libfolderbeacon-none.so.1: cannot open shared object file: No such file or directory"},
      // The loader names the file it found, wherever that is.
      {"libc.so.6", "folderbeacon_none", "libc.so.6: undefined symbol: folderbeacon_none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.soname) + " " + c.name);
    ClientLibrary library(c.soname, "p");
    // Already a pointer to function, so take() deduces T as the function type; it can be called
    // only while `library` is open.
    decltype(&::strlen) length = nullptr;
    library.take(length, c.name);
    const base::Error err = library.error();
    if (c.wantReason.empty()) {
      ASSERT_TRUE(err.ok()) << err.message();
      // Ends the test on null, since the next check calls through the pointer.
      ASSERT_NE(length, nullptr);
      EXPECT_EQ(length("four"), 4U);
    } else {
      EXPECT_EQ(length, nullptr);
      EXPECT_TRUE(err.message().starts_with("cannot load " + std::string(c.soname) + " (package p): "))
          << err.message();
      EXPECT_TRUE(err.message().ends_with(c.wantReason)) << err.message();
    }
  }
}

TEST(ClientLibrary, KeepsTheFirstFailure) {
  ClientLibrary library("libc.so.6", "libc6");
  const char* first = nullptr;
  const char* second = nullptr;
  // This miss fills failure_; the second take finds it filled and leaves it alone.
  library.take(first, "folderbeacon_first");
  library.take(second, "folderbeacon_second");
  EXPECT_NE(library.error().message().find("folderbeacon_first"), std::string::npos)
      << library.error().message();
  EXPECT_EQ(library.error().message().find("folderbeacon_second"), std::string::npos);
}

}  // namespace
}  // namespace folderbeacon::platform::startup_notify
