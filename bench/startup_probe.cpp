// kivo as shipped, except that it reports the main page's first load and ends there.
#include <cstdio>
#include <cstdlib>

#include "shell/lib.hpp"

int main() {
    kivo::LaunchOptions options;
    options.on_first_load = [](std::string_view label) {
        if (label != "main") return;
        std::puts("loaded");
        std::fflush(stdout);
        std::_Exit(0);
    };
    kivo::run_app(std::move(options));
}
