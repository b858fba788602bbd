#pragma once
// A private address for one test's stand-in service, and a connector that finds it as the application would.
#include <filesystem>
#include <memory>

#include "platform/pipe/pipe.hpp"

namespace tinkerly::testing {

class ServiceAddress {
public:
    ServiceAddress();  // a folder of its own as XDG_RUNTIME_DIR on Linux, a pipe name of its own on Windows
    ~ServiceAddress();
    ServiceAddress(const ServiceAddress&) = delete;
    ServiceAddress& operator=(const ServiceAddress&) = delete;

    const std::filesystem::path& path() const { return path_; }  // where the service listens
    std::shared_ptr<platform::pipe::Connector> connector() const;

private:
    std::filesystem::path folder_;
    std::filesystem::path path_;
};

}  // namespace tinkerly::testing
