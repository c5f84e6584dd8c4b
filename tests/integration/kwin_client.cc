// A small Wayland client for the tests that run KWin: it types keys through
// KWin's fake-input protocol (org_kde_kwin_fake_input, as a remote-control
// tool would), and it reports the launch feedback that KWin announces to the
// task bar (org_kde_plasma_activation_feedback: an activation for each
// xdg-activation token, finished when KWin lets the token go). KWin grants
// both only to trusted clients, or to every client when it runs with
// KWIN_WAYLAND_NO_PERMISSION_CHECKS=1, as the tests run it.
//
//   kwin_client keys KEY...   each KEY pressed and released in turn; a KEY is
//                             a key's name (Return, Tab, Escape, F10, a, 7, …)
//                             after modifiers joined by "+" (ctrl+c, shift+F10)
//   kwin_client click X Y     a click of the left button at X,Y (pixels)
//   kwin_client feedback      until ended by a signal, one line an event:
//                             "SECONDS activation N", "SECONDS app_id N APP_ID"
//                             and "SECONDS finished N APP_ID" (SECONDS since
//                             the epoch; N counts the activations from 1)
//
// The socket is WAYLAND_DISPLAY's. Exit status: 0 done, 1 no such protocol or
// a broken connection, 2 a bad command line.
#include <linux/input-event-codes.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "fake-input-client-protocol.h"
#include "plasma-window-management-client-protocol.h"

namespace {

// The first version with keyboard_key.
constexpr uint32_t kFakeInputKeyboardVersion = 4;

struct Globals {
  org_kde_kwin_fake_input* fakeInput = nullptr;
  uint32_t fakeInputVersion = 0;
  org_kde_plasma_activation_feedback* feedback = nullptr;
};

void onGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
  auto* globals = static_cast<Globals*>(data);
  if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0) {
    globals->fakeInputVersion = std::min(version, kFakeInputKeyboardVersion);
    globals->fakeInput = static_cast<org_kde_kwin_fake_input*>(
        wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, globals->fakeInputVersion));
  } else if (strcmp(interface, org_kde_plasma_activation_feedback_interface.name) == 0) {
    globals->feedback = static_cast<org_kde_plasma_activation_feedback*>(
        wl_registry_bind(registry, name, &org_kde_plasma_activation_feedback_interface, 1));
  }
}

void onGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {onGlobal, onGlobalRemove};

// Key names as xdotool and wtype spell them, to Linux input codes.
const std::map<std::string, uint32_t>& keyCodes() {
  static const std::map<std::string, uint32_t> codes = [] {
    std::map<std::string, uint32_t> m = {
        {"ctrl", KEY_LEFTCTRL},  {"shift", KEY_LEFTSHIFT}, {"alt", KEY_LEFTALT},
        {"super", KEY_LEFTMETA}, {"Return", KEY_ENTER},    {"Tab", KEY_TAB},
        {"Escape", KEY_ESC},     {"space", KEY_SPACE},     {"BackSpace", KEY_BACKSPACE},
        {"Delete", KEY_DELETE},  {"Home", KEY_HOME},       {"End", KEY_END},
        {"Up", KEY_UP},          {"Down", KEY_DOWN},       {"Left", KEY_LEFT},
        {"Right", KEY_RIGHT},    {"Menu", KEY_COMPOSE},
    };
    const std::pair<const char*, uint32_t> fkeys[] = {
        {"F1", KEY_F1}, {"F2", KEY_F2}, {"F3", KEY_F3}, {"F4", KEY_F4},   {"F5", KEY_F5},   {"F6", KEY_F6},
        {"F7", KEY_F7}, {"F8", KEY_F8}, {"F9", KEY_F9}, {"F10", KEY_F10}, {"F11", KEY_F11}, {"F12", KEY_F12},
    };
    for (const auto& [name, code] : fkeys) m[name] = code;
    const char* rows[] = {"1234567890", "qwertyuiop", "asdfghjkl", "zxcvbnm"};
    const uint32_t firsts[] = {KEY_1, KEY_Q, KEY_A, KEY_Z};
    for (int r = 0; r < 4; ++r) {
      for (int i = 0; rows[r][i] != '\0'; ++i) m[std::string(1, rows[r][i])] = firsts[r] + i;
    }
    return m;
  }();
  return codes;
}

// "ctrl+shift+c" as its codes, modifiers first; empty for an unknown name.
std::vector<uint32_t> parseChord(const std::string& chord) {
  std::vector<uint32_t> codes;
  size_t start = 0;
  while (true) {
    size_t plus = chord.find('+', start);
    // A chord that ends in "+" names the plus key, which no test needs.
    auto it = keyCodes().find(chord.substr(start, plus == std::string::npos ? plus : plus - start));
    if (it == keyCodes().end()) return {};
    codes.push_back(it->second);
    if (plus == std::string::npos) return codes;
    start = plus + 1;
  }
}

void pause(long millis) {
  timespec ts = {millis / 1000, (millis % 1000) * 1000000};
  while (nanosleep(&ts, &ts) != 0) {
  }
}

