#include "ocr/pdfium.hpp"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <optional>

#include <fmt/format.h>

#include "import_support.hpp"

namespace kivo::ocr {
namespace {

namespace fs = std::filesystem;
using testing_support::make_temp_folder;
using testing_support::read_file;

// Sets or clears environment variables for one test and puts them back afterwards.
class EnvGuard {
public:
    void set(const char* name, std::optional<std::string> value) {
        if (!saved_.contains(name)) {
            const char* old = std::getenv(name);
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    ~EnvGuard() {
        for (const auto& [name, value] : saved_) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

struct FolderCase {
    const char* name;
    std::optional<std::string> override_folder;
    std::optional<std::string> home;
    std::optional<std::string> xdg_cache_home;
    std::string folder;
};

class CacheFolder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(CacheFolder, FollowsTheEnvironment) {
    const auto& c = GetParam();
    EnvGuard env;
    env.set("KIVO_PDFIUM_DIR", c.override_folder);
    env.set("HOME", c.home);
    env.set("XDG_CACHE_HOME", c.xdg_cache_home);
    EXPECT_EQ(pdfium_cache_folder().string(), c.folder);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, CacheFolder,
    ::testing::Values(FolderCase{"override_taken_unchanged", "/srv/cache/x/", "/home/ann", "/xdg", "/srv/cache/x/"},
                      FolderCase{"xdg_absolute", std::nullopt, "/home/ann", "/var/cache/ann", "/var/cache/ann/kivo"},
                      FolderCase{"xdg_relative_ignored", std::nullopt, "/home/ann", "cache", "/home/ann/.cache/kivo"},
                      FolderCase{"xdg_empty_ignored", std::nullopt, "/home/ann", "", "/home/ann/.cache/kivo"},
                      FolderCase{"xdg_unset", std::nullopt, "/home/ann", std::nullopt, "/home/ann/.cache/kivo"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CacheFolder, EmptyHomeFallsBackToTheUserDatabase) {
    EnvGuard env;
    env.set("KIVO_PDFIUM_DIR", std::nullopt);
    env.set("HOME", "");
    env.set("XDG_CACHE_HOME", std::nullopt);
    // Tests run as a user with a home folder in the database (root's is /root).
    const auto folder = pdfium_cache_folder();
    EXPECT_EQ(folder.filename(), "kivo");
    EXPECT_EQ(folder.parent_path().filename(), ".cache");
    EXPECT_NE(folder.string().rfind("/", 0), std::string::npos);
}

// A user with no home folder at all: no HOME and no entry in the user database. Only root
// can become such a user, in a child process of its own.
TEST(CacheFolder, NoHomeFolderMeansTheTemporaryFolderAndNoXdgCacheHome) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to become a user without a home folder";
    uid_t nobody = 61000;
    while (::getpwuid(nobody)) ++nobody;
    const auto tmp = make_temp_folder("no-home");
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe_ends[0]);
        ::unsetenv("KIVO_PDFIUM_DIR");
        ::unsetenv("HOME");
        ::setenv("XDG_CACHE_HOME", "/xdg/cache", 1);
        ::setenv("TMPDIR", tmp.c_str(), 1);
        if (::setuid(nobody) != 0) ::_exit(2);
        const auto folder = pdfium_cache_folder().string();
        const bool written = ::write(pipe_ends[1], folder.data(), folder.size()) == ssize_t(folder.size());
        ::_exit(written ? 0 : 3);
    }
    ::close(pipe_ends[1]);
    std::string folder;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) folder.append(buffer, std::size_t(n));
    ::close(pipe_ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(folder, tmp.string() + "/kivo");
    fs::remove_all(tmp);
}

TEST(BuildLabel, IsAShortHashOfTheCarriedLibrary) {
    const auto label = pdfium_build_label();
    EXPECT_EQ(label.size(), 16u);
    EXPECT_EQ(label.find_first_not_of("0123456789abcdef"), std::string_view::npos) << label;
    EXPECT_EQ(embedded::libpdfium().size(), fs::file_size(KIVO_TEST_PDFIUM_LIBRARY));
}

TEST(ForcePdfiumReady, WritesTheCarriedLibraryIntoTheOverrideFolder) {
    const auto cache = make_temp_folder("pdfium");
    EnvGuard env;
    env.set("KIVO_PDFIUM_DIR", cache.string());

    const auto& ready = force_pdfium_ready();
    ASSERT_TRUE(ready) << ready.error();

    const auto file = cache / fmt::format("pdfium-{}", pdfium_build_label()) / "libpdfium.so";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(read_file(file), read_file(KIVO_TEST_PDFIUM_LIBRARY));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0755, 0755u);
    // Nothing but the library is left in the folder: no staging file.
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
    EXPECT_EQ(&force_pdfium_ready(), &ready);
    fs::remove_all(cache);
}

// What a child process that tries to make PDFium ready reports: its exit (or the signal
// that ended it) and the message it got.
struct ChildOutcome {
    int status = 0;
    std::string message;
};

// With `user`, the child takes that user's identity first (the parent must be root).
ChildOutcome init_in_child(const fs::path& cache, std::optional<uid_t> user = std::nullopt) {
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) return {-1, "no pipe"};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe_ends[0]);
        if (user && ::setuid(*user) != 0) ::_exit(2);
        ::setenv("KIVO_PDFIUM_DIR", cache.c_str(), 1);
        const auto ready = init_pdfium_once();
        const std::string message = ready ? "ready" : ready.error();
        const bool written = ::write(pipe_ends[1], message.data(), message.size()) == ssize_t(message.size());
        ::_exit(written ? 0 : 3);
    }
    ::close(pipe_ends[1]);
    ChildOutcome outcome;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
        outcome.message.append(buffer, std::size_t(n));
    ::close(pipe_ends[0]);
    ::waitpid(child, &outcome.status, 0);
    return outcome;
}

std::string describe_status(int status) {
    if (WIFSIGNALED(status)) return fmt::format("killed by signal {}", WTERMSIG(status));
    return fmt::format("exit status {}", WEXITSTATUS(status));
}

fs::path library_file_in(const fs::path& cache) {
    return cache / fmt::format("pdfium-{}", pdfium_build_label()) / "libpdfium.so";
}

// What stands at the library path when the loader starts.
struct Damage {
    const char* name;
    std::function<void(const fs::path& file, const std::string& carried)> make;
};

void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

// Whatever stands at the cache path and is not the carried library (changed bytes of the
// same length, a cut or grown copy, a pipe, a link) is written afresh and loaded: the
// program never loads it, never crashes on it, never waits on it, and later runs find the
// library whole.
class DamagedLibrary : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedLibrary, IsWrittenAfreshAndLoads) {
    const auto cache = make_temp_folder("pdfium-damaged");
    const auto file = library_file_in(cache);
    fs::create_directories(file.parent_path());
    const std::string carried = read_file(KIVO_TEST_PDFIUM_LIBRARY);
    GetParam().make(file, carried);

