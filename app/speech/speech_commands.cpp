/*
 * Connects the page's three speech commands to the model download, the recorder and the
 * transcription. Each command is a coroutine that hands its slow work to the blocking pool and
 * awaits it, so the caller's thread stays free. stt_start leaves its recording in the shared
 * RECORDER slot and stt_stop takes it out again, so a stop without a recording answers "failed".
 */
#include "app/speech/speech_commands.hpp"

#include "app/shell/cpu_features.hpp"
#include "app/speech/model_download.hpp"
#include "app/speech/recorder.hpp"
#include "app/speech/transcribe.hpp"
#include "app/speech/whisper_engine.hpp"
#include "desktop/app_handle.hpp"
#include "desktop/runtime.hpp"
#include "platform/audio/capture.hpp"

namespace tinkerly::speech {
namespace {

core::Answer failed() { return std::unexpected(std::string("failed")); }

// The model's place in the application data folder, or the folder lookup's error text.
std::expected<std::filesystem::path, std::string> model_path(const desktop::AppHandle& app) {
    auto data = app.app_data_dir();
    if (!data) return std::unexpected(data.error());
    return model_path_in(*data);
}

// Two layers can fail: the outer error comes from running the job, the inner one from the job
// itself. Success in both becomes a JSON null.
core::Answer null_or_error(const std::expected<std::expected<void, std::string>, std::string>& outcome) {
    if (!outcome) return std::unexpected(outcome.error());
    if (!*outcome) return std::unexpected(outcome->error());
    return Json(nullptr);
}

asio::awaitable<core::Answer> stt_model(core::CommandArgs args, core::CommandContext ctx) {
    if (!shell::speech_cpu_supported()) co_return failed();
    auto model = model_path(*ctx.app);
    if (!model) co_return std::unexpected(model.error());
    if (model_present(*model)) co_return Json(nullptr);
    // The job runs on another thread, so it holds its own copies of the path and the channel
    // instead of references into this coroutine.
    auto job = [model = *model, channel = args.channel("onProgress")] {
        ModelProgress progress = [channel](const Json& message) {
            try {
                if (channel) channel->send(message);
            } catch (...) {
                // The page is gone; the download goes on.
            }
        };
        return ensure_model(ModelSource{}, model, progress);
    };
    auto outcome = co_await desktop::run_blocking(ctx.app->runtime().blocking_pool(), std::move(job));
    co_return null_or_error(outcome);
}

asio::awaitable<core::Answer> stt_start(core::CommandArgs, core::CommandContext ctx) {
    auto job = [] { return start_recorder(RECORDER, RecordingSetup{platform::default_audio_input()}); };
    auto outcome = co_await desktop::run_blocking(ctx.app->runtime().blocking_pool(), std::move(job));
    co_return null_or_error(outcome);
}

asio::awaitable<core::Answer> stt_stop(core::CommandArgs args, core::CommandContext ctx) {
    // Taken before the other checks, so each early return below drops the recorder, which stops
    // the recording and leaves the slot free for the next start. Shared ownership lets the job
    // keep it alive while it transcribes.
    std::shared_ptr<Recorder> recorder = RECORDER.take();
    if (!recorder) co_return failed();
    if (!shell::speech_cpu_supported()) co_return failed();
    auto model = model_path(*ctx.app);
    if (!model) co_return std::unexpected(model.error());
    auto job = [recorder, model = *model, lang = args.text("lang")] {
        return transcribe(*recorder, model, lang, *whisper_engine());
    };
    auto outcome = co_await desktop::run_blocking(ctx.app->runtime().blocking_pool(), std::move(job));
    if (!outcome) co_return std::unexpected(outcome.error());
    // Passes on the transcription's own answer, be it a result or an error code.
    co_return std::move(*outcome);
}

}  // namespace

void register_speech_commands(core::CommandBodies& bodies) {
    bodies["stt_model"] = core::TaskBody(stt_model);
    bodies["stt_start"] = core::TaskBody(stt_start);
    bodies["stt_stop"] = core::TaskBody(stt_stop);
}

}  // namespace tinkerly::speech
