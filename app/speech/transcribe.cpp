/*
 * Turns recorded samples into a JSON answer or an error code. transcribe ends the recording and
 * passes the samples to transcribe_samples, which settles silence and very short input itself and
 * gives the rest to run_engine. That loads the model, creates a state, picks the language from the
 * detected probabilities, transcribes and cleans the text. Model and state live for a single call,
 * and an exception during the run becomes "failed".
 */
#include "app/speech/transcribe.hpp"

#include <algorithm>
#include <system_error>
#include <thread>

#include "a11y/rules/fold.hpp"
#include "platform/base/utf8.hpp"
#include "platform/process/process.hpp"

namespace tinkerly::speech {
namespace {

Json answer(const std::string& code, std::string text) { return Json{{"lang", code}, {"text", std::move(text)}}; }

bool usable_as_text(const std::string& path) {
    return path.find('\0') == std::string::npos && platform::to_valid_utf8(path) == path;
}

// On a failure the result stays all zero. No zero is greater than another, so pick_language then
// keeps the requested language.
std::array<float, 4> detect(EngineState& state, std::span<const float> samples, int threads) {
    std::array<float, 4> found{};
    if (!state.to_mel(samples, threads)) return found;
    auto all = state.detect_language(threads);
    if (!all) return found;
    for (std::size_t i = 0; i < kLanguages.size(); ++i) {
        int id = state.language_id(kLanguages[i]);
        // The engine's language ids are not positions in kLanguages; an unknown or out-of-range id
        // leaves the probability at 0.
        if (id >= 0 && static_cast<std::size_t>(id) < all->size()) found[i] = (*all)[static_cast<std::size_t>(id)];
    }
    return found;
}

std::expected<Json, std::string> run_engine(std::span<const float> samples, const std::filesystem::path& model,
                                            const std::string& lang, SpeechEngine& engine) {
    const std::string path = platform::to_utf8(model);
    std::unique_ptr<EngineModel> loaded;
    if (usable_as_text(path)) loaded = engine.load(path);
    if (!loaded) {
        // A model the engine can't read is downloaded again by the next stt_model.
        std::error_code ignored;
        std::filesystem::remove(model, ignored);
        return std::unexpected(std::string("failed"));
    }
    // Declared after loaded and so destroyed first, because a state works on its model's context.
    // From here on a failure leaves the model file in place.
    auto state = loaded->new_state();
    if (!state) return std::unexpected(std::string("failed"));
    const int threads = engine_threads();
    const std::string code = pick_language(detect(*state, samples, threads), lang);
    if (!state->transcribe(samples, code.c_str(), threads)) return std::unexpected(std::string("failed"));
    return answer(code, transcript_text(state->segments()));
}

}  // namespace

std::string pick_language(const std::array<float, 4>& probabilities, std::string_view requested) {
    std::size_t pick = 0;
    for (std::size_t i = 0; i < kLanguages.size(); ++i) {
        if (requested == kLanguages[i]) pick = i;
    }
    // Request "de" with 0.30, 0.30, 0.20, 0.20: pick starts at 2, moves to 0 because 0.30 > 0.20,
    // and stays there because 0.30 is not above 0.30. An unsupported request starts at 0, "en".
    for (std::size_t i = 0; i < kLanguages.size(); ++i) {
        if (probabilities[i] > probabilities[pick]) pick = i;
    }
    return kLanguages[pick];
}

std::string transcript_text(const std::vector<std::string>& segments) {
    std::string joined;
    for (const auto& s : segments) joined += platform::to_valid_utf8(s);
    std::string text(a11y::trim_white(joined));
    // The two brackets need not be of the same kind; a lone "(" is kept, since it doesn't also
    // close.
    if (!text.empty() && (text.front() == '(' || text.front() == '[') && (text.back() == ')' || text.back() == ']'))
        return "";
    return text;
}

int engine_threads() {
    unsigned n = std::thread::hardware_concurrency();
    if (n == 0) return 4;
    return static_cast<int>(std::min(n, 8u));
}

std::expected<Json, std::string> transcribe_samples(const std::vector<float>& samples,
                                                    const std::filesystem::path& model, const std::string& lang,
                                                    SpeechEngine& engine) {
    // all_of is true for an empty vector, so no samples at all count as silence too. Testing this
    // before the length keeps short silence from being answered with empty text.
    if (std::all_of(samples.begin(), samples.end(), [](float v) { return v == 0.0f; }))
        return std::unexpected(std::string("mic_denied"));
    if (samples.size() < kMinSamples) return answer(pick_language({}, lang), "");
    try {
        return run_engine(samples, model, lang, engine);
    } catch (...) {
        return std::unexpected(std::string("failed"));
    }
}

std::expected<Json, std::string> transcribe(Recorder& recorder, const std::filesystem::path& model,
                                            const std::string& lang, SpeechEngine& engine) {
    Recording recording = recorder.finish();
    if (!recording) return std::unexpected(recording.error());
    return transcribe_samples(*recording, model, lang, engine);
}

}  // namespace tinkerly::speech
