#include <charconv>
#include <cmath>

#include "a11y/backend/worker.hpp"
#include "a11y/rules/fold.hpp"

namespace tinkerly::a11y {

using plat::Pat;
using plat::Prop;

namespace {

constexpr std::uint32_t max_child_depth = 40;  // children are taken below this depth only
constexpr std::uint32_t max_visited = 1499;    // no child is taken once the counter is past this

constexpr std::int32_t ct_button = 50000, ct_checkbox = 50002, ct_combobox = 50003, ct_edit = 50004,
                       ct_hyperlink = 50005, ct_listitem = 50007, ct_menuitem = 50011, ct_radio = 50013,
                       ct_slider = 50015, ct_tabitem = 50019, ct_text = 50020, ct_treeitem = 50024,
                       ct_dataitem = 50029, ct_document = 50030, ct_splitbutton = 50031, ct_window = 50032;

template <class T>
std::optional<T> cached_as(plat::Element& e, Prop p) {
  auto v = e.cached(p);
  if (!v) return std::nullopt;
  if (auto* t = std::get_if<T>(&*v)) return *t;
  return std::nullopt;
}

ElementKind kind_for(std::int32_t type, bool toggle, bool selection_item, bool invoke) {
  switch (type) {
    case ct_button:
    case ct_splitbutton: return toggle ? ElementKind::Toggle : ElementKind::Button;
    case ct_checkbox: return ElementKind::Toggle;
    case ct_radio: return ElementKind::Radio;
    case ct_edit: return ElementKind::TextField;
    case ct_hyperlink: return ElementKind::Link;
    case ct_listitem:
    case ct_dataitem: return ElementKind::Item;
    case ct_combobox: return ElementKind::ListBox;
    case ct_slider: return ElementKind::Slider;
    case ct_tabitem: return ElementKind::Tab;
    case ct_treeitem: return ElementKind::TreeItem;
    case ct_menuitem: return ElementKind::MenuItem;
    case ct_text: return ElementKind::Text;
    case ct_window: return ElementKind::Window;
    default: break;
  }
  if (toggle) return ElementKind::Toggle;
  if (selection_item) return ElementKind::Item;
  if (invoke) return ElementKind::Button;
  return ElementKind::Group;
}

std::optional<std::string> non_blank(const plat::Com<std::string>& text) {
  if (!text || is_blank(*text)) return std::nullopt;
  return *text;
}

}  // namespace

std::string format_number(double value) {
  char buf[512];
  // Fixed notation, shortest round trip; whole numbers without a fraction.
  auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  if (result.ec != std::errc{}) return std::to_string(value);
  return std::string(buf, result.ptr);
}

std::optional<Element> walk_element_tree(const plat::ElementRef& element, std::uint32_t depth, WalkState& state,
                                         bool web) {
  auto& e = *element;
  ++state.counter;

  auto runtime = e.cached(Prop::RuntimeId);
  if (!runtime) return std::nullopt;
  auto* ids = std::get_if<std::vector<std::int32_t>>(&*runtime);
  if (!ids) return std::nullopt;
  Element out;
  for (std::size_t i = 0; i < ids->size(); ++i) {
    if (i) out.id.push_back('.');
    out.id += std::to_string((*ids)[i]);
  }

  std::int32_t type = cached_as<std::int32_t>(e, Prop::ControlType).value_or(0);
  bool password = cached_as<bool>(e, Prop::IsPassword).value_or(false);
  out.password = password;

  auto pattern = [&](Pat p) -> plat::PatternRef {
    auto r = e.cached_pattern(p);
    return r ? *r : nullptr;
  };
  auto invoke = pattern(Pat::Invoke);
  auto toggle = pattern(Pat::Toggle);
  auto value = pattern(Pat::Value);
  auto range = pattern(Pat::RangeValue);
  auto selection_item = pattern(Pat::SelectionItem);
  auto expand = pattern(Pat::ExpandCollapse);
  auto scroll = pattern(Pat::ScrollItem);

  if (toggle) {
    auto s = toggle->cached_toggle_state();
    if (s && *s == plat::toggle_off) out.toggle = state_off;
    if (s && *s == plat::toggle_on) out.toggle = state_on;
  }
  std::optional<int> expand_state;
  if (expand) {
    auto s = expand->cached_expand_collapse_state();
    if (s) expand_state = *s;
    if (s && *s == plat::expand_collapsed) out.expand = state_off;
    if (s && (*s == plat::expand_expanded || *s == plat::expand_partially)) out.expand = state_on;
  }
  auto writable = [](const plat::PatternRef& p) {
    if (!p) return false;
    auto ro = p->cached_is_read_only();
    return ro && !*ro;
  };
  bool value_writable = writable(value);
  bool range_writable = writable(range);

  if (invoke) out.actions.push_back(Action::Invoke);
  if (toggle) out.actions.push_back(Action::Toggle);
  if (selection_item) out.actions.push_back(Action::Select);
  if (value_writable || range_writable) out.actions.push_back(Action::SetValue);
  if (expand_state && *expand_state != plat::expand_leaf) {
    out.actions.push_back(Action::Expand);
    out.actions.push_back(Action::Collapse);
  }
  if (cached_as<bool>(e, Prop::IsKeyboardFocusable).value_or(false)) out.actions.push_back(Action::Focus);
  if (scroll) out.actions.push_back(Action::Scroll);
  if (range_writable) {
    out.actions.push_back(Action::Increment);
    out.actions.push_back(Action::Decrement);
  }

  out.kind = kind_for(type, toggle != nullptr, selection_item != nullptr, invoke != nullptr);

  // Name: the cached name, else the label's live name, else the help text.
  if (auto name = cached_as<std::string>(e, Prop::Name); name && !is_blank(*name)) {
    out.name = trim_white(*name);
  } else if (auto label = e.current_labeled_by(); label && *label) {
    if (auto n = non_blank((*label)->current_name())) out.name = trim_white(*n);
  }
  if (out.name.empty()) {
    if (auto help = cached_as<std::string>(e, Prop::HelpText); help && !is_blank(*help)) out.name = trim_white(*help);
  }

  auto modal = e.cached(Prop::WindowIsModal);
  bool is_modal = modal && std::holds_alternative<bool>(*modal) && std::get<bool>(*modal);
  if (type == ct_window && is_modal) {
    out.role = "AXDialog";
  } else if (auto aria = web ? cached_as<std::string>(e, Prop::AriaRole) : std::nullopt; aria && !aria->empty()) {
    out.role = *aria;
  } else {
    out.role = cached_as<std::string>(e, Prop::AutomationId).value_or("");
  }

  if (web && type == ct_hyperlink && value) {
    if (auto v = value->current_value()) out.link = *v;
  }

  bool web_text_like = web && (type == ct_edit || type == ct_hyperlink || type == ct_document);
  if (!password && !web_text_like) {
    if (value) {
      if (auto v = non_blank(value->current_value())) out.value = *v;
    }
    if (!out.value && type == ct_combobox) {
      if (auto sel = e.current_pattern(Pat::Selection); sel && *sel) {
        if (auto items = (*sel)->current_selection(); items && *items) {
          if (auto first = (*items)->element(0); first && *first) {
            if (auto n = non_blank((*first)->current_name())) out.value = *n;
          }
        }
      }
    }
    if (!out.value && type != ct_combobox && !value && range) {
      if (auto v = range->range(plat::Pattern::Range::Value)) out.value = format_number(*v);
    }
  }

  if (selection_item) {
    if (auto s = selection_item->cached_is_selected()) out.selected = *s ? state_on : state_off;
  }
  out.disabled = cached_as<bool>(e, Prop::IsEnabled) == false;

  if (depth < max_child_depth) {
    if (auto children = e.cached_children(); children && *children) {
      if (auto length = (*children)->length()) {
        for (int i = 0; i < *length; ++i) {
          if (state.counter > max_visited) break;
          auto child = (*children)->element(i);
          if (!child || !*child) continue;
          if (auto walked = walk_element_tree(*child, depth + 1, state, web)) out.children.push_back(std::move(*walked));
        }
      }
    }
  }

  state.element_map[out.id] = element;
  return out;
}

}  // namespace tinkerly::a11y
