#pragma once
// Everything the core sends a page (answers, progress messages, events) goes through here. Whatever arrives
// within one main-loop turn reaches the page in one script evaluation, and a window has at most one
// evaluation in flight: what arrives meanwhile waits and goes in the next one, so a service that floods a
// call's channel costs the page a few large evaluations rather than one per message.
//
// A batch that the web view fails to evaluate is sent again in halves, down to the entries that fail on their
// own; each call whose own answer or progress message fails is rejected, so the page's promise settles
// instead of waiting for ever.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/json.hpp"

namespace tinkerly::desktop {

inline constexpr const char* kAnswerUndelivered = "the answer could not be delivered to the page";
inline constexpr const char* kProgressUndelivered = "a progress message could not be delivered to the page";

// The web-view backend's part.
struct DeliveryBackend {
    // Called on the main thread: evaluates `script` in the page of window `label`, then calls `done` on the
    // main thread with nullopt when the script ran, or with the web view's reason when it did not. A window
    // that no longer exists counts as done, since no page is left to tell.
    using Done = std::function<void(std::optional<std::string> failure)>;
    std::function<void(const std::string& label, std::string script, Done done)> evaluate;
    // Called on any thread: runs `job` on the main thread on a later turn; false once the loop has ended.
    std::function<bool(std::function<void()> job)> post;
};

class PageDelivery : public std::enable_shared_from_this<PageDelivery> {
public:
    explicit PageDelivery(DeliveryBackend backend) : backend_(std::move(backend)) {}

    // Any thread. The value is turned into text on the calling thread, not on the main thread.
    void send_channel(const std::string& label, std::uint64_t call, std::uint64_t channel, std::uint64_t index,
                      const Json& message);
    void send_answer(const std::string& label, std::uint64_t call, bool ok, const Json& value,
                     const std::map<std::uint64_t, std::uint64_t>& channel_counts = {});
    void send_event(const std::string& label, std::string_view event, const Json& payload);

private:
    enum class Kind { channel, answer, event, rejection };
    struct Entry {
        Kind kind;
        std::uint64_t call;  // the call whose answer or progress this is; 0 for an event
        std::string text;    // its element of the batch
    };
    struct Page {
        std::vector<Entry> waiting;
        bool in_flight = false;
    };

    void enqueue(const std::string& label, Entry entry);
    void flush();
    void evaluate_batch(const std::string& label, std::vector<Entry> entries);
    void deliver(const std::string& label, std::vector<Entry> entries, bool whole,
                 std::function<void(std::vector<Entry> failed)> then);
    void halve(const std::string& label, std::vector<Entry> entries,
               std::function<void(std::vector<Entry> failed)> then);
    void settled(const std::string& label, const std::vector<Entry>& failed);

    DeliveryBackend backend_;
    std::mutex mutex_;
    std::map<std::string, Page, std::less<>> pages_;
    bool flush_posted_ = false;
};

}  // namespace tinkerly::desktop
