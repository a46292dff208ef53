// kivo as shipped, except that it reports its main page's first load and first frame showing
// the start dialog, and ends there.
#include "shell/lib.hpp"
#include "startup_paint.hpp"

int main() {
    kivo::bench::report_first_frame(R"([data-screen-slot="startup-dialog"])");
    kivo::run_app();
}
