// tinkerly-standin-service: see README.md for the command line.
#include <csignal>
#include <pthread.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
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
    // TERM and INT are taken by sigwait below (blocked before any thread starts), so the log is still written.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    tinkerly::standin::Service service(socket);
    if (!script.empty() && !load_file(service, script)) return 1;
    if (!service.start()) return 1;
    std::fprintf(stderr, "standin: listening on %s\n", socket.c_str());

    // Control lines on standard input; end of input keeps serving until a signal ends the process.
    std::string line;
    bool quit = false;
    while (std::getline(std::cin, line)) {
        Json cmd;
        try {
            cmd = Json::parse(line);
        } catch (const Json::exception&) {
            continue;
        }
        auto name = cmd.value("cmd", std::string());
        if (name == "event") service.push_event(cmd.value("event", Json()));
        else if (name == "drop_subscribers") service.drop_subscribers();
        else if (name == "script") load_file(service, cmd.value("file", std::string()));
        else if (name == "dump") std::cout << service.dump().dump() << std::endl;
        else if (name == "quit") {
            quit = true;
            break;
        }
    }
    if (!quit) {
        int received = 0;
        sigwait(&stop_signals, &received);
    }
    if (!log_file.empty()) std::ofstream(log_file) << service.dump().dump(2) << "\n";
    service.stop();
    return 0;
}
