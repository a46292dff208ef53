#pragma once
// Helpers shared by the import and OCR tests: a temporary folder that the PDFium cache
// points into, whole files, and a sink that records progress events.

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "test_files.hpp"

namespace kivo::testing_support {

inline std::filesystem::path make_temp_folder(const std::string& tag) {
    std::string pattern = (std::filesystem::temp_directory_path() / ("kivo-" + tag + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) std::abort();
    return pattern;
}

// Every event as "name phase current/total", in the order the worker sent them.
struct EventLog {
    std::mutex mutex;
    std::vector<std::string> events;

    auto sink() {
        return [this](std::string_view name, std::string_view payload_json) {
            const auto payload = nlohmann::json::parse(payload_json);
            std::lock_guard lock(mutex);
            events.push_back(std::string(name) + " " + payload.at("phase").get<std::string>() + " " +
                             std::to_string(payload.at("current").get<unsigned>()) + "/" +
                             std::to_string(payload.at("total").get<unsigned>()));
        };
    }
};

// "ocr-import-progress PHASE 1/N" ... "N/N".
inline std::vector<std::string> phase_run(const std::string& phase, unsigned total) {
    std::vector<std::string> out;
    for (unsigned i = 1; i <= total; ++i) {
        out.push_back("ocr-import-progress " + phase + " " + std::to_string(i) + "/" + std::to_string(total));
    }
    return out;
}

inline std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

}  // namespace kivo::testing_support
