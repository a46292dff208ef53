// Saves killed part-way, and saves over the file-size limit written in place. This test
// program replaces fsync: a child process told to do so kills itself with SIGKILL at the
// moment the staged text reaches the disk, the last moment before the rename.

#include <dlfcn.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include <gtest/gtest.h>

#include "show/writer.hpp"
#include "show_test_support.hpp"

namespace {
std::atomic<bool> kill_at_fsync{false};
}

extern "C" int fsync(int fd) {
    using Fsync = int (*)(int);
    static const auto real = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
    if (kill_at_fsync) ::raise(SIGKILL);
    return real(fd);
}

namespace {

using kivo::Cue;
using kivo::Section;
using kivo::Show;
using kivo::testing_support::read_file;
using kivo::testing_support::ScratchFolder;
using kivo::testing_support::write_file;

Show big_show() {
    Show big{"Big", "", {Section{"s", "S", {}, {}}}};
    for (int i = 0; i < 2000; ++i) big.sections[0].cues.push_back(Cue{"c" + std::to_string(i), std::string(100, 'w')});
    return big;
}

// Runs `save` in a child process; answers its message ("written" on success), or how it ended.
template <class Save>
std::string in_child(Save save) {
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe_ends[0]);
        const std::string out = save();
        [[maybe_unused]] const auto n = ::write(pipe_ends[1], out.data(), out.size());
        ::_exit(0);
    }
    ::close(pipe_ends[1]);
    std::string message;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) message.append(buffer, std::size_t(n));
    ::close(pipe_ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
    return message;
}

std::string outcome_of(const std::expected<void, std::string>& written) {
    return written ? std::string("written") : written.error();
}

struct KillCase {
    const char* name;
    bool old_file;
};

class KilledSave : public ::testing::TestWithParam<KillCase> {};

TEST_P(KilledSave, LeavesNoStagingFileBesideTheShow) {
    ScratchFolder folder;
    const auto path = folder.file("show.kivo");
    if (GetParam().old_file) write_file(path, "old show");
    const auto outcome = in_child([&] {
        kill_at_fsync = true;
        return outcome_of(kivo::write_show_file(path, big_show()));
    });
    EXPECT_EQ(outcome, "killed by signal 9");
    if (GetParam().old_file) {
        EXPECT_EQ(folder.names(), std::vector<std::string>{"show.kivo"});
        EXPECT_EQ(read_file(path), "old show");
    } else {
        EXPECT_EQ(folder.names(), std::vector<std::string>{});
    }
}

INSTANTIATE_TEST_SUITE_P(Saves, KilledSave,
                         ::testing::Values(KillCase{"over_an_old_show", true}, KillCase{"of_a_new_show", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Another user's file is written in place; over the file-size limit (or on a full disk) the
// write fails before the old show is touched.
TEST(WriteInPlace, ReservesTheNewLengthBeforeTouchingTheOldShow) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs a file owned by another user";
    ScratchFolder folder;
    ASSERT_EQ(::chmod(folder.path().c_str(), 01777), 0);
    const auto path = folder.file("shared.kivo");
    const std::string old_show(3000, 'o');
    write_file(path, old_show);
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);

    const auto outcome = in_child([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit {};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 65536;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("no limit");
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) return std::string("still root");
        return outcome_of(kivo::write_show_file(path, big_show()));
    });
    EXPECT_EQ(outcome, "Failed to write " + path + ": File too large (os error 27)");
    EXPECT_EQ(read_file(path), old_show);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"shared.kivo"});
}

}  // namespace
