#include "desktop/page_delivery.hpp"

#include <cstdio>
#include <set>
#include <utility>

#include "desktop/ipc_protocol.hpp"

namespace tinkerly::desktop {

void PageDelivery::send_channel(const std::string& label, std::uint64_t call, std::uint64_t channel,
                                std::uint64_t index, const Json& message) {
    enqueue(label, Entry{Kind::channel, call, channel_entry(channel, index, message)});
}

void PageDelivery::send_answer(const std::string& label, std::uint64_t call, bool ok, const Json& value,
                               const std::map<std::uint64_t, std::uint64_t>& channel_counts) {
    enqueue(label, Entry{Kind::answer, call, answer_entry(call, ok, value, channel_counts)});
}

void PageDelivery::send_event(const std::string& label, std::string_view event, const Json& payload) {
    enqueue(label, Entry{Kind::event, 0, event_entry(event, payload)});
}

void PageDelivery::enqueue(const std::string& label, Entry entry) {
    {
        std::lock_guard lock(mutex_);
        auto page = pages_.find(label);
        if (page == pages_.end()) page = pages_.emplace(label, Page{}).first;
        page->second.waiting.push_back(std::move(entry));
        if (flush_posted_) return;
        flush_posted_ = true;
    }
    std::weak_ptr<PageDelivery> weak = weak_from_this();
    if (!backend_.post([weak] {
            if (auto self = weak.lock()) self->flush();
        })) {
        // The loop has ended: there is no page left to deliver to.
        std::lock_guard lock(mutex_);
        pages_.clear();
        flush_posted_ = false;
    }
}

void PageDelivery::flush() {
    std::vector<std::pair<std::string, std::vector<Entry>>> batches;
    {
        std::lock_guard lock(mutex_);
        flush_posted_ = false;
        for (auto& [label, page] : pages_) {
            if (page.in_flight || page.waiting.empty()) continue;
            page.in_flight = true;
            batches.emplace_back(label, std::move(page.waiting));
            page.waiting.clear();
        }
    }
    for (auto& [label, entries] : batches) evaluate_batch(label, std::move(entries));
}

void PageDelivery::evaluate_batch(const std::string& label, std::vector<Entry> entries) {
    std::weak_ptr<PageDelivery> weak = weak_from_this();
    deliver(label, std::move(entries), true, [weak, label](std::vector<Entry> failed) {
        if (auto self = weak.lock()) self->settled(label, failed);
    });
}

// Evaluates the entries as one script; when that fails, each half again, one after the other (so the page
// still sees them in order), down to the entries that fail on their own. Nothing of a script that failed has
// run (the page's side catches every entry's own exception), so no entry is seen twice. Before halving, an
// empty batch tells whether the page can take anything at all: while it is gone or loading, every entry
// would fail on its own, and halving would cost two scripts per entry for nothing.
void PageDelivery::deliver(const std::string& label, std::vector<Entry> entries, bool whole,
                           std::function<void(std::vector<Entry> failed)> then) {
    std::vector<std::string> texts;
    texts.reserve(entries.size());
    for (const auto& entry : entries) texts.push_back(entry.text);
    std::weak_ptr<PageDelivery> weak = weak_from_this();
    backend_.evaluate(label, batch_script(texts),
                      [weak, label, whole, entries = std::move(entries),
                       then = std::move(then)](std::optional<std::string> failure) mutable {
                          auto self = weak.lock();
                          if (!self) return;
                          if (!failure) return then({});
                          if (entries.size() == 1 || whole) {
                              std::fprintf(stderr, "ipc: a script for window %s failed: %s\n", label.c_str(),
                                           failure->c_str());
                          }
                          if (entries.size() == 1) return then(std::move(entries));
                          if (!whole) return self->halve(label, std::move(entries), std::move(then));
                          self->backend_.evaluate(
                              label, batch_script({}),
                              [weak, label, entries = std::move(entries),
                               then = std::move(then)](std::optional<std::string> page_gone) mutable {
                                  auto self = weak.lock();
                                  if (!self) return;
                                  if (page_gone) return then(std::move(entries));
                                  self->halve(label, std::move(entries), std::move(then));
                              });
                      });
}

void PageDelivery::halve(const std::string& label, std::vector<Entry> entries,
                         std::function<void(std::vector<Entry> failed)> then) {
    std::vector<Entry> second(std::make_move_iterator(entries.begin() + entries.size() / 2),
                              std::make_move_iterator(entries.end()));
    entries.resize(entries.size() / 2);
    std::weak_ptr<PageDelivery> weak = weak_from_this();
    deliver(label, std::move(entries), false,
            [weak, label, second = std::move(second), then = std::move(then)](std::vector<Entry> failed) mutable {
                auto self = weak.lock();
                if (!self) return;
                self->deliver(label, std::move(second), false,
                              [failed = std::move(failed), then = std::move(then)](std::vector<Entry> more) mutable {
                                  failed.insert(failed.end(), std::make_move_iterator(more.begin()),
                                                std::make_move_iterator(more.end()));
                                  then(std::move(failed));
                              });
            });
}

// Main thread: the window's evaluation is over; `failed` are the entries that could not be delivered.
void PageDelivery::settled(const std::string& label, const std::vector<Entry>& failed) {
    std::set<std::uint64_t> rejected;
    std::vector<Entry> rejections;
    for (const auto& entry : failed) {
        if (entry.kind != Kind::channel && entry.kind != Kind::answer) {
            if (entry.kind == Kind::rejection) {
                std::fprintf(stderr, "ipc: call %llu of window %s could not be rejected either\n",
                             static_cast<unsigned long long>(entry.call), label.c_str());
            }
            continue;
        }
        if (!rejected.insert(entry.call).second) continue;
        const char* why = entry.kind == Kind::answer ? kAnswerUndelivered : kProgressUndelivered;
        rejections.push_back(Entry{Kind::rejection, entry.call, answer_entry(entry.call, false, Json(why), {})});
    }
    {
        std::lock_guard lock(mutex_);
        auto& page = pages_[label];
        page.in_flight = false;
        // The rejections go first: what waits may be more of the same calls, which the page then ignores.
        page.waiting.insert(page.waiting.begin(), std::make_move_iterator(rejections.begin()),
                            std::make_move_iterator(rejections.end()));
        if (page.waiting.empty()) return;
    }
    flush();
}

}  // namespace tinkerly::desktop
