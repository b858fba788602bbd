/*
 * Gives the shell tests a window and an application handle that record what is asked of them,
 * temporary folders, and a redirected Windows environment. Tests set public fields to choose how a
 * fake answers, then read other public fields to see what was requested. Jobs posted to the
 * application handle wait in a queue until the test calls run_posted, so main-thread work happens
 * on the test's own thread at a moment it picks. StandInWindows changes variables of the whole
 * process, so it has to stay alive while tools are started.
 */
#pragma once
// Small stand-ins for the framework's window and application handle, and helpers for the tool stand-ins.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "desktop/app_handle.hpp"
#include "desktop/runtime.hpp"
#include "tests/support/environment.hpp"

namespace tinkerly::test {

// No call here affects another: set_inner_size, for one, stores the request and leaves the answer
// of inner_size as it was.
class FakeWindow : public desktop::Window {
public:
    explicit FakeWindow(std::string label) : label_(std::move(label)) {}
    std::string label() const override { return label_; }
    void show() override { visible = true; }
    // Counts a call on an already hidden window too, so a test can tell one hide from two, which
    // `visible` alone could not show.
    void hide() override {
        visible = false;
        ++hides;
    }
    void close() override {}
    void unminimize() override {}
    void set_focus() override {}
    bool is_visible() const override { return visible; }
    bool is_focused() const override { return false; }
    bool is_minimized() const override { return false; }
    void request_user_attention() override {}
    void set_always_on_top(bool) override {}
    void set_opaque_background(desktop::Colour colour) override { background = colour; }
    // Emptying `inner` makes the query fail, which takes a caller down its error path.
    std::expected<desktop::PhysicalSize, std::string> inner_size() const override {
        if (!inner) return std::unexpected(std::string("no inner size"));
        return *inner;
    }
    std::expected<desktop::PhysicalSize, std::string> outer_size() const override {
        if (!outer) return std::unexpected(std::string("no outer size"));
        return *outer;
    }
    // A refused resize leaves requested_inner alone, so it holds the last accepted size, or
    // nothing.
    std::expected<void, std::string> set_inner_size(desktop::PhysicalSize size) override {
        if (refuse_resize) return std::unexpected(std::string("refused"));
        requested_inner = size;
        return {};
    }
    std::expected<void, std::string> set_outer_position(desktop::PhysicalPosition position) override {
        requested_position = position;
        return {};
    }
    // Notes the attempt before answering, so failures are listed too: with both flags false,
    // trying mica and then acrylic leaves {"mica", "acrylic"}.
    bool apply_mica() override {
        backdrops.push_back("mica");
        return mica_works;
    }
    bool apply_acrylic() override {
        backdrops.push_back("acrylic");
        return acrylic_works;
    }
    std::optional<desktop::Monitor> current_monitor() const override { return monitor; }
    desktop::Theme theme() const override { return desktop::Theme::light; }
    void start_dragging() override {}

    bool visible = true;
    int hides = 0;
    std::optional<desktop::Colour> background;
    // The defaults differ by a frame of 16 pixels across (1056 - 1040) and 39 down (759 - 720).
    std::optional<desktop::PhysicalSize> inner{{1040, 720}};
    std::optional<desktop::PhysicalSize> outer{{1056, 759}};
    bool refuse_resize = false;
    std::optional<desktop::PhysicalSize> requested_inner;
    std::optional<desktop::PhysicalPosition> requested_position;
    bool mica_works = false;
    bool acrylic_works = false;
    std::vector<std::string> backdrops;
    std::optional<desktop::Monitor> monitor;

private:
    std::string label_;
};

// mutex_ guards the job queue, the recording of events and the creation of the runtime. `windows`
// and `exit_codes` are used without it, so they must not change while another thread is using
// them.
class FakeApp : public desktop::AppHandle {
public:
    explicit FakeApp(std::filesystem::path data_dir = {}) : data_dir_(std::move(data_dir)) {}

    // Only queues the job. With loop_gone set the job is dropped and the caller gets an error.
    std::expected<void, std::string> post_to_main_thread(std::function<void()> job) override {
        std::lock_guard lock(mutex_);
        if (loop_gone) return std::unexpected(std::string("event loop ended"));
        posted_.push_back(std::move(job));
        return {};
    }
    void emit(std::string_view event, const Json& payload) override {
        std::lock_guard lock(mutex_);
        events.emplace_back(std::string(event), payload);
    }
    desktop::Window* window(std::string_view label) override {
        auto it = windows.find(std::string(label));
        return it == windows.end() ? nullptr : it->second;
    }
    std::expected<desktop::Window*, std::string> create_window(const desktop::WindowOptions&) override {
        return std::unexpected(std::string("not here"));
    }
    std::expected<std::filesystem::path, std::string> app_data_dir() const override {
        if (data_dir_.empty()) return std::unexpected(std::string("no data folder"));
        return data_dir_;
    }
    // Built on first use, so a test that asks for no runtime creates none; the lock keeps two
    // first callers from building two.
    desktop::Runtime& runtime() override {
        std::lock_guard lock(mutex_);
        if (!runtime_) runtime_ = std::make_unique<desktop::Runtime>(2, 2);
        return *runtime_;
    }
    void request_exit(int code) override { exit_codes.push_back(code); }
    // The function may not return, so it cannot record the call and go on; aborting keeps that
    // promise.
    [[noreturn]] void restart() override { std::abort(); }

