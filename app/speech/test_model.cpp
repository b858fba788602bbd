/*
 * Writes a small model file with synthetic weights for the speech engine to load. write_test_model
 * sends header, dimensions, filter table, vocabulary and tensors through one Writer, and the order
 * of those calls is the file layout: nothing is buffered or patched afterwards. The attention and
 * block helpers add the tensors that repeat in each layer. With random weights, call order also
 * decides the values, as the tensors draw from one generator.
 */
#include "app/speech/test_model.hpp"

#include <ggml.h>

#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace tinkerly::speech {
namespace {

// weight: a matrix in the model's weight type; conv: a 16-bit float convolution kernel; the rest 32-bit floats.
enum class Kind { weight, conv, bias, scale, embedding, one };

// The multilingual vocabulary's end-of-text token.
constexpr std::int32_t kEndOfText = 50257;

// Writes values in host byte order. A failed write leaves the stream in an error state that is
// only looked at in close(), so a caller must finish with close() to learn of it.
class Writer {
public:
    Writer(const std::filesystem::path& file, bool random, bool quantized)
        : out_(file, std::ios::binary), random_(random), quantized_(quantized) {
        if (!out_) throw std::runtime_error("cannot write " + file.string());
    }
    // Writes the raw bytes of T, so the type chosen at the call is the field's width in the file:
    // a char takes one byte, an int32_t four.
    template <class T>
    void put(T v) {
        out_.write(reinterpret_cast<const char*>(&v), sizeof v);
    }
    // Writes a tensor's header (dimension count, name length, type, dimensions, name) and then its
    // data. ne[0] is the length of a row, as ggml counts it. A `one_row` of 0 or more sets that
    // row to ones: with ne {64, 51865} and row 50257, the 64 values from index 50257 * 64 on.
    void tensor(const std::string& name, Kind kind, std::vector<std::int32_t> ne, std::int32_t one_row = -1) {
        put<std::int32_t>(static_cast<std::int32_t>(ne.size()));
        put<std::int32_t>(static_cast<std::int32_t>(name.size()));
        // Only `weight` matrices are quantized; convolution kernels stay 16-bit floats in a
        // quantized file.
        const bool q5 = kind == Kind::weight && quantized_;
        put<std::int32_t>(q5 ? GGML_TYPE_Q5_1 : kind == Kind::weight || kind == Kind::conv ? GGML_TYPE_F16 : GGML_TYPE_F32);
        std::size_t count = 1;
        for (auto n : ne) {
            put<std::int32_t>(n);
            count *= static_cast<std::size_t>(n);
        }
        out_.write(name.data(), static_cast<std::streamsize>(name.size()));
        if (q5) {
            std::vector<float> data(count);
            for (auto& v : data) v = next();
            if (one_row >= 0)
                for (std::int32_t i = 0; i < ne[0]; ++i) data[static_cast<std::size_t>(one_row * ne[0] + i)] = 1.0f;
            const std::int64_t rows = static_cast<std::int64_t>(count) / ne[0];
            // Q5_1 packs values in fixed-size blocks within a row, so ne[0] must be a multiple of
            // that block size.
            std::vector<char> blocks(ggml_row_size(GGML_TYPE_Q5_1, ne[0]) * static_cast<std::size_t>(rows));
            ggml_quantize_chunk(GGML_TYPE_Q5_1, data.data(), blocks.data(), 0, rows, ne[0], nullptr);
            out_.write(blocks.data(), static_cast<std::streamsize>(blocks.size()));
        } else if (kind == Kind::weight || kind == Kind::conv) {
            std::vector<std::uint16_t> data(count);
            for (auto& v : data) v = half(next());
            if (one_row >= 0)
                for (std::int32_t i = 0; i < ne[0]; ++i) data[static_cast<std::size_t>(one_row * ne[0] + i)] = half(1.0f);
            out_.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(count * 2));
        } else {
            // Scales and `one` become 1, biases 0. Embeddings start at 0 and are then overwritten
            // by the generator.
            std::vector<float> data(count, kind == Kind::scale || kind == Kind::one ? 1.0f : 0.0f);
            if (kind == Kind::embedding)
                for (auto& v : data) v = next();
            out_.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(count * 4));
        }
    }
    void close() {
        // Closing flushes the last bytes, so a full disk may show only here. Errors from earlier
        // writes are still set and are caught by the same check.
        out_.close();
        if (!out_) throw std::runtime_error("model file not written");
    }

private:
    // Gives 0 unless weights are random. Otherwise a linear congruential step, wrapping at 32
    // bits, supplies its upper 24 bits, which a float holds exactly; they are scaled to the range
    // from -0.02 up to 0.02. The fixed seed makes repeated runs write the same values.
    float next() {
        if (!random_) return 0.0f;
        state_ = state_ * 1664525u + 1013904223u;
        return (static_cast<float>(state_ >> 8) / 16777216.0f - 0.5f) * 0.04f;
    }
    // Converts to a 16-bit float by moving the exponent bias from 127 to 15 and cutting the
    // mantissa from 23 bits to 10, without rounding. For 1.0 the exponent field 127 becomes 15,
    // giving 0x3c00. The new exponent must stay below 31, which holds here as no value exceeds
    // 1.0.
    static std::uint16_t half(float f) {
        std::uint32_t bits;
        std::memcpy(&bits, &f, 4);
        std::uint32_t sign = (bits >> 16) & 0x8000u;
        int exponent = static_cast<int>((bits >> 23) & 0xff) - 127 + 15;
        // Reached below 2^-14, about 0.00006, where a normal half float ends. The sign is kept.
        if (exponent <= 0) return static_cast<std::uint16_t>(sign);  // tiny values flush to zero
        return static_cast<std::uint16_t>(sign | (static_cast<std::uint32_t>(exponent) << 10) | ((bits >> 13) & 0x3ff));
    }

    std::ofstream out_;
    bool random_;
    bool quantized_;
    std::uint32_t state_ = 12345;
};

