// Transcription time of a recording with a generated model: speech_bench [tiny|base] [seconds] [runs].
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

    fs::path dir = fs::temp_directory_path() / ("speech-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path model = dir / "ggml-base-q5_1.bin";
    write_test_model(model, size == "tiny" ? kTinyModel : kBaseModel, Weights::random);

    // A voice-like signal: a few harmonics with a slow tremolo.
    std::vector<float> samples(static_cast<std::size_t>(seconds * kEngineRate));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        double t = static_cast<double>(i) / kEngineRate;
        double v = std::sin(2 * M_PI * 180 * t) + 0.5 * std::sin(2 * M_PI * 360 * t) + 0.25 * std::sin(2 * M_PI * 720 * t);
        samples[i] = static_cast<float>(0.2 * v * (0.6 + 0.4 * std::sin(2 * M_PI * 3 * t)));
    }

    auto engine = whisper_engine();
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        auto start = std::chrono::steady_clock::now();
        auto answer = transcribe_samples(samples, model, "en", *engine);
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!answer) {
            std::fprintf(stderr, "transcription failed: %s\n", answer.error().c_str());
            fs::remove_all(dir);
            return 1;
        }
    }
    fs::remove_all(dir);
    std::sort(times.begin(), times.end());
    double median = times[times.size() / 2];
    std::printf("%s model, %.1f s of 16 kHz audio, %d threads, %d runs: median %.3f s, fastest %.3f s, slowest %.3f s\n",
                size.c_str(), seconds, engine_threads(), runs, median, times.front(), times.back());
    std::printf("real-time factor %.3f (median time / audio length)\n", median / seconds);
    return 0;
}
