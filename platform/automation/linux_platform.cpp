#include "platform/automation/linux_platform.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <fstream>
#include <mutex>

namespace tinkerly::plat {
namespace {

struct DisplayClose {
  void operator()(Display* d) const { XCloseDisplay(d); }
};

bool key_down(Display* d, KeyCode key) {
  char keys[32] = {};
  XQueryKeymap(d, keys);
  return (keys[key / 8] & (1 << (key % 8))) != 0;
}

// Esc on a connection of its own that listens to every key press on the display (XInput 2 raw events, which
// need no focus and no grab), so a press and release between two reads is still seen. The events queue up
// only while the reader lives, and each read takes them all.
class X11EscapeReader final : public EscapeReader {
 public:
  static std::unique_ptr<X11EscapeReader> open() {
    std::unique_ptr<Display, DisplayClose> d(XOpenDisplay(nullptr));
    if (!d) return nullptr;
    const KeyCode escape = XKeysymToKeycode(d.get(), XK_Escape);
    int opcode = 0, first_event = 0, first_error = 0;
    if (escape == 0 || !XQueryExtension(d.get(), "XInputExtension", &opcode, &first_event, &first_error)) {
      return nullptr;
    }
    int major = 2, minor = 2;
    if (XIQueryVersion(d.get(), &major, &minor) != Success) return nullptr;
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
    XISelectEvents(d.get(), DefaultRootWindow(d.get()), &mask, 1);
    XSync(d.get(), False);
    return std::unique_ptr<X11EscapeReader>(new X11EscapeReader(std::move(d), escape, opcode));
  }

  EscapeState read() override {
    // The keymap's round trip also brings in every event the server sent before it.
    const bool down = key_down(display_.get(), escape_);
    bool pressed = false;
    while (XPending(display_.get()) > 0) {
      XEvent event;
      XNextEvent(display_.get(), &event);
      XGenericEventCookie* cookie = &event.xcookie;
      if (cookie->type != GenericEvent || cookie->extension != opcode_ || !XGetEventData(display_.get(), cookie)) {
        continue;
      }
      if (cookie->evtype == XI_RawKeyPress && static_cast<const XIRawEvent*>(cookie->data)->detail == escape_) {
        pressed = true;
      }
      XFreeEventData(display_.get(), cookie);
    }
    return {down, pressed};
  }

 private:
  X11EscapeReader(std::unique_ptr<Display, DisplayClose> d, KeyCode escape, int opcode)
      : display_(std::move(d)), escape_(escape), opcode_(opcode) {}
  std::unique_ptr<Display, DisplayClose> display_;
  KeyCode escape_;
  int opcode_;
};

// Without XInput 2: only a key held down at the read is seen.
class KeymapEscapeReader final : public EscapeReader {
 public:
  KeymapEscapeReader(std::shared_ptr<std::mutex> mutex, std::shared_ptr<Display> d, KeyCode escape)
      : mutex_(std::move(mutex)), display_(std::move(d)), escape_(escape) {}
  EscapeState read() override {
    if (escape_ == 0) return {};
    std::lock_guard lock(*mutex_);
    return {key_down(display_.get(), escape_), false};
  }

 private:
  std::shared_ptr<std::mutex> mutex_;
  std::shared_ptr<Display> display_;
  KeyCode escape_;
};

class X11Input final : public sim::InputSource {
 public:
  explicit X11Input(Display* d) : display_(d, DisplayClose{}), escape_(XKeysymToKeycode(d, XK_Escape)) {}

  std::optional<std::pair<std::int32_t, std::int32_t>> cursor_pos() override {
    std::lock_guard lock(*mutex_);
    Window root_return = 0, child = 0;
    int root_x = 0, root_y = 0, win_x = 0, win_y = 0;
    unsigned mask = 0;
    if (!XQueryPointer(display_.get(), DefaultRootWindow(display_.get()), &root_return, &child, &root_x, &root_y,
                       &win_x, &win_y, &mask)) {
      return std::nullopt;
    }
    return std::pair<std::int32_t, std::int32_t>{root_x, root_y};
  }

  std::unique_ptr<EscapeReader> escape_reader() override {
    if (auto reader = X11EscapeReader::open()) return reader;
    return std::make_unique<KeymapEscapeReader>(mutex_, display_, escape_);
  }

 private:
  // One connection, used from the watch and the op threads; the keymap readers share it and its lock.
  std::shared_ptr<std::mutex> mutex_ = std::make_shared<std::mutex>();
  std::shared_ptr<Display> display_;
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
