// The default capture endpoint through WASAPI in shared mode. Windows only: this file calls COM and the
// audio client and converts their values; what they mean is decided in wasapi_format.cpp. Every COM object
// of a stream is made, used and released on the stream's own capture thread.
#include <audioclient.h>
#include <mmdeviceapi.h>
#include <mmreg.h>
#include <windows.h>

#include <atomic>
#include <future>
#include <thread>
#include <utility>
#include <vector>

#include "platform/audio/capture.hpp"
#include "platform/audio/wasapi_format.hpp"
#include "platform/automation/com_win.hpp"
#include "platform/base/win32.hpp"

namespace tinkerly::platform {
namespace {

using plat::com::Ptr;

// Spelled out as values, so the code needs no library that exports this CLSID symbol.
// open_client() passes it to CoCreateInstance.
constexpr CLSID kDeviceEnumerator = {0xbcde0395, 0xe52f, 0x467c, {0x8e, 0x3d, 0xc4, 0x57, 0x92, 0x91, 0x69, 0x2e}};
// The standard sub-format family with its tag field, Data1, set to zero; read_mix_format() zeroes
// the same field of a device's GUID before comparing.
constexpr GUID kSubFormatBase = {0x00000000, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

// The calling thread's COM apartment, for a scope. A thread already in another apartment keeps it.
class Apartment {
public:
    Apartment() : hr_(::CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
    ~Apartment() {
        // S_FALSE, for a thread already in a multi-threaded apartment, also counts as success and
        // must be balanced here. RPC_E_CHANGED_MODE is a failure code, so an apartment entered by
        // someone else is not left.
        if (SUCCEEDED(hr_)) ::CoUninitialize();
    }
    // A copy would leave the apartment twice for one entry.
    Apartment(const Apartment&) = delete;
    Apartment& operator=(const Apartment&) = delete;
    HRESULT result() const { return hr_ == RPC_E_CHANGED_MODE ? S_OK : hr_; }

private:
    HRESULT hr_;
};

using win::Handle;

using MixFormatPtr = win::Owned<WAVEFORMATEX*, ::CoTaskMemFree>;

// The cast keeps the bit pattern, so a negative HRESULT compares equal to the unsigned codes
// capture_error() tests.
CaptureError failure(const char* what, HRESULT hr) { return capture_error(what, static_cast<std::uint32_t>(hr)); }

MixFormat read_mix_format(const WAVEFORMATEX& f) {
    MixFormat mix{f.wFormatTag, f.nChannels, f.nSamplesPerSec, f.wBitsPerSample, 0};
    // The tag alone doesn't prove the longer struct is there: cbSize must cover the 22 bytes that
    // WAVEFORMATEXTENSIBLE adds before the cast below may read SubFormat.
    if (f.wFormatTag == WAVE_FORMAT_EXTENSIBLE && f.cbSize >= sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX)) {
        const GUID& sub = reinterpret_cast<const WAVEFORMATEXTENSIBLE&>(f).SubFormat;
        GUID family = sub;
        family.Data1 = 0;
        // A GUID with Data1 = 3 in the standard family gives sub_tag 3, which config_of() reads as
        // f32 at 32 bits. With another family, or a Data1 too large for 16 bits, sub_tag stays 0
        // and the format becomes `other`.
        if (::IsEqualGUID(family, kSubFormatBase) && sub.Data1 <= 0xFFFF)
            mix.sub_tag = static_cast<std::uint16_t>(sub.Data1);
    }
    return mix;
}

// The default capture endpoint's audio client and its shared-mode mix format.
struct Client {
    Ptr<IAudioClient> audio;
    // Kept beside the parsed config because Initialize() wants the device's own structure,
    // including any extensible part.
    MixFormatPtr mix;
    CaptureConfig config;
};

// Needs a thread that has entered COM, and the result must be released before that thread leaves
// it. Each failing step returns at once, and the owners release what was got so far.
std::expected<Client, CaptureError> open_client() {
    Ptr<IMMDeviceEnumerator> enumerator;
    HRESULT hr = ::CoCreateInstance(kDeviceEnumerator, nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                                    enumerator.put_void());
    if (FAILED(hr)) return std::unexpected(failure("creating the audio endpoint enumerator", hr));
    Ptr<IMMDevice> device;
    hr = enumerator->GetDefaultAudioEndpoint(eCapture, eConsole, device.put());
    if (FAILED(hr)) return std::unexpected(failure("finding the default capture device", hr));
    Client client;
    hr = device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, client.audio.put_void());
    if (FAILED(hr)) return std::unexpected(failure("creating the audio client", hr));
    WAVEFORMATEX* mix = nullptr;
    hr = client.audio->GetMixFormat(&mix);
    if (FAILED(hr)) return std::unexpected(failure("reading the mix format", hr));
    // GetMixFormat() allocates the structure with the COM task allocator; from here on its owner
    // frees it on every path.
    client.mix.reset(mix);
    client.config = config_of(read_mix_format(*mix));
    return client;
}

// Two promises link the caller with the capture thread: ready_ answers open(), started_ answers
// start(). Two events go the other way: start_ lets the prepared thread begin, stop_ ends
// whichever wait it is in.
class WasapiStream final : public CaptureStream {
public:
    // Both events are manual-reset, so a signal set before the thread waits is not lost, and stop_
    // still reads as set in a later wait.
    WasapiStream(CaptureConfig config, CaptureData on_data, CaptureFailure on_failure)
        : config_(config),
          on_data_(std::move(on_data)),
          on_failure_(std::move(on_failure)),
          start_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          stop_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~WasapiStream() override { close(); }

