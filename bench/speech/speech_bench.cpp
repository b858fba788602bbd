// Transcription time of a recording with a generated model, beside whisper.cpp's own whisper-cli built from
// the same sources with the same flags, on the same model file and the same signal:
//   speech_bench [tiny|base] [seconds] [runs] [q5_1|f16]
// Each of our runs does what stt_stop does after the recording: load the model from its file, detect the
// language, transcribe. The runs of the three programs (ours, whisper-cli with flash attention off as we run
// the engine, whisper-cli with its default flash attention) are interleaved.
#include <unistd.h>
#include <whisper.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/speech/samples.hpp"
#include "app/speech/test_model.hpp"
#include "app/speech/transcribe.hpp"
#include "app/speech/whisper_engine.hpp"

using namespace tinkerly::speech;
namespace fs = std::filesystem;

namespace {

// A voice-like signal (a few harmonics with a slow tremolo) in 16-bit steps, as a WAV file holds it.
std::vector<std::int16_t> signal(double seconds) {
    std::vector<std::int16_t> pcm(static_cast<std::size_t>(seconds * kEngineRate));
    for (std::size_t i = 0; i < pcm.size(); ++i) {
        double t = static_cast<double>(i) / kEngineRate;
        double v = std::sin(2 * M_PI * 180 * t) + 0.5 * std::sin(2 * M_PI * 360 * t) + 0.25 * std::sin(2 * M_PI * 720 * t);
        pcm[i] = static_cast<std::int16_t>(std::lround(32767 * 0.2 * v * (0.6 + 0.4 * std::sin(2 * M_PI * 3 * t))));
    }
    return pcm;
}

void write_wav(const fs::path& file, const std::vector<std::int16_t>& pcm) {
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const auto bytes = static_cast<std::uint32_t>(pcm.size() * 2);
    out.write("RIFF", 4);
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kEngineRate);
    u32(kEngineRate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    out.write(reinterpret_cast<const char*>(pcm.data()), bytes);
}

using Clock = std::chrono::steady_clock;
double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Seconds per phase of one run, by name.
using Phases = std::map<std::string, double>;

struct CliRun {
    Phases phases;
    std::string text;  // the segments' text, one after the other
};

// One run of whisper-cli; its phases from the timings it prints at the end, in seconds ("encode" per pass,
// "step" per one-token decoder step, "steps" the number of them).
std::optional<CliRun> run_cli(const fs::path& model, const fs::path& wav, int threads, bool flash) {
    const fs::path out_file = wav.parent_path() / "cli-out.txt";
    std::string command = std::string("'") + TINKERLY_WHISPER_CLI + "' -m '" + model.string() + "' -f '" +
                          wav.string() + "' -l auto -t " + std::to_string(threads) + " -bo 1 -bs 1 -sns" +
                          (flash ? "" : " -nfa") + " 2>&1 >'" + out_file.string() + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe) return std::nullopt;
    Phases p;
    std::array<char, 512> line{};
    while (std::fgets(line.data(), line.size(), pipe.get())) {
        const char* at = std::strstr(line.data(), "_timings:");
        if (!at) continue;
        char name[32] = {};
        float total = 0;
        int count = 0;
        int got = std::sscanf(at + 9, " %31s time = %f ms / %d", name, &total, &count);
        if (got < 2) continue;
        p[name] = total / 1000;
        if (got == 3) p[std::string(name) + " runs"] = count;
    }
    if (!p.count("encode") || !p.count("total")) return std::nullopt;
    CliRun run;
    std::ifstream printed(out_file);
    for (std::string segment; std::getline(printed, segment);) {
        auto at = segment.find("]  ");
        if (segment.starts_with("[") && at != std::string::npos) run.text += segment.substr(at + 3);
    }
    Phases& out = run.phases;
    out["load"] = p["load"];
    out["spectrogram"] = p["mel"];
    out["passes"] = p["encode runs"];
    out["encode"] = p["encode"] / std::max(1.0, p["encode runs"]);
    out["steps"] = p["decode runs"];
    out["step"] = p["decode"] / std::max(1.0, p["decode runs"]);
    out["decoding"] = p["decode"] + p["batchd"] + p["prompt"] + p["sample"];
    out["total"] = p["total"];
    return run;
}

