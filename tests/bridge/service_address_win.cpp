/*
 * Names a pipe by process id and counter, then passes that name to the connector explicitly.
 */
#include "tests/bridge/service_address.hpp"

#include <atomic>
#include <string>

#include <windows.h>

namespace tinkerly::testing {

ServiceAddress::ServiceAddress() {
    // Process 42 gets 42-0, then 42-1: distinct within and across running processes.
    static std::atomic<unsigned> serial{0};
    path_ = R"(\\.\pipe\tinkerly-test-)" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(serial++);
}

ServiceAddress::~ServiceAddress() = default;

std::shared_ptr<platform::pipe::Connector> ServiceAddress::connector() const {
    return platform::pipe::service_connector(path_.string());
}

}  // namespace tinkerly::testing
