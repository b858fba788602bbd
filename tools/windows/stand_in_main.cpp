// The stand-in tools' program: acts by its own file name, so the build copies it under each tool's name.
#include <cstdio>

#include "platform/process/process.hpp"
#include "tools/windows/stand_in_system.hpp"
#include "tools/windows/stand_in_tool.hpp"

int main(int argc, char** argv) {
    using namespace tinkerly;
    tools::system::binary_standard_streams();
    auto self = platform::current_executable();
    const std::string name = self ? platform::to_utf8(self->filename()) : "";
    const auto result = tools::run_tool(name, tools::system::arguments(argc, argv),
                                        {tools::system::variable, tools::system::temporary_beside,
                                         tools::system::replace});
    std::fwrite(result.standard_output.data(), 1, result.standard_output.size(), stdout);
    std::fwrite(result.standard_error.data(), 1, result.standard_error.size(), stderr);
    std::fflush(stdout);
    return result.exit_code;
}