// `p` is a prefix without a trailing dot, because the layer norm's name continues it with "_ln".
// The key projection has no bias, unlike the other three.
void attention(Writer& w, const std::string& p, std::int32_t s) {
    w.tensor(p + "_ln.weight", Kind::scale, {s});
    w.tensor(p + "_ln.bias", Kind::bias, {s});
    w.tensor(p + ".query.weight", Kind::weight, {s, s});
    w.tensor(p + ".query.bias", Kind::bias, {s});
    w.tensor(p + ".key.weight", Kind::weight, {s, s});
    w.tensor(p + ".value.weight", Kind::weight, {s, s});
    w.tensor(p + ".value.bias", Kind::bias, {s});
    w.tensor(p + ".out.weight", Kind::weight, {s, s});
    w.tensor(p + ".out.bias", Kind::bias, {s});
}

// Here `p` ends with a dot: "encoder.blocks.0." gives "encoder.blocks.0.attn.query.weight". The
// two mlp matrices widen the state to four times its size and bring it back.
void block(Writer& w, const std::string& p, std::int32_t s, bool cross) {
    w.tensor(p + "mlp_ln.weight", Kind::scale, {s});
    w.tensor(p + "mlp_ln.bias", Kind::bias, {s});
    w.tensor(p + "mlp.0.weight", Kind::weight, {s, 4 * s});
    w.tensor(p + "mlp.0.bias", Kind::bias, {4 * s});
    w.tensor(p + "mlp.2.weight", Kind::weight, {4 * s, s});
    w.tensor(p + "mlp.2.bias", Kind::bias, {s});
    attention(w, p + "attn", s);
    if (cross) attention(w, p + "cross_attn", s);
}

}  // namespace

void write_test_model(const std::filesystem::path& file, const ModelDims& d, Weights weights, bool quantized) {
    Writer w(file, weights == Weights::random, quantized);
    // Needs an n_vocab above 50257, so that the end-of-text row exists. Since these weights are
    // not random, everything drawn from the generator is 0.
    const bool ends = weights == Weights::ends_at_once;
    w.put<std::uint32_t>(0x67676d6c);
    for (std::int32_t v : {d.n_vocab, d.n_audio_ctx, d.n_audio_state, d.n_audio_head, d.n_audio_layer, d.n_text_ctx,
                           d.n_text_state, d.n_text_head, d.n_text_layer, d.n_mels})
        w.put(v);
    // A quantized file carries the quantization version in the same number as the weight type, as
    // a multiple of the factor, so a reader can split them by division and remainder.
    w.put<std::int32_t>(quantized ? GGML_QNT_VERSION * GGML_QNT_VERSION_FACTOR + GGML_FTYPE_MOSTLY_Q5_1
                                  : GGML_FTYPE_MOSTLY_F16);

    const std::int32_t n_fft = 201;
    w.put(d.n_mels);
    w.put(n_fft);
    std::vector<float> filters(static_cast<std::size_t>(d.n_mels * n_fft), 0.0f);
    for (float f : filters) w.put(f);

    // The engine fills the rest of the vocabulary itself; it needs the blank token.
    const std::string tokens[] = {" ", "a", "b"};
    w.put<std::int32_t>(3);
    for (const auto& t : tokens) {
        // Each token is its byte length followed by its bytes, with no terminator.
        w.put<std::uint32_t>(static_cast<std::uint32_t>(t.size()));
        for (char c : t) w.put(c);
    }

    const std::int32_t s = d.n_audio_state;
    w.tensor("encoder.positional_embedding", Kind::embedding, {s, d.n_audio_ctx});
    w.tensor("encoder.conv1.weight", Kind::conv, {3, d.n_mels, s});
    // The leading 1 lets the bias spread over all time steps, one value for each output channel.
    w.tensor("encoder.conv1.bias", Kind::bias, {1, s});
    w.tensor("encoder.conv2.weight", Kind::conv, {3, s, s});
    w.tensor("encoder.conv2.bias", Kind::bias, {1, s});
    w.tensor("encoder.ln_post.weight", Kind::scale, {s});
    w.tensor("encoder.ln_post.bias", Kind::bias, {s});
    for (int i = 0; i < d.n_audio_layer; ++i) block(w, "encoder.blocks." + std::to_string(i) + ".", s, false);

    const std::int32_t t = d.n_text_state;
    w.tensor("decoder.positional_embedding", Kind::embedding, {t, d.n_text_ctx});
    // With a constant final hidden state (the layer-norm bias), the logits are that state times each token's
    // embedding: only the end-of-text row is non-zero.
    w.tensor("decoder.token_embedding.weight", Kind::weight, {t, d.n_vocab}, ends ? kEndOfText : -1);
    w.tensor("decoder.ln.weight", Kind::scale, {t});
    // Layer norm turns a constant state into zeros, so the bias alone sets the final state to
    // ones. With a width of 64 the end-of-text logit is then 64 and the others are 0.
    w.tensor("decoder.ln.bias", ends ? Kind::one : Kind::bias, {t});
    // Cross attention is written in the text width throughout, so the encoder's output fits only
    // when n_audio_state equals n_text_state.
    for (int i = 0; i < d.n_text_layer; ++i) block(w, "decoder.blocks." + std::to_string(i) + ".", t, true);
    // Called explicitly because the stream's destructor would not report a failed write.
    w.close();
}

}  // namespace tinkerly::speech
