/*
 * Starts the program with the shipped launch options; run_app never returns.
 */
#include "shell/lib.hpp"

int main() { kivo::run_app(); }