    const auto outcome = init_in_child(cache);
    ASSERT_TRUE(WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 0) << describe_status(outcome.status);
    EXPECT_EQ(outcome.message, "ready");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
    EXPECT_EQ(read_file(file), carried);
    // Only the library is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
    fs::remove_all(cache);
}

std::string changed_at(std::string bytes, std::size_t at) {
    bytes[at] = static_cast<char>(bytes[at] ^ 0x5a);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedLibrary,
    ::testing::Values(
        Damage{"same_size_header_changed",
               [](const fs::path& f, const std::string& c) { testing_support::write_file(f, changed_at(c, 40)); }},
        Damage{"same_size_middle_changed",
               [](const fs::path& f, const std::string& c) { testing_support::write_file(f, changed_at(c, c.size() / 2)); }},
        Damage{"same_size_last_byte_changed",
               [](const fs::path& f, const std::string& c) { testing_support::write_file(f, changed_at(c, c.size() - 1)); }},
        Damage{"cut_to_4096_bytes",
               [](const fs::path& f, const std::string& c) { testing_support::write_file(f, c.substr(0, 4096)); }},
        Damage{"cut_by_one_byte",
               [](const fs::path& f, const std::string& c) { testing_support::write_file(f, c.substr(0, c.size() - 1)); }},
        Damage{"one_byte_longer", [](const fs::path& f, const std::string& c) { testing_support::write_file(f, c + "x"); }},
        Damage{"not_a_library",
               [](const fs::path& f, const std::string&) { testing_support::write_file(f, std::string(4096, 'x')); }},
        Damage{"empty", [](const fs::path& f, const std::string&) { testing_support::write_file(f, ""); }},
        Damage{"named_pipe", [](const fs::path& f, const std::string&) { ::mkfifo(f.c_str(), 0644); }},
        Damage{"link_to_a_copy",
               [](const fs::path& f, const std::string& c) {
                   testing_support::write_file(f.parent_path() / "../copy.so", c);
                   fs::create_symlink("../copy.so", f);
               }}),
    [](const auto& info) { return std::string(info.param.name); });