    // Runs the jobs posted so far, as the main thread would.
    std::size_t run_posted() {
        std::deque<std::function<void()>> jobs;
        {
            std::lock_guard lock(mutex_);
            // Takes the whole queue under the lock and runs it after release, so a job can post
            // again without deadlocking. If the first of two jobs posts a third, this call returns
            // 2 and the third waits for the next one.
            jobs.swap(posted_);
        }
        for (auto& job : jobs) job();
        return jobs.size();
    }
    std::vector<std::pair<std::string, Json>> events_copy() {
        std::lock_guard lock(mutex_);
        return events;
    }

    // Not owned: the test keeps each window alive for as long as it can be looked up.
    std::map<std::string, desktop::Window*> windows;
    std::vector<std::pair<std::string, Json>> events;
    std::vector<int> exit_codes;
    bool loop_gone = false;

private:
    std::filesystem::path data_dir_;
    std::mutex mutex_;
    std::deque<std::function<void()>> posted_;
    std::unique_ptr<desktop::Runtime> runtime_;
};

// A fresh folder under the system's temporary folder, removed afterwards.
class TempDir {
public:
    TempDir() {
        std::random_device random;
        // create_directory returns false for a folder that exists, so a taken name is drawn again
        // and the folder belongs to this object alone.
        do {
            path_ = std::filesystem::temp_directory_path() / ("tinkerly-shell-" + std::to_string(random()));
        } while (!std::filesystem::create_directory(path_));
    }
    // The error_code form reports a failed removal without throwing filesystem_error, which would
    // end the process from a destructor.
    ~TempDir() {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline std::filesystem::path source_dir() {
    const char* dir = std::getenv("TINKERLY_SOURCE_DIR");
    return dir ? std::filesystem::path(dir) : std::filesystem::path(".");
}

// The build folder, where the stand-in Windows tools sit in windows/System32.
inline std::filesystem::path binary_dir() {
    const char* dir = std::getenv("TINKERLY_BINARY_DIR");
    return dir ? std::filesystem::path(dir) : std::filesystem::path(".");
}

// SystemRoot pointing at the build's stand-in tools, and a registry file seeded with `lines`
// (key, name, type, data).
struct StandInWindows {
    // Must stay above the two paths: members are initialised in declaration order, and both are
    // built from it.
    TempDir dir;
    std::filesystem::path registry = dir.path() / "registry.txt";
    std::filesystem::path tool_log = dir.path() / "tools.log";

    explicit StandInWindows(const std::vector<std::vector<std::string>>& lines = {},
                            std::optional<std::filesystem::path> root = std::nullopt) {
        // Copied into a string at once, because changing the environment can invalidate the
        // pointer getenv returned.
        if (const char* old = std::getenv("SystemRoot")) old_root_ = old;
        testing::set_environment("SystemRoot", (root ? *root : binary_dir() / "windows").string());
        testing::set_environment("TINKERLY_REGISTRY_FILE", registry.string());
        testing::set_environment("TINKERLY_TOOL_LOG", tool_log.string());
        // Binary mode keeps the line ends as bare LF on Windows too. With no lines the file is
        // still created, empty.
        std::ofstream out(registry, std::ios::binary);
        for (const auto& line : lines) {
            for (std::size_t i = 0; i < line.size(); ++i) out << (i ? "\t" : "") << line[i];
            out << "\n";
        }
    }
    // Puts back the earlier SystemRoot, or clears it if there was none. The folder goes
    // afterwards, with the members.
    ~StandInWindows() {
        if (old_root_) {
            testing::set_environment("SystemRoot", *old_root_);
        } else {
            testing::clear_environment("SystemRoot");
        }
        testing::clear_environment("TINKERLY_REGISTRY_FILE");
        testing::clear_environment("TINKERLY_TOOL_LOG");
    }
    // The tool log once it has `count` lines (the tools are not waited for), or what it has after 10 s.
    std::vector<std::string> logged(std::size_t count) const {
        std::vector<std::string> lines;
        // Polls every 10 ms and reads the file from its start each time, hence the clear, without
        // which lines would count twice. A log that does not exist yet reads as no lines.
        for (int i = 0; i < 1000; ++i) {
            lines.clear();
            std::ifstream in(tool_log);
            for (std::string line; std::getline(in, line);) lines.push_back(line);
            if (lines.size() >= count) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return lines;
    }

private:
    std::optional<std::string> old_root_;  // Windows has one of its own
};

// Binary mode keeps every byte, so whole files can be compared. A file that cannot be opened reads
// as empty text.
inline std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces what was there. The temporary stream closes at the end of the statement, so the text is
// written out before the function returns.
inline void write_file(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

}  // namespace tinkerly::test
