/*
 * Does nothing, because Linux streams write line feeds unchanged.
 */
#include "app/core/standard_output.hpp"

namespace tinkerly::core {

void use_binary_standard_output() {}

}  // namespace tinkerly::core
