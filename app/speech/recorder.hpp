#pragma once
// One recording from the default microphone: a recording thread owns the capture stream until it is told to
// stop or the time limit passes, then resamples what came in to 16 kHz and keeps it as its result.
#include <chrono>
#include <condition_variable>
#include <expected>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/capture.hpp"

namespace tinkerly::speech {

// The 16 kHz samples, or an error code ("no_mic", "mic_denied", "failed").
using Recording = std::expected<std::vector<float>, std::string>;

// Closed once, never carries a message: the stop signal for the recording thread.
class StopChannel {
public:
    void close();
    // True when closed before `limit` passed.
    bool wait_for(std::chrono::milliseconds limit);

private:
    std::mutex mutex_;
    std::condition_variable closed_cv_;
    bool closed_ = false;
};

// Runs a body on a new thread and lets it go; throws std::system_error when no thread can be made.
using ThreadStarter = std::function<void(std::function<void()> body)>;
void start_detached_thread(std::function<void()> body);

struct RecordingSetup {
    std::shared_ptr<platform::AudioInput> input;
    std::chrono::milliseconds limit{std::chrono::seconds(60)};
    ThreadStarter start_thread = start_detached_thread;
};

class Recorder {
public:
    Recorder(std::shared_ptr<StopChannel> stop, std::future<Recording> result)
        : stop_(std::move(stop)), result_(std::move(result)) {}
    // Dropping a recorder stops its recording; the thread ends by itself.
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Stops the recording and waits for the thread's result; "failed" when the thread ended abnormally.
    Recording finish();

private:
    std::shared_ptr<StopChannel> stop_;
    std::future<Recording> result_;
};

// The slot that holds at most one recording.
struct RecorderSlot {
    std::mutex mutex;
    std::unique_ptr<Recorder> recorder;

    std::unique_ptr<Recorder> take() {
        std::lock_guard lock(mutex);
        return std::move(recorder);
    }
};

// The process's one recording.
extern RecorderSlot RECORDER;

// Starts a recording unless the slot holds one already (running, or finished and not yet collected). Holds
// the slot's lock until the microphone is open or failed.
std::expected<void, std::string> start_recorder(RecorderSlot& slot, const RecordingSetup& setup);

// The capture error callback: one line on standard error, and the recording goes on.
void on_capture_error(const std::string& text);

}  // namespace tinkerly::speech
