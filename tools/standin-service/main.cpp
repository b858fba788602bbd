// tinkerly-standin-service: see README.md for the command line.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <poll.h>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include "tools/standin-service/standin.hpp"

using tinkerly::standin::Json;

namespace {

std::filesystem::path default_socket() {
    if (const char* dir = std::getenv("XDG_RUNTIME_DIR"); dir && *dir) return std::filesystem::path(dir) / "tinkerly.sock";
    std::filesystem::path dir = "/tmp/tinkerly-" + std::to_string(::getuid());
    std::filesystem::create_directories(dir);
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
    return dir / "tinkerly.sock";
}

bool load_file(tinkerly::standin::Service& service, const std::string& file) {
    std::ifstream in(file);
    if (!in) return false;
    try {
        service.load_script(Json::parse(in));
        return true;
    } catch (const Json::exception& e) {
        std::fprintf(stderr, "standin: bad script %s: %s\n", file.c_str(), e.what());
        return false;
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path socket;
    std::string script, log_file;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "standin: %s needs a value\n", arg.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--socket") socket = value();
        else if (arg == "--script") script = value();
        else if (arg == "--log") log_file = value();
        else {
            std::fprintf(stderr, "usage: tinkerly-standin-service [--socket PATH] [--script FILE] [--log FILE]\n");
            return 2;
        }
    }
    if (socket.empty()) socket = default_socket();
    std::signal(SIGPIPE, SIG_IGN);
    // Started in the background of a terminal, reading it ends the input instead of stopping the process.
    std::signal(SIGTTIN, SIG_IGN);
    // TERM and INT are blocked before any thread starts and read from a signal descriptor beside standard
    // input, so they end the process while input is still open, and the log is still written.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    const int signal_fd = ::signalfd(-1, &stop_signals, SFD_CLOEXEC);
    if (signal_fd < 0) {
        std::perror("standin: signalfd");
        return 1;
    }
    tinkerly::standin::Service service(socket);
    if (!script.empty() && !load_file(service, script)) return 1;
    if (!service.start()) return 1;
    std::fprintf(stderr, "standin: listening on %s\n", socket.c_str());

    // Control lines on standard input; answers true for "quit".
    auto control = [&](const std::string& line) {
        Json cmd;
        try {
            cmd = Json::parse(line);
        } catch (const Json::exception&) {
            return false;
        }
        auto name = cmd.value("cmd", std::string());
        if (name == "event") service.push_event(cmd.value("event", Json()));
        else if (name == "drop_subscribers") service.drop_subscribers();
        else if (name == "script") load_file(service, cmd.value("file", std::string()));
        else if (name == "dump") std::cout << service.dump().dump() << std::endl;
        return name == "quit";
    };
    // End of input keeps serving until a signal ends the process.
    std::string pending;
    bool input_open = true;
    for (bool quit = false; !quit;) {
        pollfd fds[2] = {{signal_fd, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        if (::poll(fds, input_open ? 2 : 1, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[0].revents) break;
        if (!fds[1].revents) continue;
        char buffer[4096];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got > 0) {
            pending.append(buffer, std::size_t(got));
        } else {
            input_open = false;
            if (!pending.empty()) pending += '\n';  // the last line may lack its line feed
        }
        for (std::size_t end; !quit && (end = pending.find('\n')) != std::string::npos;) {
            quit = control(pending.substr(0, end));
            pending.erase(0, end + 1);
        }
    }
    if (!log_file.empty()) std::ofstream(log_file) << service.dump().dump(2) << "\n";
    service.stop();
    return 0;
}