struct Summary {
    double median, low, high;  // median and quartiles
};

Summary summary(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    auto at = [&](double q) {
        double pos = q * static_cast<double>(v.size() - 1);
        auto i = static_cast<std::size_t>(pos);
        double frac = pos - static_cast<double>(i);
        return i + 1 < v.size() ? v[i] * (1 - frac) + v[i + 1] * frac : v[i];
    };
    return {at(0.5), at(0.25), at(0.75)};
}

std::vector<double> column(const std::vector<Phases>& runs, const std::string& name) {
    std::vector<double> v;
    for (const auto& r : runs) v.push_back(r.at(name));
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    std::string size = argc > 1 ? argv[1] : "base";
    double seconds = argc > 2 ? std::atof(argv[2]) : 10.0;
    int runs = argc > 3 ? std::atoi(argv[3]) : 5;
    // The downloaded model stores its matrices as q5_1; the tiny model's widths only allow 16-bit floats.
    std::string type = argc > 4 ? argv[4] : size == "tiny" ? "f16" : "q5_1";
    if (runs < 1 || seconds <= 0) {
        std::fprintf(stderr, "usage: speech_bench [tiny|base] [seconds] [runs] [q5_1|f16]\n");
        return 2;
    }

    fs::path dir = fs::temp_directory_path() / ("speech-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path model = dir / "ggml-base-q5_1.bin";
    fs::path wav = dir / "signal.wav";
    write_test_model(model, size == "tiny" ? kTinyModel : kBaseModel, Weights::random, type == "q5_1");
    const auto pcm = signal(seconds);
    write_wav(wav, pcm);
    // The samples exactly as whisper-cli reads them from the file.
    std::vector<float> samples(pcm.size());
    std::transform(pcm.begin(), pcm.end(), samples.begin(), [](std::int16_t s) { return s / 32768.0f; });

    auto engine = whisper_engine();
    const int threads = engine_threads();
    std::vector<Phases> ours, cli, cli_flash;
    std::string ours_text, cli_text;
    auto run_ours = [&]() -> bool {
        // What transcribe() does, step by step, so each phase can be timed.
        Phases p;
        auto start = Clock::now();
        auto loaded = engine->load(model.string());
        p["load"] = since(start);
        auto t = Clock::now();
        auto state = loaded ? loaded->new_state() : nullptr;
        p["state"] = since(t);
        if (!state) {
            std::fprintf(stderr, "the generated model did not load\n");
            return false;
        }
        t = Clock::now();
        state->to_mel(samples, threads);
        p["spectrogram"] = since(t);
        t = Clock::now();
        auto probabilities = state->detect_language(threads);
        p["detection"] = since(t);
        // The most probable language of all, as whisper-cli's -l auto takes it (stt_stop chooses among its
        // four): both programs then decode the same tokens, which random weights would otherwise not.
        int best = 0;
        if (probabilities)
            best = static_cast<int>(std::max_element(probabilities->begin(), probabilities->end()) - probabilities->begin());
        t = Clock::now();
        bool ok = state->transcribe(samples, whisper_lang_str(best), threads);
        p["transcription"] = since(t);
        p["total"] = since(start);
        ours_text.clear();
        for (const auto& segment : state->segments()) ours_text += segment;
        ours.push_back(p);
        if (!ok) std::fprintf(stderr, "transcription failed\n");
        return ok;
    };
    auto run_cli_into = [&](std::vector<Phases>& into, bool flash) -> bool {
        auto p = run_cli(model, wav, threads, flash);
        if (!p) {
            std::fprintf(stderr, "whisper-cli did not run or printed no timings (%s)\n", TINKERLY_WHISPER_CLI);
            return false;
        }
        into.push_back(p->phases);
        if (!flash) cli_text = p->text;
        return true;
    };
    bool ok = true;
    for (int r = 0; r < runs && ok; ++r) {
        // Rotate the order, so that no program always runs right after the same other one.
        for (int k = 0; k < 3 && ok; ++k) {
            switch ((r + k) % 3) {
                case 0: ok = run_ours(); break;
                case 1: ok = run_cli_into(cli, false); break;
                default: ok = run_cli_into(cli_flash, true); break;
            }
        }
    }
    fs::remove_all(dir);
    if (!ok) return 1;

    std::printf("%s model (random %s weights), %.1f s of 16 kHz audio, %d threads, %d interleaved runs each; "
                "medians (quartiles) in seconds\n",
                size.c_str(), type.c_str(), seconds, threads, runs);
    auto show = [](Summary s) {
        static char text[64];
        std::snprintf(text, sizeof text, "%.3f (%.3f-%.3f)", s.median, s.low, s.high);
        return std::string(text);
    };
    // The ratio of each pair of runs made one after the other, so that both share the machine's moment.
    auto ratio = [&](const std::vector<double>& a, const std::vector<double>& b) {
        std::vector<double> r;
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) r.push_back(b[i] > 0 ? a[i] / b[i] : NAN);
        auto s = summary(r);
        static char text[64];
        std::snprintf(text, sizeof text, "%.2fx (%.2f-%.2f)", s.median, s.low, s.high);
        return std::string(text);
    };
    auto row = [&](const char* what, const std::vector<double>& a, const std::vector<double>& b) {
        std::printf("  %-42s ours %-22s whisper-cli %-22s %s\n", what, show(summary(a)).c_str(),
                    show(summary(b)).c_str(), ratio(a, b).c_str());
    };
    const auto encode = column(cli, "encode");
    std::printf("phase by phase, beside whisper-cli -l auto -t %d -bo 1 -bs 1 -sns -nfa (flash attention off, "
                "as we run the engine):\n", threads);
    row("load the model file", column(ours, "load"), column(cli, "load"));
    row("spectrogram", column(ours, "spectrogram"), column(cli, "spectrogram"));
    // After the spectrogram both programs do the same work: an encoder pass and one decoder step for the
    // language, a second encoder pass, the decoding. Ours computes the spectrogram again inside the
    // transcription, which is taken out here.
    std::vector<double> ours_passes, cli_passes;
    for (const auto& p : ours) ours_passes.push_back(p.at("detection") + p.at("transcription") - p.at("spectrogram"));
    for (const auto& p : cli) cli_passes.push_back(2 * p.at("encode") + p.at("decoding"));
    row("two encoder passes and the decoding", ours_passes, cli_passes);
    std::printf("  %-42s whisper-cli: encoder pass %s, decoding %s in %.0f one-token steps; ours: language "
                "detection (first pass and one step) %s\n",
                "", show(summary(encode)).c_str(), show(summary(column(cli, "decoding"))).c_str(),
                summary(column(cli, "steps")).median, show(summary(column(ours, "detection"))).c_str());
    if (ours_text == cli_text)
        std::printf("  %-42s both decoded the same text (%zu bytes)\n", "", ours_text.size());
    else
        std::printf("  %-42s the two decoded different text: their decoding is not the same work\n", "");
    row("whole run, file to text", column(ours, "total"), column(cli, "total"));
    std::printf("  ours only: a decoding state %s\n", show(summary(column(ours, "state"))).c_str());
    std::printf("for the record, whisper-cli with its default flash attention: encoder pass %s, whole run %s\n",
                show(summary(column(cli_flash, "encode"))).c_str(), show(summary(column(cli_flash, "total"))).c_str());
    std::printf("real-time factor %.3f (our median run / audio length)\n", summary(column(ours, "total")).median / seconds);
    return 0;
}
