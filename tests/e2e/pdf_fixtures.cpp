// Writes the PDF documents of the end-to-end import scenarios into a folder: a scanned play
// (every page an image, no text layer) and a file that is no PDF at all.
//
// usage: kivo_e2e_pdf_fixtures FOLDER

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "import_fixtures.hpp"

namespace {

const std::vector<kivo::fixtures::PageLines> STORM = {
    {"THE STORM", "ACT I", "SCENE 1", "MASTER: Boatswain, speak to the mariners."},
    {"SCENE 2", "MIRANDA: If by your art you have put the wild waters in this roar, allay them."},
    {"ACT II", "SCENE 1", "GONZALO: Beseech you, sir, be merry."},
};

bool write(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (out) return true;
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    const bool ok = write(folder / "Storm.scan.pdf", kivo::fixtures::scanned_pdf(STORM)) &&
                    write(folder / "Broken.pdf", "%PDF-1.7\nthis file was cut off before its first object\n");
    return ok ? 0 : 1;
}
