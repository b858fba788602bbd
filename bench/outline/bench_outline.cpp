// Times the outline of the largest window a read can hand over (1500 elements, the walk's limit) through the
// private-content pass and the rendering at the read limits, and the change text between two such outlines.
// Usage: bench_outline [iterations]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "a11y/outline/outline.hpp"
#include "a11y/outline/outline_text.hpp"
#include "a11y/outline/redact.hpp"

using namespace tinkerly::a11y;

namespace {

// make_page reaches this number exactly: a full section has 121 elements (its outer group and 12
// nested groups of 10), so the window and 12 sections make 1453, and a thirteenth, cut short in
// its fifth group, brings the count to 1500.
constexpr int WALK_ELEMENT_LIMIT = 1500;
constexpr int NESTING = 12;

// The caller's counter gives each element its id: the window gets "42.7.1", the next element
// "42.7.2". make_page restarts it at zero and builds the same shape for both variants, so an
// element keeps its id from one variant to the other.
Element make(ElementKind kind, std::string name, int& next_id) {
  Element e;
  e.kind = kind;
  e.name = std::move(name);
  e.id = "42.7." + std::to_string(++next_id);
  if (is_actionable(kind)) e.actions = {Action::Invoke, Action::Focus};
  return e;
}

// A browser page of sections, each a nest of groups holding labels, fields, switches, links and list items.
// `variant` renames a few elements, so that two variants differ the way two reads of a changed page do.
Element make_page(int variant) {
  int next_id = 0;
  int count = 1;
  Element window = make(ElementKind::Window, "Example Shop – Account settings and order history", next_id);
  int section = 0;
  while (count < WALK_ELEMENT_LIMIT) {
    Element outer = make(ElementKind::Group, "Section " + std::to_string(section), next_id);
    ++count;
    Element* parent = &outer;
    for (int depth = 0; depth < NESTING && count < WALK_ELEMENT_LIMIT; ++depth) {
      Element group = make(ElementKind::Group, depth % 3 == 0 ? "" : "Panel " + std::to_string(depth), next_id);
      ++count;
      for (int k = 0; k < 8 && count < WALK_ELEMENT_LIMIT; ++k, ++count) {
        // The labels carry this number: section 1, depth 3, k 4 gives 134. Depths 10 and 11 run
        // into the next section's numbers (section 0, depth 10, k 3 and section 1, depth 0, k 3
        // both give 103), so names can repeat while ids do not.
        int n = section * 100 + depth * 10 + k;
        // Only the toggles (k 1) and the links (k 4) look at this. In variant 1 the toggle with n
        // 21 is on and the link with n 14 gains " (new)"; every other kind reads the same in both
        // variants.
        bool changed = variant != 0 && n % 7 == 0;
        switch (k) {
          case 0:
            group.children.push_back(make(ElementKind::Text, "Setting label number " + std::to_string(n), next_id));
            break;
          case 1: {
            Element t = make(ElementKind::Toggle, "", next_id);
            t.toggle = changed ? state_on : state_off;
            group.children.push_back(std::move(t));
            break;
          }
          case 2: {
            Element f = make(ElementKind::TextField, "Search products " + std::to_string(n), next_id);
            f.value = "running shoes size 42";
            group.children.push_back(std::move(f));
            break;
          }
          case 3:
            group.children.push_back(
                make(ElementKind::Text, "Call us on +39 06 1234 " + std::to_string(1000 + n % 9000), next_id));
            break;
          case 4:
            group.children.push_back(make(ElementKind::Link, "Open the order details page for order " +
                                                                 std::to_string(n) + (changed ? " (new)" : ""),
                                          next_id));
            break;
          case 5: {
            Element item = make(ElementKind::Item, "Delivered item " + std::to_string(n), next_id);
            item.children.push_back(make(ElementKind::Slider, "", next_id));
            item.children.back().value = std::to_string(n % 100);
            // The item brings its slider along and so takes two from the limit; the loop header
            // counts the item itself.
            ++count;
            group.children.push_back(std::move(item));
            break;
          }
          case 6:
            group.children.push_back(make(ElementKind::Heading, "Router 192.168.1." + std::to_string(n % 250), next_id));
            break;
          default:
            group.children.push_back(make(ElementKind::Button, "", next_id));
            group.children.back().role = "MoreOptionsButton";
            break;
        }
      }
      parent->children.push_back(std::move(group));
      // The next group nests inside this one. The pointer stays good because a group has its other
      // children before it is pushed, and its list grows just once more, right before parent moves
      // on.
      parent = &parent->children.back();
    }
    window.children.push_back(std::move(outer));
    ++section;
  }
  return window;
}

// The source tree is only read, so the same window can be timed again and again. The label flag
// starts false for each read, and the same names go to both steps.
Outline read(const Element& window, RefRegistry& registry) {
  std::vector<std::string> names = {"Maria Rossi", "mrossi"};
  bool after_personal_label = false;
  Element tree = hide_private_elements(window, names, after_personal_label);
  return render_outline(tree, registry, READ_LIMITS, names);
}

// Needs at least one iteration, as it indexes the sorted times. With an even count it takes the
// upper of the two middle runs: of 4 runs, index 2, the third fastest.
template <class F>
double median_ms(int iterations, F&& f) {
  std::vector<double> times;
  times.reserve(iterations);
  for (int i = 0; i < iterations; ++i) {
    auto start = std::chrono::steady_clock::now();
    f();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

int count_elements(const Element& e) {
  int n = 1;
  for (const auto& c : e.children) n += count_elements(c);
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  int iterations = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  Element first = make_page(0);
  Element second = make_page(1);

  RefRegistry registry;
  Outline a = read(first, registry);
  Outline b = read(second, registry);
  std::size_t lines = static_cast<std::size_t>(std::count(a.text.begin(), a.text.end(), '\n'));

  // Volatile, so the compiler must keep each addition and the text size it needs; otherwise the
  // timed work could be dropped as unused.
  volatile std::size_t sink = 0;
  double read_ms = median_ms(iterations, [&] { sink = sink + read(first, registry).text.size(); });
  double render_ms = median_ms(iterations, [&] {
    sink = sink + render_outline(first, registry, READ_LIMITS, {"Maria Rossi"}).text.size();
  });
  std::string changes;
  double diff_ms = median_ms(iterations, [&] { changes = outline_changes(a.text, b.text); });
  double whole_ms = median_ms(iterations, [&] { sink = sink + outline_changes("window\n", b.text).size(); });

  std::printf("tree: %d elements; outline: %zu lines, %zu bytes, %zu refs%s\n", count_elements(first), lines,
              a.text.size(), a.refs.size(), a.text.find("more elements not shown") != std::string::npos ? ", cut" : "");
  std::printf("redact + render (median of %d): %.3f ms\n", iterations, read_ms);
  std::printf("render only, no redaction:      %.3f ms\n", render_ms);
  std::printf("outline_changes, listed:        %.3f ms (%zu bytes of change text)\n", diff_ms, changes.size());
  std::printf("outline_changes, whole outline: %.3f ms\n", whole_ms);
  return 0;
}
