#pragma once
// The speech model in the application data folder: where it lives, its download with progress, and the
// digest check that comes before the file gets its final name.
#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/base/json.hpp"

namespace tinkerly::speech {

inline constexpr const char* MODEL_URL = "https://huggingface.co/ggerganov/whisper.cpp/resolve/main/ggml-base-q5_1.bin";
inline constexpr const char* MODEL_SHA256 = "422f1ae452ade6f30a004d7e5c6a43195e4433bc370bf23fac9cc591f01a8898";
inline constexpr std::uintmax_t kProgressStep = 1048576;

struct ModelSource {
    std::string url = MODEL_URL;
    std::string sha256 = MODEL_SHA256;
    std::string ca_file;  // empty: the system's certificate store
    std::chrono::seconds connect_timeout{15};
    std::chrono::milliseconds read_timeout{std::chrono::seconds(30)};  // without a byte, headers or body
};

// Receives {"done","total"} messages; a failed send is the sender's business.
using ModelProgress = std::function<void(const Json& message)>;

// <application data folder>/models/ggml-base-q5_1.bin.
std::filesystem::path model_path_in(const std::filesystem::path& app_data);
// The same folder and stem with the extension "part".
std::filesystem::path partial_path(const std::filesystem::path& model);

// Only a regular file counts: a folder or a device under the model's name is replaced by the next download.
bool model_present(const std::filesystem::path& model);

// SHA-256 of the file, as 64 lowercase hex digits, equal to `expected`; an I/O error is false.
bool verify_model_digest(const std::filesystem::path& file, const std::string& expected);

// Downloads into the partial file, checks it and renames it to `model`. "offline" when no response arrived,
// "download" for every failure after that; no partial file stays behind.
std::expected<void, std::string> download_model(const ModelSource& source, const std::filesystem::path& model,
                                                const ModelProgress& progress);

// download_model unless the model is present; one call at a time in the process, so a second caller waits
// and then finds the model the first one put in place.
std::expected<void, std::string> ensure_model(const ModelSource& source, const std::filesystem::path& model,
                                              const ModelProgress& progress);

}  // namespace tinkerly::speech
