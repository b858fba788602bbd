/*
 * Switches stdout to binary mode so line feeds stay single bytes.
 */
#include "app/core/standard_output.hpp"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace tinkerly::core {

void use_binary_standard_output() { _setmode(_fileno(stdout), _O_BINARY); }

}  // namespace tinkerly::core
