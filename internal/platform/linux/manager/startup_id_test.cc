#include "internal/platform/linux/manager/startup_id.h"

#include <gtest/gtest.h>

#include <string>

namespace folderbeacon::platform::linux_manager {
namespace {

TEST(LaunchStartupID, TakesTheActivationTokenElseTheStartupIDUnlessItCanOnlyHarm) {
  const std::string longest(1024, 'a');
  const std::string tooLong(1025, 'a');
  struct Case {
    const char* activationToken;
    const char* desktopStartupID;
    std::string want;
  };
  // What holds in any session, X11 or Wayland.
  const Case cases[] = {
      {nullptr, nullptr, ""},
      {"", "", ""},
      // Wayland tokens, and the X11 ids of GLib, GTK and KDE launchers.
      {"0123456789abcdef0123456789abcdef", nullptr, "0123456789abcdef0123456789abcdef"},
      {nullptr, "firefox-esr-1234-host-folderbeacon-handler-0_TIME82635",
       "firefox-esr-1234-host-folderbeacon-handler-0_TIME82635"},
      {"", "kded5-12-host-folderbeacon-3_TIME1234567", "kded5-12-host-folderbeacon-3_TIME1234567"},
      {nullptr, "kwin-7", "kwin-7"},
      {"wayland-token", "x11-id_TIME77", "wayland-token"},
      {"same_TIME9", "same_TIME9", "same_TIME9"},
      // Only a number that reads as 0 is a zero time; the last _TIME decides.
      {nullptr, "a_TIME0-b_TIME12", "a_TIME0-b_TIME12"},
      {nullptr, "a_TIME", "a_TIME"},
      {nullptr, "a_TIMEx0", "a_TIMEx0"},
      {nullptr, "a_TIME10", "a_TIME10"},
      {nullptr, "a_TIME0x10", "a_TIME0x10"},
      // Printable ASCII only, any of it: quoting is the caller's job.
      {"-x 'y' \"z\" \\", nullptr, "-x 'y' \"z\" \\"},
      {"tok\nen", "good", ""},
      {"tok\ten", nullptr, ""},
      {"t\xc3\xa4", nullptr, ""},
      {"t\x7f", nullptr, ""},
      {longest.c_str(), nullptr, longest},
      {tooLong.c_str(), nullptr, ""},
      {"mutter_TIME0\n", nullptr, ""},
  };
  for (const char* waylandDisplay :
       {static_cast<const char*>(nullptr), "", "wayland-0", "/run/user/1000/w"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string("XDG_ACTIVATION_TOKEN=") +
                   (c.activationToken ? c.activationToken : "(unset)") +
                   " DESKTOP_STARTUP_ID=" + (c.desktopStartupID ? c.desktopStartupID : "(unset)") +
                   " WAYLAND_DISPLAY=" + (waylandDisplay ? waylandDisplay : "(unset)"));
      EXPECT_EQ(launchStartupID(c.activationToken, c.desktopStartupID, waylandDisplay), c.want);
    }
  }
}

TEST(LaunchStartupID, DropsAZeroTimeOnlyOutsideAWaylandSession) {
  struct Case {
    const char* activationToken;
    const char* desktopStartupID;
    std::string wantX11;      // WAYLAND_DISPLAY unset or empty
    std::string wantWayland;  // WAYLAND_DISPLAY set
  };
  const Case cases[] = {
      // Time 0 tells an X11 window manager not to focus: worse than no id.
      {nullptr, "gio-99-host-folderbeacon-0_TIME0", "", "gio-99-host-folderbeacon-0_TIME0"},
      {nullptr, "a_TIME1-b_TIME00", "", "a_TIME1-b_TIME00"},
      {nullptr, "a_TIME0x0", "", "a_TIME0x0"},
      {nullptr, "a_TIME 0", "", "a_TIME 0"},
      {"a_TIME0", "b_TIME5", "", "a_TIME0"},
      // mutter's own Wayland token, as GNOME Shell hands it to a launched
      // program; a Wayland client gives it back to mutter to be activated.
      {nullptr, "6b3c3a0e-5d61-4d2b-9f0b-2a1f7c1d9e44_TIME0", "",
       "6b3c3a0e-5d61-4d2b-9f0b-2a1f7c1d9e44_TIME0"},
      {"6b3c3a0e-5d61-4d2b-9f0b-2a1f7c1d9e44_TIME0", nullptr, "",
       "6b3c3a0e-5d61-4d2b-9f0b-2a1f7c1d9e44_TIME0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("XDG_ACTIVATION_TOKEN=") + (c.activationToken ? c.activationToken : "(unset)") +
                 " DESKTOP_STARTUP_ID=" + (c.desktopStartupID ? c.desktopStartupID : "(unset)"));
    EXPECT_EQ(launchStartupID(c.activationToken, c.desktopStartupID, nullptr), c.wantX11);
    EXPECT_EQ(launchStartupID(c.activationToken, c.desktopStartupID, ""), c.wantX11);
    EXPECT_EQ(launchStartupID(c.activationToken, c.desktopStartupID, "wayland-1"), c.wantWayland);
  }
}

}  // namespace
}  // namespace folderbeacon::platform::linux_manager
