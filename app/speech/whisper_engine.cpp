/*
 * Runs whisper.cpp behind the SpeechEngine interface. load opens the file, feeds it to the library
 * through a ModelReader and wraps the resulting context in a WhisperModel, which hands out
 * WhisperState objects for the runs. The model owns the context and a state only borrows it, so a
 * state must be gone before its model. Library failures are passed on as null, false or an empty
 * optional.
 */
#include "app/speech/whisper_engine.hpp"

#include <ggml.h>
#include <whisper.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/files/file.hpp"
#include "platform/process/process.hpp"

namespace tinkerly::speech {
namespace {

void discard_log(ggml_log_level, const char*, void*) {}

// The engine's own log lines never reach standard error.
void route_engine_logs() {
    // The log callbacks are global to the process, so setting them once is enough; call_once also
    // covers two loads at the same time.
    static std::once_flag once;
    std::call_once(once, [] {
        whisper_log_set(&discard_log, nullptr);
        ggml_log_set(&discard_log, nullptr);
    });
}

whisper_context_params context_params() {
    whisper_context_params p = whisper_context_default_params();
    p.use_gpu = false;
    p.flash_attn = false;
    p.gpu_device = 0;
    p.dtw_token_timestamps = false;
    p.dtw_aheads_preset = WHISPER_AHEADS_NONE;
    p.dtw_n_top = -1;
    p.dtw_aheads = {0, nullptr};
    p.dtw_mem_size = 128u * 1024 * 1024;
    return p;
}

// The parameters hold the language pointer without copying the text, so the string must live until
// whisper_full_with_state returns.
whisper_full_params full_params(const char* language, int threads) {
    whisper_full_params p = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
    p.greedy.best_of = 1;
    p.n_threads = threads;
    p.translate = false;
    p.no_context = true;
    p.print_special = false;
    p.print_progress = false;
    p.print_realtime = false;
    p.print_timestamps = false;
    p.language = language;
    p.suppress_nst = true;
    return p;
}

class WhisperState final : public EngineState {
public:
    WhisperState(whisper_context* ctx, whisper_state* state) : ctx_(ctx), state_(state) {}
    ~WhisperState() override { whisper_free_state(state_); }

    bool to_mel(std::span<const float> samples, int threads) override {
        return whisper_pcm_to_mel_with_state(ctx_, state_, samples.data(), static_cast<int>(samples.size()),
                                             threads) == 0;
    }
    std::optional<std::vector<float>> detect_language(int threads) override {
        // The library writes one value per language id, and ids run from 0 to the maximum, hence
        // the + 1.
        std::vector<float> probabilities(static_cast<std::size_t>(whisper_lang_max_id()) + 1, 0.0f);
        // Works on the mel data stored in the state, so to_mel must have succeeded first. The
        // result is a language id, and only a negative one means failure.
        if (whisper_lang_auto_detect_with_state(ctx_, state_, 0, threads, probabilities.data()) < 0)
            return std::nullopt;
        return probabilities;
    }
    int language_id(const char* code) override { return whisper_lang_id(code); }
    bool transcribe(std::span<const float> samples, const char* language, int threads) override {
        // Computes the mel data from samples again, so this call doesn't depend on to_mel.
        return whisper_full_with_state(ctx_, state_, full_params(language, threads), samples.data(),
                                       static_cast<int>(samples.size())) == 0;
    }
    std::vector<std::string> segments() override {
        std::vector<std::string> out;
        int n = whisper_full_n_segments_from_state(state_);
        for (int i = 0; i < n; ++i) {
            const char* text = whisper_full_get_segment_text_from_state(state_, i);
            // The text belongs to the state, so it is copied out; a null pointer becomes an empty
            // segment.
            out.emplace_back(text ? text : "");
        }
        return out;
    }

private:
    whisper_context* ctx_;
    whisper_state* state_;
};

class WhisperModel final : public EngineModel {
public:
    explicit WhisperModel(whisper_context* ctx) : ctx_(ctx) {}
    ~WhisperModel() override { whisper_free(ctx_); }

    std::unique_ptr<EngineState> new_state() override {
        whisper_state* state = whisper_init_state(ctx_);
        if (!state) return nullptr;
        return std::make_unique<WhisperState>(ctx_, state);
    }

private:
    whisper_context* ctx_;
};

// The engine reads the model through these callbacks, not by its own opener: that takes the path as char*,
// which Windows reads in the ANSI code page, so a folder name like "Zoë" would not open there. The engine
// reads many small fields, hence the buffer; past the end (or after a read error) it gets zeros and eof.
class ModelReader {
public:
    explicit ModelReader(platform::InputFile file) : file_(std::move(file)) {}

    whisper_model_loader loader() {
        whisper_model_loader l{};
        // The callbacks get this pointer back as self, so the reader must not move or die while
        // the loader is in use.
        l.context = this;
        l.read = [](void* self, void* out, std::size_t size) {
            return static_cast<ModelReader*>(self)->read(static_cast<char*>(out), size);
        };
        l.eof = [](void* self) { return static_cast<ModelReader*>(self)->eof_; };
        l.close = [](void*) {};
        return l;
    }

private:
    // Loops because a request may span several buffers: with 100 bytes left in the buffer, a
    // request for 300 copies 100, refills and copies up to 200 more. The return value counts only
    // bytes from the file, not the zeros.
    std::size_t read(char* out, std::size_t size) {
        std::size_t done = 0;
        while (done < size) {
            if (begin_ == end_ && !refill()) {
                std::memset(out + done, 0, size - done);
                break;
            }
            const std::size_t n = std::min(size - done, end_ - begin_);
            std::memcpy(out + done, buffer_.data() + begin_, n);
            begin_ += n;
            done += n;
        }
        return done;
    }
    bool refill() {
        if (eof_) return false;
        auto n = file_.read(buffer_.data(), buffer_.size());
        begin_ = 0;
        end_ = n ? *n : 0;
        // A read error and the end of the file both give end_ = 0. eof_ turns true only when a
        // read finds nothing, so handing out the very last byte doesn't set it yet.
        eof_ = end_ == 0;
        return !eof_;
    }

    platform::InputFile file_;
    std::vector<char> buffer_ = std::vector<char>(65536);
    std::size_t begin_ = 0, end_ = 0;
    bool eof_ = false;
};

class WhisperEngine final : public SpeechEngine {
public:
    std::unique_ptr<EngineModel> load(const std::string& path) override {
        route_engine_logs();
        auto file = platform::InputFile::open(platform::path_from_utf8(path));
        if (!file) return nullptr;
        // A local is enough for the reader, because the library reads the whole model before the
        // init call below returns.
        ModelReader reader(std::move(*file));
        whisper_model_loader loader = reader.loader();
        whisper_context* ctx = whisper_init_with_params_no_state(&loader, context_params());
        if (!ctx) return nullptr;
        return std::make_unique<WhisperModel>(ctx);
    }
};

}  // namespace

std::unique_ptr<SpeechEngine> whisper_engine() { return std::make_unique<WhisperEngine>(); }

}  // namespace tinkerly::speech
