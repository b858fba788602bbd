#pragma once
// Writes a whisper.cpp model file of given dimensions with generated weights, for tests and the benchmark:
// the real model can't be shipped with them.
#include <cstdint>
#include <filesystem>

namespace tinkerly::speech {

struct ModelDims {
    std::int32_t n_vocab = 51865;  // the multilingual vocabulary size
    std::int32_t n_audio_ctx = 1500;
    std::int32_t n_audio_state = 8;
    std::int32_t n_audio_head = 2;
    std::int32_t n_audio_layer = 1;
    std::int32_t n_text_ctx = 448;
    std::int32_t n_text_state = 8;
    std::int32_t n_text_head = 2;
    std::int32_t n_text_layer = 1;
    std::int32_t n_mels = 80;
};

// A model that loads and runs in a fraction of a second.
inline constexpr ModelDims kTinyModel{};
// The dimensions of the base model that the application downloads.
inline constexpr ModelDims kBaseModel{51865, 1500, 512, 8, 6, 448, 512, 8, 6, 80};

enum class Weights {
    zero,        // all zero (layer-norm scales one): every token equally probable, so every language too; the
                 // engine then decodes to its token limit at every fallback temperature and answers a bracketed
                 // mark
    ends_at_once,  // zero, but the end-of-text token is the most probable one: languages still tie, and
                   // the tiny model's decoding ends at once with no text
    random,      // small pseudo-random weights, for timing
};

// `quantized`: the matrices as 5-bit blocks (q5_1, as in the downloaded model) instead of 16-bit floats; needs
// widths that are multiples of 32 (the base model's).
void write_test_model(const std::filesystem::path& file, const ModelDims& dims, Weights weights = Weights::zero,
                      bool quantized = false);

}  // namespace tinkerly::speech
