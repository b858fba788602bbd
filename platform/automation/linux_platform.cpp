/*
 * Loads the demo world from a JSON file into a simulated desktop and, when an X display can be
 * opened, attaches a source for the real pointer position and Escape key. A file that can't be
 * read, parsed or turned into a desktop gives an error naming its path; a missing display only
 * leaves that source out.
 */
#include "platform/automation/linux_platform.hpp"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <fstream>
#include <mutex>

namespace tinkerly::plat {
namespace {

struct DisplayClose {
  void operator()(Display* d) const { XCloseDisplay(d); }
};

class X11Input final : public sim::InputSource {
 public:
  // Takes over the connection and closes it on destruction. The keycode is looked up once and is 0
  // when no key produces Escape.
  explicit X11Input(Display* d) : display_(d), escape_(XKeysymToKeycode(d, XK_Escape)) {}

  std::optional<std::pair<std::int32_t, std::int32_t>> cursor_pos() override {
    std::lock_guard lock(mutex_);
    Window root_return = 0, child = 0;
    int root_x = 0, root_y = 0, win_x = 0, win_y = 0;
    unsigned mask = 0;
    // False means that the pointer is on another screen than this root window.
    if (!XQueryPointer(display_.get(), DefaultRootWindow(display_.get()), &root_return, &child, &root_x, &root_y,
                       &win_x, &win_y, &mask)) {
      return std::nullopt;
    }
    return std::pair<std::int32_t, std::int32_t>{root_x, root_y};
  }

  bool escape_down() override {
    std::lock_guard lock(mutex_);
    if (escape_ == 0) return false;
    char keys[32] = {};
    XQueryKeymap(display_.get(), keys);
    // The keymap has one bit per keycode: code 9 is byte 1, bit 1, mask 2.
    return (keys[escape_ / 8] & (1 << (escape_ % 8))) != 0;
  }

 private:
  std::mutex mutex_;  // one connection, used from the watch and the op threads
  std::unique_ptr<Display, DisplayClose> display_;
  KeyCode escape_;
};

}  // namespace

std::shared_ptr<sim::InputSource> x11_input_source() {
  if (std::getenv("DISPLAY") == nullptr) return nullptr;
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) return nullptr;
  return std::make_shared<X11Input>(d);
}

std::expected<std::shared_ptr<sim::SimDesktop>, std::string> linux_automation_platform() {
  const char* env_path = std::getenv("TINKERLY_DEMO_WORLD");
  // An empty variable counts as unset.
  std::string path = env_path && *env_path ? env_path : TINKERLY_DEMO_WORLD;
  std::ifstream in(path);
  if (!in) return std::unexpected("cannot read the demo world " + path);
  // With exceptions off, bad JSON gives a discarded value to test for instead of a throw.
  auto json = Json::parse(in, nullptr, false);
  if (json.is_discarded()) return std::unexpected("the demo world " + path + " is not JSON");
  auto desk = sim::SimDesktop::from_world(json);
  if (!desk) return std::unexpected("the demo world " + path + ": " + desk.error());
  if (auto input = x11_input_source()) (*desk)->set_input_source(input);
  return desk;
}

}  // namespace tinkerly::plat
