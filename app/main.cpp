/*
 * Hands the command line to app_main and returns its exit code.
 */
#include "app/core/app_main.hpp"

int main(int argc, char** argv) { return tinkerly::core::app_main(argc, argv); }
