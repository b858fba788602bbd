#pragma once
// The automation platform on Windows: UI Automation through COM (CoCreateInstance of CUIAutomation on the
// calling thread, which joins the multi-threaded apartment) and the Win32 window, process, input and shell
// calls. Windows only.

#include <memory>

#include "platform/automation/seam.hpp"

namespace tinkerly::plat {

std::shared_ptr<Platform> windows_automation_platform();

// The Win32 half on its own.
std::unique_ptr<Os> windows_os();

}  // namespace tinkerly::plat
