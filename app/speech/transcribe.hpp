#pragma once
// A finished recording to text: language choice among the four supported languages, the engine run, and
// the clean-up of the engine's text.
#include <array>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/speech/engine.hpp"
#include "app/speech/recorder.hpp"
#include "platform/base/json.hpp"

namespace tinkerly::speech {

inline constexpr std::array<const char*, 4> kLanguages = {"en", "it", "de", "ru"};
// Shorter recordings are answered with no text, without loading the model.
inline constexpr std::size_t kMinSamples = 4000;

// The requested language unless another one is strictly more probable; ties keep the earlier pick.
std::string pick_language(const std::array<float, 4>& probabilities, std::string_view requested);

// The segments joined, made valid UTF-8, trimmed; a text that is only a bracketed mark becomes "".
std::string transcript_text(const std::vector<std::string>& segments);

// Engine threads: the logical processors, at most 8; 4 when unknown.
int engine_threads();

// Answers {"lang","text"} or an error code ("failed", "mic_denied", the recording's own code).
std::expected<Json, std::string> transcribe(Recorder& recorder, const std::filesystem::path& model,
                                            const std::string& lang, SpeechEngine& engine);

// The same for samples that are already at hand.
std::expected<Json, std::string> transcribe_samples(const std::vector<float>& samples,
                                                    const std::filesystem::path& model, const std::string& lang,
                                                    SpeechEngine& engine);

}  // namespace tinkerly::speech
