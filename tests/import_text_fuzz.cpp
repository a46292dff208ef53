// Fuzzes the import worker on its text-layer path: any bytes give a show or a message,
// never a crash. PDFium is kept unreachable (its cache folder cannot be made), so input
// without a usable text layer ends at once with the stored PDFium message.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "shell/import.hpp"
#include "show/show_json.hpp"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ::setenv("KIVO_PDFIUM_DIR", "/dev/null/kivo-fuzz", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> phases;
    const kivo::EventSink sink = [&](std::string_view, std::string_view payload_json) {
        phases.push_back(nlohmann::json::parse(payload_json).at("phase").get<std::string>());
    };
    auto show = kivo::pdf_import_worker(std::string(reinterpret_cast<const char*>(data), size), "fuzz",
                                        kivo::TextParseConfig{}, sink);
    require(!phases.empty() && phases.front() == "detect");
    if (!show) {
        require(show.error().rfind("Failed to initialize PDFium: ", 0) == 0);
        require(phases.size() == 1);
        return 0;
    }
    require(show->title == "fuzz" && show->description == "Imported via OCR from fuzz");
    require(phases.back() == "classify");
    std::string out;
    kivo::serialize_show_file(kivo::ShowFile{"kivo", 0, std::move(*show)}, out);
    require(!out.empty());
    return 0;
}
