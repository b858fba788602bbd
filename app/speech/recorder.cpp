/*
 * Records from the default microphone on a thread of its own and hands back 16 kHz mono samples.
 * start_recorder launches the thread and blocks on a first promise that tells whether the capture
 * runs; a second promise carries the recording, which Recorder::finish collects after closing the
 * stop channel. The recording thread opens, closes and drains everything itself, so the two sides
 * meet only at the stop channel and these promises.
 */
#include "app/speech/recorder.hpp"

#include <cstdio>
#include <optional>
#include <system_error>
#include <thread>

#include "app/speech/samples.hpp"

namespace tinkerly::speech {

RecorderSlot RECORDER;

namespace {

using platform::CaptureError;
using platform::SampleFormat;
using StartResult = std::optional<std::string>;  // nullopt: the capture runs

std::string code_of(const CaptureError& e) {
    switch (e.kind) {
        case CaptureError::Kind::no_device: return "no_mic";
        case CaptureError::Kind::denied: return "mic_denied";
        case CaptureError::Kind::other: break;
    }
    return "failed";
}

struct OpenMicrophone {
    std::unique_ptr<platform::CaptureStream> stream;
    std::uint32_t rate = 0;
};

template <class T>
platform::CaptureData appender(std::shared_ptr<SampleBuffer> buffer, unsigned channels) {
    // The callback holds its own share of the buffer, so the buffer lives as long as the stream
    // can call it. `count` is in samples over all channels, not in frames or bytes.
    return [buffer = std::move(buffer), channels](const void* data, std::size_t count) {
        buffer->append(static_cast<const T*>(data), count, channels);
    };
}

std::expected<OpenMicrophone, std::string> open_microphone(platform::AudioInput& input,
                                                           std::shared_ptr<SampleBuffer>& buffer) {
    auto config = input.default_config();
    if (!config) return std::unexpected(code_of(config.error()));
    unsigned channels = config->channels == 0 ? 1 : config->channels;
    // A 48000 Hz device gets room for 2,880,000 mono samples. A setup limit above kMaxSeconds
    // would lengthen the wait but not the recording, since the buffer drops what does not fit.
    buffer = std::make_shared<SampleBuffer>(static_cast<std::size_t>(config->rate) * kMaxSeconds);
    platform::CaptureData on_data;
    switch (config->format) {
        case SampleFormat::f32: on_data = appender<float>(buffer, channels); break;
        case SampleFormat::i32: on_data = appender<std::int32_t>(buffer, channels); break;
        case SampleFormat::i16: on_data = appender<std::int16_t>(buffer, channels); break;
        case SampleFormat::u16: on_data = appender<std::uint16_t>(buffer, channels); break;
        case SampleFormat::other: return std::unexpected(std::string("failed"));
    }
    auto stream = input.build(*config, std::move(on_data), on_capture_error);
    if (!stream) return std::unexpected(code_of(stream.error()));
    if (auto started = (*stream)->start(); !started) {
        (*stream)->close();
        return std::unexpected(code_of(started.error()));
    }
    return OpenMicrophone{std::move(*stream), config->rate};
}

Recording record_audio(StopChannel& stop, std::promise<StartResult>& started, platform::AudioInput& input,
                       std::chrono::milliseconds limit) {
    std::shared_ptr<SampleBuffer> buffer;
    auto mic = open_microphone(input, buffer);
    if (!mic) {
        started.set_value(mic.error());
        return std::unexpected(mic.error());
    }
    // Releases start_recorder, which waits under the slot's lock, so this must come after the
    // stream has started. Later failures reach the caller only through the recording's own result.
    started.set_value(std::nullopt);
    stop.wait_for(limit);
    // Closed before the samples are taken, so blocks that arrive up to the close still count.
    mic->stream->close();
    return resample_to_16k(buffer->take(), mic->rate);
}

}  // namespace

void StopChannel::close() {
    {
        // The flag changes under the lock; otherwise a close between the waiter's check and its
        // sleep would go unnoticed until the time limit.
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    closed_cv_.notify_all();
}

bool StopChannel::wait_for(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    // The predicate covers spurious wakeups and a close that came before the wait, which then
    // returns at once.
    return closed_cv_.wait_for(lock, limit, [this] { return closed_; });
}

void start_detached_thread(std::function<void()> body) { std::thread(std::move(body)).detach(); }

Recorder::~Recorder() {
    // Closing again after finish() changes nothing. The future belongs to a promise, not to
    // std::async, so destroying it does not wait for the thread.
    if (stop_) stop_->close();
}

Recording Recorder::finish() {
    stop_->close();
    try {
        // get() rethrows what the thread stored and uses up the future, so finish() may be called
        // once per recorder.
        return result_.get();
    } catch (...) {
        return std::unexpected(std::string("failed"));
    }
}

std::expected<void, std::string> start_recorder(RecorderSlot& slot, const RecordingSetup& setup) {
    std::lock_guard lock(slot.mutex);
    if (slot.recorder) return {};

    auto stop = std::make_shared<StopChannel>();
    // std::function needs a copyable callable, and promises can only be moved, hence the shared
    // pointers.
    auto started = std::make_shared<std::promise<StartResult>>();
    std::future<StartResult> start_result = started->get_future();
    auto finished = std::make_shared<std::promise<Recording>>();
    std::future<Recording> result = finished->get_future();
    auto body = [stop, started = std::move(started), finished, input = setup.input, limit = setup.limit]() mutable {
        auto start_sender = std::move(started);  // dropped with the thread, so a silent end reads as broken
        try {
            finished->set_value(record_audio(*stop, *start_sender, *input, limit));
        } catch (...) {
            finished->set_exception(std::current_exception());
        }
    };
    try {
        setup.start_thread(std::move(body));
    } catch (const std::system_error&) {
        return std::unexpected(std::string("failed"));
    }

    StartResult outcome;
    try {
        outcome = start_result.get();
    } catch (const std::future_error&) {
        // The promise was destroyed without a value: record_audio threw before it could report a
        // start.
        return std::unexpected(std::string("failed"));
    }
    if (outcome) {
        stop->close();
        return std::unexpected(*outcome);
    }
    slot.recorder = std::make_unique<Recorder>(std::move(stop), std::move(result));
    return {};
}

void on_capture_error(const std::string& text) { std::fprintf(stderr, "microphone: %s\n", text.c_str()); }

}  // namespace tinkerly::speech
