#pragma once
// The speech engine seam: a loaded model, its decoding state, and the calls transcription makes. The real
// engine is whisper.cpp (whisper_engine.hpp); unit tests script their own. Any call may throw.
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tinkerly::speech {

class EngineState {
public:
    virtual ~EngineState() = default;
    // Log-mel spectrogram of the samples; false on failure.
    virtual bool to_mel(std::span<const float> samples, int threads) = 0;
    // Probability per engine language id (from offset 0); nullopt on failure.
    virtual std::optional<std::vector<float>> detect_language(int threads) = 0;
    // The engine's id of a two-letter code, or -1 when it knows none.
    virtual int language_id(const char* code) = 0;
    // Full greedy transcription in `language`; false on failure.
    virtual bool transcribe(std::span<const float> samples, const char* language, int threads) = 0;
    // The raw bytes of each segment of the last transcription, in order.
    virtual std::vector<std::string> segments() = 0;
};

class EngineModel {
public:
    virtual ~EngineModel() = default;
    // A decoding state, or null when none can be made.
    virtual std::unique_ptr<EngineState> new_state() = 0;
};

class SpeechEngine {
public:
    virtual ~SpeechEngine() = default;
    // The model in the file, or null when it can't be loaded.
    virtual std::unique_ptr<EngineModel> load(const std::string& path) = 0;
};

}  // namespace tinkerly::speech
