// The JSON form of simulated elements and of the demo world.

#include <cstdio>
#include <cstdlib>

#include "platform/automation/sim_desktop.hpp"

namespace tinkerly::plat::sim {
namespace {

// Turns parsed JSON into element trees and into a filled desktop model. One recursive parser does
// the element work: the single-node entry points call it directly, and the world loader calls it
// for windows, app templates, web content and, through a page-map helper, for settings and control
// panel pages. Parse failures travel back as text in the expected result, gaining a prefix such as
// the page key on the way up. The world loader writes all sections inside one edit of the model
// and hands out the desktop only if no failure was recorded.
const std::map<std::string, std::int32_t>& control_types() {
  static const std::map<std::string, std::int32_t> types = {
      {"button", 50000},    {"calendar", 50001},  {"checkbox", 50002}, {"combobox", 50003},   {"edit", 50004},
      {"hyperlink", 50005}, {"image", 50006},     {"listitem", 50007}, {"list", 50008},       {"menu", 50009},
      {"menubar", 50010},   {"menuitem", 50011},  {"progressbar", 50012}, {"radiobutton", 50013},
      {"scrollbar", 50014}, {"slider", 50015},    {"spinner", 50016},  {"statusbar", 50017},  {"tab", 50018},
      {"tabitem", 50019},   {"text", 50020},      {"toolbar", 50021},  {"tooltip", 50022},    {"tree", 50023},
      {"treeitem", 50024},  {"custom", 50025},    {"group", 50026},    {"thumb", 50027},      {"datagrid", 50028},
      {"dataitem", 50029},  {"document", 50030},  {"splitbutton", 50031}, {"window", 50032},  {"pane", 50033},
      {"header", 50034},    {"headeritem", 50035}, {"table", 50036},   {"titlebar", 50037},   {"separator", 50038},
  };
  return types;
}

using Error = std::string;

// Builds one node and, depth first, its children. An absent key keeps the default from Node, and
// many keys holding the wrong JSON kind are passed over in the same way. The hard failures include
// excessive depth, a non-object element, an unknown type name, a non-integer inside runtime_id and
// a children entry that is not a list.
std::expected<NodeRef, Error> parse_node(const Json& j, int depth) {
  // Bounds the recursion. The root is depth 0, so a node at depth 200 is still accepted and its
  // child at 201 fails the whole tree.
  if (depth > 200) return std::unexpected(Error("element tree too deep"));
  if (!j.is_object()) return std::unexpected(Error("an element must be an object"));
  auto n = std::make_shared<Node>();
  if (auto t = j.find("type"); t != j.end()) {
    // A number is taken as it is, without a lookup in the table, so a fixture can use a type that
    // has no name there. Only names are checked: "button" gives 50000, while an unlisted word is
    // an error.
    if (t->is_number_integer()) {
      n->control_type = t->get<std::int32_t>();
    } else if (t->is_string()) {
      auto it = control_types().find(t->get<std::string>());
      if (it == control_types().end()) return std::unexpected("unknown element type " + t->get<std::string>());
      n->control_type = it->second;
    }
  }
  auto text = [&](const char* key, std::string& out) {
    if (auto it = j.find(key); it != j.end() && it->is_string()) out = it->get<std::string>();
  };
  auto flag = [&](const char* key, bool& out) {
    if (auto it = j.find(key); it != j.end() && it->is_boolean()) out = it->get<bool>();
  };
  text("name", n->name);
  text("automation_id", n->automation_id);
  text("help", n->help_text);
  text("aria_role", n->aria_role);
  text("class", n->class_name);
  flag("enabled", n->enabled);
  flag("password", n->password);
  flag("focusable", n->focusable);
  flag("control_view", n->control_view);
  flag("closes_window", n->closes_window);
  flag("popup_children", n->popup_children);
  flag("stuck", n->stuck);
  flag("selection", n->selection);
  // The alternative is named explicitly so that the JSON kind survives: true is stored as a bool
  // and 1 as a 32-bit integer, not converted to true.
  if (auto it = j.find("modal"); it != j.end()) {
    if (it->is_boolean()) n->modal.emplace<bool>(it->get<bool>());
    else if (it->is_number_integer()) n->modal.emplace<std::int32_t>(it->get<std::int32_t>());
  }
  // Four outcomes matter here. No key leaves the optional empty, which asks the desktop for a
  // unique id; an array becomes the id itself, even when empty; the word "unreadable" stores an
  // empty variant; anything else, null included, stores the wrong-type marker. The last three all
  // count as a present id.
  if (auto it = j.find("runtime_id"); it != j.end()) {
    if (it->is_array()) {
      std::vector<std::int32_t> id;
      for (const auto& v : *it) {
        if (!v.is_number_integer()) return std::unexpected(Error("runtime_id holds integers"));
        id.push_back(v.get<std::int32_t>());
      }
      n->runtime_id.emplace(std::in_place_type<std::vector<std::int32_t>>, std::move(id));
    } else if (it->is_string() && *it == "unreadable") {
      n->runtime_id.emplace(std::in_place_type<std::monostate>);
    } else {
      n->runtime_id.emplace(std::in_place_type<OtherVariant>);  // a value of the wrong type
    }
  }
  // The presence of the optional is what gives a node the pattern, so false means the same as
  // leaving the key out. With true the counter starts at 0.
  if (auto it = j.find("invoke"); it != j.end() && it->is_boolean() && it->get<bool>()) n->invoke_count = 0;
  if (auto it = j.find("scroll"); it != j.end() && it->is_boolean() && it->get<bool>()) n->scroll_count = 0;
  if (auto it = j.find("toggle"); it != j.end() && it->is_number_integer()) n->toggle_state = it->get<int>();
  // Unlike invoke and scroll, false counts here: it makes a selection item that is not selected,
  // whereas a missing key gives no selection item at all.
  if (auto it = j.find("selected"); it != j.end() && it->is_boolean()) n->selected = it->get<bool>();
  if (auto it = j.find("expand"); it != j.end()) {
    static const std::map<std::string, int> states = {
        {"collapsed", expand_collapsed}, {"expanded", expand_expanded}, {"partial", expand_partially},
        {"leaf", expand_leaf}};
    // An unknown word leaves the node without an expand state and reports nothing. An integer is
    // stored without a range check.
    if (it->is_string() && states.contains(it->get<std::string>())) n->expand_state = states.at(it->get<std::string>());
    else if (it->is_number_integer()) n->expand_state = it->get<int>();
  }
  // Any value key gives the node the value pattern. A plain string is short for writable text, an
  // object can also set read_only, and another kind such as a number leaves empty, writable text.
  if (auto it = j.find("value"); it != j.end()) {
    ValueState v;
    if (it->is_string()) {
      v.text = it->get<std::string>();
    } else if (it->is_object()) {
      v.text = it->value("text", "");
      v.read_only = it->value("read_only", false);
    }
    n->value = v;
  }
  // Omitted fields fall back one by one, so {"value": 30} gives 30 within 0 to 100 with steps of 1
  // and 10. Nothing checks that the value lies between the bounds.
  if (auto it = j.find("range"); it != j.end() && it->is_object()) {
    RangeState r;
    r.value = it->value("value", 0.0);
    r.minimum = it->value("min", 0.0);
    r.maximum = it->value("max", 100.0);
    r.small_change = it->value("small", 1.0);
    r.large_change = it->value("large", 10.0);
    r.read_only = it->value("read_only", false);
    n->range = r;
  }
  if (auto it = j.find("children"); it != j.end()) {
    if (!it->is_array()) return std::unexpected(Error("children must be a list"));
    for (const auto& c : *it) {
      auto child = parse_node(c, depth + 1);
      // The first bad child ends the parse, and its message goes up unchanged, so it does not tell
      // which child failed.
      if (!child) return child;
      n->children.push_back(*child);
    }
  }
  return n;
}

// All or nothing: one bad page discards the pages already parsed. The message starts with the page
// key, to which the world loader adds the section, as in "settings: display: children must be a
// list".
std::expected<std::map<std::string, NodeRef>, Error> parse_pages(const Json& j) {
  std::map<std::string, NodeRef> out;
  if (!j.is_object()) return std::unexpected(Error("pages must be an object"));
  for (const auto& [key, value] : j.items()) {
    auto n = parse_node(value, 0);
    if (!n) return std::unexpected(key + ": " + n.error());
    out[key] = *n;
  }
  return out;
}

}  // namespace

std::expected<NodeRef, std::string> node_from_json(const Json& json) { return parse_node(json, 0); }

NodeRef node(std::string_view json_text) {
  // The false argument turns parse exceptions off; malformed text comes back as a discarded value,
  // which the next line turns into an ordinary error.
  auto parsed = Json::parse(json_text, nullptr, false);
  auto n = parsed.is_discarded() ? std::unexpected(Error("not JSON")) : parse_node(parsed, 0);
  if (!n) {
    std::fprintf(stderr, "bad element fixture: %s\n", n.error().c_str());
    std::abort();
  }
  return *n;
}

// Sections are independent and optional. After a failed element the loader carries on with the
// rest, but the recorded error makes the final check return it in place of the partly filled
// desktop.
std::expected<std::shared_ptr<SimDesktop>, std::string> SimDesktop::from_world(const Json& w) {
  if (!w.is_object()) return std::unexpected(Error("the world must be an object"));
  auto desk = create();
  Error error;
  desk->edit([&](Model& m) {
    // Keeps the first failure only. An empty string stands for no error, so every message passed
    // in must be non-empty.
    auto fail = [&](Error e) {
      if (error.empty()) error = std::move(e);
    };
    if (auto it = w.find("user_display_name"); it != w.end() && it->is_string()) m.display_name = it->get<std::string>();
    if (auto it = w.find("env"); it != w.end() && it->is_object()) {
      for (const auto& [k, v] : it->items()) {
        if (v.is_string()) m.env[k] = v.get<std::string>();
      }
    }
    if (auto it = w.find("files"); it != w.end() && it->is_array()) {
      for (const auto& f : *it) {
        if (!f.is_string()) continue;
        std::string path = f.get<std::string>();
        // Stored paths are lower-cased to match the set's rule of comparing without case:
        // "C:\Tools\A.EXE" is kept as "c:\tools\a.exe". Only A to Z change, which leaves the bytes
        // of multi-byte UTF-8 characters intact.
        for (auto& c : path) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        m.files.insert(path);
      }
    }
    // A settings entry of the wrong kind is an error, unlike env or files, where it is skipped.
    if (auto it = w.find("settings"); it != w.end()) {
      if (auto pages = parse_pages(*it)) m.settings_pages = *pages;
      else fail("settings: " + pages.error());
    }
    if (auto it = w.find("control_panel"); it != w.end()) {
      if (auto pages = parse_pages(*it)) m.control_panel = *pages;
      else fail("control_panel: " + pages.error());
    }
    if (auto it = w.find("device_manager"); it != w.end()) {
      if (auto n = parse_node(*it, 0)) m.device_manager = *n;
      else fail("device_manager: " + n.error());
    }
    if (auto it = w.find("browsers"); it != w.end() && it->is_array()) {
      for (const auto& b : *it) {
        Browser br;
        br.exe = b.value("exe", "");
        br.image_path = b.value("image", "");
        // The default passed is the member's own initial value, so a browser without a class keeps
        // the one set in Browser.
        br.class_name = b.value("class", br.class_name);
        br.title_suffix = b.value("title_suffix", "");
        br.shell_registered = b.value("shell", true);
        m.browsers.push_back(br);
        // The program's path also joins the file set, so the world need not list it under files.
        // The lower-casing works on a copy, and image_path keeps its spelling.
        std::string path = br.image_path;
        for (auto& c : path) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        m.files.insert(path);
      }
    }
    if (auto it = w.find("web_pages"); it != w.end() && it->is_object()) {
      for (const auto& [address, page] : it->items()) {
        WebPage p;
        p.title = page.value("title", "");
        if (auto c = page.find("content"); c != page.end() && c->is_array()) {
          for (const auto& e : *c) {
            if (auto n = parse_node(e, 0)) p.content.push_back(*n);
            else fail(address + ": " + n.error());
          }
        }
        m.web_pages[address] = p;
      }
    }
    if (auto it = w.find("start_apps"); it != w.end() && it->is_array()) {
      for (const auto& a : *it) {
        StartApp app;
        app.name = a.value("name", "");
        app.app_id = a.value("app_id", "");
        app.image_path = a.value("image", "");
        // An app without a window entry is still listed, with a null template.
        if (auto win = a.find("window"); win != a.end()) {
          if (auto n = parse_node(*win, 0)) app.window = *n;
          else fail(app.name + ": " + n.error());
        }
        m.start_apps.push_back(app);
      }
    }
    if (auto it = w.find("windows"); it != w.end() && it->is_array()) {
      for (const auto& win : *it) {
        // An entry without a window key is parsed as an empty object, giving a nameless node of
        // the default pane type instead of an error.
        auto n = parse_node(win.value("window", Json::object()), 0);
        if (!n) {
          fail(n.error());
          continue;
        }
        // Entries with the same image ask for the same process, so one program can own several
        // windows. This runs only after the tree has parsed, so a bad entry adds neither a process
        // nor a window.
        m.add_window(m.process_for(win.value("image", "")), *n);
      }
    }
  });
  if (!error.empty()) return std::unexpected(error);
  return desk;
}

}  // namespace tinkerly::plat::sim
