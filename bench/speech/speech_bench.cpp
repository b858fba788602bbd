// Transcription time of a recording with a generated model:
//   speech_bench [tiny|base] [seconds] [runs] [q5_1|f16]
// Each run does what stt_stop does after the recording: load the model from its file, detect the language,
// transcribe. Prints the median, fastest and slowest run and the real-time factor.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/speech/samples.hpp"
#include "app/speech/test_model.hpp"
#include "app/speech/transcribe.hpp"
#include "app/speech/whisper_engine.hpp"

using namespace tinkerly::speech;
namespace fs = std::filesystem;

int main(int argc, char** argv) {
    std::string size = argc > 1 ? argv[1] : "base";
    double seconds = argc > 2 ? std::atof(argv[2]) : 10.0;
    int runs = argc > 3 ? std::atoi(argv[3]) : 5;
    // The downloaded model stores its matrices as q5_1; the tiny model's widths only allow 16-bit floats.
    std::string type = argc > 4 ? argv[4] : size == "tiny" ? "f16" : "q5_1";

    fs::path dir = fs::temp_directory_path() / ("speech-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path model = dir / "ggml-base-q5_1.bin";
    write_test_model(model, size == "tiny" ? kTinyModel : kBaseModel, Weights::random, type == "q5_1");

    // A voice-like signal: a few harmonics with a slow tremolo.
    std::vector<float> samples(static_cast<std::size_t>(seconds * kEngineRate));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        double t = static_cast<double>(i) / kEngineRate;
        double v = std::sin(2 * M_PI * 180 * t) + 0.5 * std::sin(2 * M_PI * 360 * t) + 0.25 * std::sin(2 * M_PI * 720 * t);
        samples[i] = static_cast<float>(0.2 * v * (0.6 + 0.4 * std::sin(2 * M_PI * 3 * t)));
    }

    auto engine = whisper_engine();
    using Clock = std::chrono::steady_clock;
    auto since = [](Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); };
    std::vector<double> times, loads, detects, fulls;
    std::size_t text_bytes = 0;
    for (int r = 0; r < runs; ++r) {
        // What transcribe() does, step by step, so each phase can be timed.
        auto start = Clock::now();
        auto loaded = engine->load(model.string());
        auto state = loaded ? loaded->new_state() : nullptr;
        if (!state) {
            std::fprintf(stderr, "the generated model did not load\n");
            fs::remove_all(dir);
            return 1;
        }
        loads.push_back(since(start));
        auto t = Clock::now();
        state->to_mel(samples, engine_threads());
        state->detect_language(engine_threads());
        detects.push_back(since(t));
        t = Clock::now();
        bool ok = state->transcribe(samples, "en", engine_threads());
        fulls.push_back(since(t));
        text_bytes = transcript_text(state->segments()).size();
        times.push_back(since(start));
        if (!ok) {
            std::fprintf(stderr, "transcription failed\n");
            fs::remove_all(dir);
            return 1;
        }
    }
    fs::remove_all(dir);
    auto median_of = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::sort(times.begin(), times.end());
    double median = times[times.size() / 2];
    std::printf("%s model (random %s weights), %.1f s of 16 kHz audio, %d threads, %d runs: median %.3f s, fastest %.3f s, slowest %.3f s\n",
                size.c_str(), type.c_str(), seconds, engine_threads(), runs, median, times.front(), times.back());
    std::printf("median phases: load %.3f s, spectrogram and language detection %.3f s, transcription %.3f s"
                " (%zu bytes of text)\n", median_of(loads), median_of(detects), median_of(fulls), text_bytes);
    std::printf("real-time factor %.3f (median time / audio length)\n", median / seconds);
    return 0;
}
