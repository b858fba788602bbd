/*
 * Makes a fresh temporary folder and publishes it through the environment, so the socket path and
 * the connector's lookup meet there.
 */
#include "tests/bridge/service_address.hpp"

#include <cstdlib>
#include <unistd.h>

namespace tinkerly::testing {

ServiceAddress::ServiceAddress() {
    // mkdtemp overwrites the X's in place, hence a writable array.
    char tmpl[] = "/tmp/bridge-test-XXXXXX";
    folder_ = ::mkdtemp(tmpl);
    ::setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
    path_ = folder_ / "tinkerly.sock";
}

ServiceAddress::~ServiceAddress() { std::filesystem::remove_all(folder_); }

// The application's own lookup, through XDG_RUNTIME_DIR.
std::shared_ptr<platform::pipe::Connector> ServiceAddress::connector() const { return platform::pipe::service_connector(); }

}  // namespace tinkerly::testing