// A library that is whole is loaded as it stands: it is not written again.
TEST(PdfiumLoader, KeepsAWholeLibraryAsItStands) {
    const auto cache = make_temp_folder("pdfium-whole");
    const auto file = library_file_in(cache);
    fs::create_directories(file.parent_path());
    testing_support::write_file(file, read_file(KIVO_TEST_PDFIUM_LIBRARY));
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    const auto outcome = init_in_child(cache);
    EXPECT_EQ(outcome.message, "ready");
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    fs::remove_all(cache);
}

// A damaged library that cannot be replaced fails with the loader's message, and nothing
// of it is loaded.
TEST(PdfiumLoader, ADamagedLibraryThatCannotBeReplacedFailsWithAMessage) {
    const std::string carried = read_file(KIVO_TEST_PDFIUM_LIBRARY);
    {
        // A folder at the library's path.
        const auto cache = make_temp_folder("pdfium-folder");
        const auto file = library_file_in(cache);
        fs::create_directories(file / "inside");
        const auto outcome = init_in_child(cache);
        ASSERT_TRUE(WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 0) << describe_status(outcome.status);
        EXPECT_EQ(outcome.message,
                  fmt::format("Failed to initialize PDFium: cannot write {}: Is a directory", file.string()));
        fs::remove_all(cache);
    }
    {
        // A changed copy in a folder that may not be written.
        const auto cache = make_temp_folder("pdfium-read-only");
        const auto file = library_file_in(cache);
        fs::create_directories(file.parent_path());
        testing_support::write_file(file, changed_at(carried, carried.size() / 2));
        std::optional<uid_t> user;
        if (::geteuid() == 0) {
            // Root writes anywhere: the loader runs as a user of its own instead.
            uid_t nobody = 61000;
            while (::getpwuid(nobody)) ++nobody;
            user = nobody;
            fs::permissions(cache, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
        } else {
            fs::permissions(file.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
        }
        const auto outcome = init_in_child(cache, user);
        ASSERT_TRUE(WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 0) << describe_status(outcome.status);
        EXPECT_EQ(outcome.message,
                  fmt::format("Failed to initialize PDFium: cannot write {}: Permission denied", file.string()));
        fs::permissions(file.parent_path(), fs::perms::owner_all);
        EXPECT_EQ(read_file(file), changed_at(carried, carried.size() / 2));
        fs::remove_all(cache);
    }
}

TEST(PdfiumLoader, RemovesStagingFilesOfKilledRunsOnly) {
    const auto cache = make_temp_folder("pdfium-stale");
    const auto folder = library_file_in(cache).parent_path();
    fs::create_directories(folder);
    // No process can have a number past the kernel's largest (2^22); process 1 always runs.
    const auto stale = folder / ".libpdfium.so.4194305.0.partial";
    const auto live = folder / ".libpdfium.so.1.0.partial";
    const auto other = folder / "notes.partial";
    for (const auto& path : {stale, live, other}) testing_support::write_file(path, "half");

    const auto outcome = init_in_child(cache);
    ASSERT_TRUE(WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 0) << describe_status(outcome.status);
    EXPECT_EQ(outcome.message, "ready");
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(live));
    EXPECT_TRUE(fs::exists(other));
    EXPECT_EQ(read_file(library_file_in(cache)), read_file(KIVO_TEST_PDFIUM_LIBRARY));
    fs::remove_all(cache);
}

}  // namespace
}  // namespace kivo::ocr