int typeKeys(wl_display* display, const Globals& globals, char** keys, int count) {
  if (globals.fakeInput == nullptr || globals.fakeInputVersion < kFakeInputKeyboardVersion) {
    fprintf(stderr, "kwin_client: the compositor offers no fake-input keyboard\n");
    return 1;
  }
  std::vector<std::vector<uint32_t>> chords;
  for (int i = 0; i < count; ++i) {
    chords.push_back(parseChord(keys[i]));
    if (chords.back().empty()) {
      fprintf(stderr, "kwin_client: unknown key: %s\n", keys[i]);
      return 2;
    }
  }
  org_kde_kwin_fake_input_authenticate(globals.fakeInput, "FolderBeacon tests",
                                       "type keys in a test session");
  for (const auto& chord : chords) {
    for (uint32_t code : chord) org_kde_kwin_fake_input_keyboard_key(globals.fakeInput, code, 1);
    for (auto it = chord.rbegin(); it != chord.rend(); ++it) {
      org_kde_kwin_fake_input_keyboard_key(globals.fakeInput, *it, 0);
    }
    if (wl_display_roundtrip(display) < 0) return 1;
    // Applications read their input in their own time; a person types no
    // faster than this either.
    pause(50);
  }
  return 0;
}

int click(wl_display* display, const Globals& globals, const char* xText, const char* yText) {
  char* end = nullptr;
  long x = strtol(xText, &end, 10);
  bool ok = *xText != '\0' && *end == '\0';
  long y = strtol(yText, &end, 10);
  ok = ok && *yText != '\0' && *end == '\0' && x >= 0 && y >= 0 && x < 100000 && y < 100000;
  if (!ok) {
    fprintf(stderr, "kwin_client: not a position: %s %s\n", xText, yText);
    return 2;
  }
  if (globals.fakeInput == nullptr) {
    fprintf(stderr, "kwin_client: the compositor offers no fake input\n");
    return 1;
  }
  org_kde_kwin_fake_input_authenticate(globals.fakeInput, "FolderBeacon tests", "click in a test session");
  org_kde_kwin_fake_input_pointer_motion_absolute(globals.fakeInput, wl_fixed_from_int(static_cast<int>(x)),
                                                  wl_fixed_from_int(static_cast<int>(y)));
  if (wl_display_roundtrip(display) < 0) return 1;
  pause(100);
  org_kde_kwin_fake_input_button(globals.fakeInput, BTN_LEFT, 1);
  if (wl_display_roundtrip(display) < 0) return 1;
  pause(50);
  org_kde_kwin_fake_input_button(globals.fakeInput, BTN_LEFT, 0);
  return wl_display_roundtrip(display) < 0 ? 1 : 0;
}

volatile sig_atomic_t stopRequested = 0;

void onStopSignal(int) { stopRequested = 1; }

double now() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

struct Activation {
  int number;
  std::string appId;
};

int activations = 0;

void onAppId(void* data, org_kde_plasma_activation*, const char* appId) {
  auto* activation = static_cast<Activation*>(data);
  activation->appId = appId;
  printf("%.3f app_id %d %s\n", now(), activation->number, appId);
  fflush(stdout);
}

void onFinished(void* data, org_kde_plasma_activation* handle) {
  auto* activation = static_cast<Activation*>(data);
  printf("%.3f finished %d %s\n", now(), activation->number, activation->appId.c_str());
  fflush(stdout);
  org_kde_plasma_activation_destroy(handle);
  delete activation;
}

const org_kde_plasma_activation_listener kActivationListener = {onAppId, onFinished};

void onActivation(void*, org_kde_plasma_activation_feedback*, org_kde_plasma_activation* handle) {
  auto* activation = new Activation{++activations, ""};
  printf("%.3f activation %d\n", now(), activation->number);
  fflush(stdout);
  org_kde_plasma_activation_add_listener(handle, &kActivationListener, activation);
}

const org_kde_plasma_activation_feedback_listener kFeedbackListener = {onActivation};

int reportFeedback(wl_display* display, const Globals& globals) {
  if (globals.feedback == nullptr) {
    fprintf(stderr, "kwin_client: the compositor offers no activation feedback\n");
    return 1;
  }
  struct sigaction action = {};
  action.sa_handler = onStopSignal;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  org_kde_plasma_activation_feedback_add_listener(globals.feedback, &kFeedbackListener, nullptr);
  if (wl_display_roundtrip(display) < 0) return 1;
  printf("%.3f ready\n", now());
  fflush(stdout);
  pollfd fd = {wl_display_get_fd(display), POLLIN, 0};
  while (stopRequested == 0) {
    if (wl_display_dispatch_pending(display) < 0 || wl_display_flush(display) < 0) return 1;
    if (poll(&fd, 1, 200) > 0 && wl_display_dispatch(display) < 0) return 1;
  }
  return 0;
}

int usage() {
  fprintf(stderr, "usage: kwin_client keys KEY... | kwin_client click X Y | kwin_client feedback\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string command = argv[1];
  if ((command == "keys" && argc < 3) || (command == "click" && argc != 4) ||
      (command == "feedback" && argc != 2) ||
      (command != "keys" && command != "click" && command != "feedback")) {
    return usage();
  }
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    fprintf(stderr, "kwin_client: cannot connect to the Wayland display\n");
    return 1;
  }
  Globals globals;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistryListener, &globals);
  int status = wl_display_roundtrip(display) < 0 ? 1 : 0;
  if (status == 0) {
    if (command == "keys") {
      status = typeKeys(display, globals, argv + 2, argc - 2);
    } else if (command == "click") {
      status = click(display, globals, argv[2], argv[3]);
    } else {
      status = reportFeedback(display, globals);
    }
  }
  wl_display_disconnect(display);
  return status;
}
