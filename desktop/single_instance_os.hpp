#pragma once
// The system half of the single instance, defined in single_instance_linux.cpp and single_instance_win.cpp.
// These only call the system and convert types; the order of the steps is single_instance.cpp's.
#include <expected>
#include <memory>
#include <string>

#include "desktop/single_instance.hpp"

namespace tinkerly::desktop::single_instance_os {

using NativePtr = std::unique_ptr<Native, NativeDeleter>;

// The per-user lock for `identifier`; a null pointer when another copy holds it.
std::expected<NativePtr, std::string> take_lock(const std::string& identifier);

// Sends `message` to the copy that holds the lock, after checking that it runs as this user.
std::expected<void, std::string> send_to_running_copy(const std::string& identifier, const std::string& message);

// Opens the listener on which later starts reach this copy (the lock is held).
std::expected<void, std::string> listen(Native& native, const std::string& identifier);

std::optional<NativeWaitable> waitable(const Native& native);

// One pending connection's bytes, at most `limit`, up to the first line feed or the end; the connection is
// then closed and the listener ready for the next one.
std::expected<std::string, std::string> receive(Native& native, std::size_t limit);

}  // namespace tinkerly::desktop::single_instance_os
