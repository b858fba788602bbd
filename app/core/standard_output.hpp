#pragma once
// Standard output as a byte stream: what the probe writes is exactly what the reader gets.

namespace tinkerly::core {

// Call before the first write. Windows' C runtime would turn each line feed into CR LF; elsewhere a no-op.
void use_binary_standard_output();

}  // namespace tinkerly::core