    // Opens the device on the capture thread and answers once it is ready to start.
    std::expected<void, CaptureError> open() {
        // Checked before the thread exists, so on failure close() has nothing to join.
        if (!start_.get() || !stop_.get())
            return std::unexpected(failure("creating an event", HRESULT_FROM_WIN32(::GetLastError())));
        std::future<std::expected<void, CaptureError>> ready = ready_.get_future();
        thread_ = std::thread([this] { run(); });
        return ready.get();
    }

    // Blocks until the capture thread has tried to start the device. Call it once, after open()
    // succeeded: a promise hands out its future a single time.
    std::expected<void, CaptureError> start() override {
        std::future<std::expected<void, CaptureError>> started = started_.get_future();
        ::SetEvent(start_.get());
        return started.get();
    }

    // Can be repeated, since the thread is no longer joinable after the first call. Don't call it
    // from a callback: that runs on the capture thread, which would then join itself.
    void close() override {
        if (stop_.get()) ::SetEvent(stop_.get());
        if (thread_.joinable()) thread_.join();
    }

private:
    void run() {
        // Declared first so that it is destroyed last, after the client and capture interfaces
        // below are released.
        Apartment apartment;
        if (FAILED(apartment.result())) {
            // Each return before the device is ready must answer ready_ first. The promise is a
            // member and outlives the thread, so open() would otherwise wait forever.
            ready_.set_value(std::unexpected(failure("entering COM", apartment.result())));
            return;
        }
        auto client = open_client();
        if (!client) {
            ready_.set_value(std::unexpected(client.error()));
            return;
        }
        const CaptureConfig& now = client->config;
        // Initialize() below uses the device's present mix format, while the caller interprets
        // blocks by config_. If the default device changed since the caller asked, the samples
        // would be misread.
        if (now.format != config_.format || now.channels != config_.channels || now.rate != config_.rate) {
            ready_.set_value(std::unexpected(CaptureError{CaptureError::Kind::other, "the device changed its format"}));
            return;
        }
        IAudioClient& audio = *client->audio.get();
        // Event-driven shared mode requires zero for both the buffer duration and the period; the
        // audio engine picks them.
        HRESULT hr = audio.Initialize(AUDCLNT_SHAREMODE_SHARED, AUDCLNT_STREAMFLAGS_EVENTCALLBACK, 0, 0,
                                      client->mix.get(), nullptr);
        if (FAILED(hr)) {
            ready_.set_value(std::unexpected(failure("opening the capture stream", hr)));
            return;
        }
        // Auto-reset: each wake consumes the signal, and capture_loop() then drains all waiting
        // packets.
        Handle packets(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
        if (!packets.get()) {
            ready_.set_value(std::unexpected(failure("creating an event", HRESULT_FROM_WIN32(::GetLastError()))));
            return;
        }
        // Has to come after Initialize() and before Start(), which fails on an event-driven stream
        // without a handle.
        if (FAILED(hr = audio.SetEventHandle(packets.get()))) {
            ready_.set_value(std::unexpected(failure("setting the capture event", hr)));
            return;
        }
        Ptr<IAudioCaptureClient> capture;
        if (FAILED(hr = audio.GetService(__uuidof(IAudioCaptureClient), capture.put_void()))) {
            ready_.set_value(std::unexpected(failure("opening the capture service", hr)));
            return;
        }
        ready_.set_value({});

        // When both events are set, the wait reports the lowest index, so a stop wins over a
        // start.
        HANDLE before_start[] = {stop_.get(), start_.get()};
        if (::WaitForMultipleObjects(2, before_start, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) {
            // Closed before it was started (and start() is never called after close()).
            return;
        }
        if (FAILED(hr = audio.Start())) {
            started_.set_value(std::unexpected(failure("starting the capture stream", hr)));
            return;
        }
        started_.set_value({});
        capture_loop(*capture.get(), packets.get());
        audio.Stop();
    }

    void capture_loop(IAudioCaptureClient& capture, HANDLE packets) {
        const std::size_t channels = config_.channels == 0 ? 1 : config_.channels;
        const std::size_t frame_bytes = channels * (config_.format == SampleFormat::i16 ? 2 : 4);
        std::vector<BYTE> silence;
        HANDLE wake[] = {stop_.get(), packets};
        // stop_ comes first here too, so a steady flow of packets can't hold off close().
        while (::WaitForMultipleObjects(2, wake, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
            for (;;) {
                BYTE* data = nullptr;
                UINT32 frames = 0;
                DWORD flags = 0;
                HRESULT hr = capture.GetBuffer(&data, &frames, &flags, nullptr, nullptr);
                // This is a success code, so FAILED() would not catch it; it ends the drain and
                // goes back to waiting.
                if (hr == AUDCLNT_S_BUFFER_EMPTY) break;
                if (FAILED(hr)) {
                    on_failure_(failure("reading the capture buffer", hr).text);
                    if (hr == AUDCLNT_E_DEVICE_INVALIDATED) {
                        // The microphone is gone: keep what came so far until the recording is closed.
                        ::WaitForSingleObject(stop_.get(), INFINITE);
                        return;
                    }
                    // Other errors give up this round only; the next packet event tries again.
                    break;
                }
                if (frames > 0) {
                    // With this flag the buffer's contents are not to be used, so zeros of the
                    // same length go out and the recording keeps its timing. For 480 stereo f32
                    // frames that is 3840 bytes, delivered as 960 samples.
                    if (flags & AUDCLNT_BUFFERFLAGS_SILENT) {
                        silence.assign(frames * frame_bytes, 0);
                        data = silence.data();
                    }
                    on_data_(data, frames * channels);
                }
                // Pairs with each successful GetBuffer(), and only after on_data_ returned,
                // because `data` may point into the device's buffer.
                capture.ReleaseBuffer(frames);
            }
        }
    }

    CaptureConfig config_;
    CaptureData on_data_;
    CaptureFailure on_failure_;
    Handle start_;
    Handle stop_;
    std::promise<std::expected<void, CaptureError>> ready_;
    std::promise<std::expected<void, CaptureError>> started_;
    std::thread thread_;
};

// Holds no state: each call opens the default device of that moment, which is why the stream
// compares formats again.
class WasapiInput final : public AudioInput {
public:
    std::expected<CaptureConfig, CaptureError> default_config() override {
        Apartment apartment;
        if (FAILED(apartment.result())) return std::unexpected(failure("entering COM", apartment.result()));
        auto client = open_client();
        if (!client) return std::unexpected(client.error());
        return client->config;
    }

    std::expected<std::unique_ptr<CaptureStream>, CaptureError> build(const CaptureConfig& config,
                                                                       CaptureData on_data,
                                                                       CaptureFailure on_failure) override {
        auto stream = std::make_unique<WasapiStream>(config, std::move(on_data), std::move(on_failure));
        // On failure the stream is destroyed here, and its destructor joins the thread that has
        // given its answer.
        if (auto opened = stream->open(); !opened) return std::unexpected(opened.error());
        return stream;
    }
};

}  // namespace

std::shared_ptr<AudioInput> default_audio_input() { return std::make_shared<WasapiInput>(); }

}  // namespace tinkerly::platform
