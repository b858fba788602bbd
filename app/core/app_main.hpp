#pragma once

namespace tinkerly::core {

// The whole process: the `--a11y-status` probe, or the desktop application until it exits.
int app_main(int argc, char** argv);

}  // namespace tinkerly::core
