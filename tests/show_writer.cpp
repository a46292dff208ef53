/*
 * Tests write_show_file, which turns a Show into the compact version 0 envelope and writes it to a
 * path. Before writing, the text is checked against the schema and against the reader's nesting
 * limit. Refusals and failures must leave any existing file with its old bytes and add no entry to
 * the folder. Successful writes are checked for exact bytes, kept permission bits and owner, the
 * creation mask, and symbolic links written through rather than replaced. Tests that depend on
 * ownership run the write in a child process that has given up root.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "show/show_json.hpp"
#include "show/writer.hpp"
#include "show_test_support.hpp"

namespace {

using kivo::Cue;
using kivo::Section;
using kivo::Show;
using kivo::testing_support::exists;
using kivo::testing_support::read_file;
using kivo::testing_support::ScratchFolder;
using kivo::testing_support::with_file_size_limit;
using kivo::testing_support::write_file;

// Writing this show must give exactly SMALL_SHOW_TEXT.
Show small_show() { return {"Hamlet", "A play", {Section{"s1", "Act 1", {}, {Cue{"c1", "Who's there?"}}}}}; }

const std::string SMALL_SHOW_TEXT =
    R"({"format":"kivo","version":0,"show":{"title":"Hamlet","description":"A play","sections":[{"id":"s1","title":"Act 1","sections":[],"cues":[{"id":"c1","text":"Who's there?"}]}]}})";

// Sections nested `depth` deep, the deepest holding one cue when `cue_at_bottom`.
Show nested_show(int depth, bool cue_at_bottom) {
    // Built from the bottom up: the deepest section comes first, and each pass wraps it in a new
    // parent, giving depth sections in all; depth 1 returns the bottom section alone.
    Section bottom{"s", "t", {}, {}};
    if (cue_at_bottom) bottom.cues.push_back(Cue{"c", "x"});
    for (int k = depth - 1; k >= 1; --k) bottom = Section{"s", "t", {std::move(bottom)}, {}};
    return {"T", "", {std::move(bottom)}};
}

// The folder listing shows that no staged or leftover file remains beside the target.
TEST(WriteShowFile, WritesTheCompactEnvelopeAndNothingAfterIt) {
    ScratchFolder folder;
    const auto path = folder.file("empty.kivo");
    ASSERT_TRUE(kivo::write_show_file(path, Show{"Empty", "", {}}).has_value());
    EXPECT_EQ(read_file(path),
              R"({"format":"kivo","version":0,"show":{"title":"Empty","description":"","sections":[]}})");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"empty.kivo"});
}

// The first write replaces a 5000-byte file with much shorter text, so matching SMALL_SHOW_TEXT
// exactly shows no old bytes remain past its end; the second write gives the same bytes.
TEST(WriteShowFile, WritesTheSameBytesTwiceAndReplacesALongerFile) {
    ScratchFolder folder;
    const auto path = folder.file("show.kivo");
    write_file(path, std::string(5000, 'x'));
    ASSERT_TRUE(kivo::write_show_file(path, small_show()).has_value());
    EXPECT_EQ(read_file(path), SMALL_SHOW_TEXT);
    ASSERT_TRUE(kivo::write_show_file(path, small_show()).has_value());
    EXPECT_EQ(read_file(path), SMALL_SHOW_TEXT);
}

TEST(WriteShowFile, LeavesTheGivenShowUnchanged) {
    ScratchFolder folder;
    const Show show = small_show();
    const Show before = show;
    ASSERT_TRUE(kivo::write_show_file(folder.file("a.kivo"), show).has_value());
    EXPECT_EQ(show, before);
}

struct InvalidShow {
    std::string name;
    Show show;
    std::string message;
};

class WriteShowFileRefuses : public testing::TestWithParam<InvalidShow> {};

// Schema findings come back under the same header that validate_show_file uses, and both the old
// file and the folder listing must stay as they were.
TEST_P(WriteShowFileRefuses, AndKeepsTheOldFile) {
    ScratchFolder folder;
    const auto path = folder.file("keep.kivo");
    write_file(path, "old content");
    const auto written = kivo::write_show_file(path, GetParam().show);
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error(), GetParam().message);
    EXPECT_EQ(read_file(path), "old content");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"keep.kivo"});
}

// The second case puts the empty id in the second cue of a nested section, so the path shows both
// section indexes and cue index 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteShowFileRefuses,
    testing::Values(
        InvalidShow{"EmptySectionId", Show{"T", "", {Section{"", "A", {}, {}}}},
                    "Show file is invalid:\n$.show.sections[0].id: must be at least 1 characters"},
        InvalidShow{"EmptyCueId",
                    Show{"T", "", {Section{"s", "A", {Section{"t", "B", {}, {Cue{"a", ""}, Cue{"", "x"}}}}, {}}}},
                    "Show file is invalid:\n$.show.sections[0].sections[0].cues[1].id: must be at least 1 characters"}),
    [](const testing::TestParamInfo<InvalidShow>& info) { return info.param.name; });

TEST(WriteShowFile, RefusesShowsNestedDeeperThanTheReaderAllows) {
    ScratchFolder folder;
    const auto path = folder.file("deep.kivo");
    // The envelope and the show take 77 bytes up to "sections":, the top-level array opens at
    // column 78 and each level of section adds 34 bytes; the 128th container is the 63rd
    // section's object, or the cue object inside the 62nd section.
    const std::pair<Show, std::size_t> refused[] = {{nested_show(63, false), 79 + 34 * 62},
                                                    {nested_show(62, true), 79 + 34 * 61 + 44}};
    // For each refused show, the message is the reader's under the "Failed to parse serialized
    // show file:" prefix, and no file appears at the path.
    for (const auto& [show, column] : refused) {
        const auto written = kivo::write_show_file(path, show);
        ASSERT_FALSE(written.has_value());
        EXPECT_EQ(written.error(), "Failed to parse serialized show file: recursion limit exceeded at line 1 column " +
                                       std::to_string(column));
        EXPECT_FALSE(exists(path));
    }
    // Sixty-two sections without a cue reach 126 containers, one short of the refused depth, and
    // are written.
    ASSERT_TRUE(kivo::write_show_file(path, nested_show(62, false)).has_value());
    EXPECT_TRUE(exists(path));
}

TEST(WriteShowFile, FailsInAMissingFolderWithoutMakingIt) {
    ScratchFolder folder;
    // The folder "missing" does not exist. The error carries the system message and code 2, and
    // the folder must still be absent afterwards.
    const auto path = folder.file("missing/show.kivo");
    const auto written = kivo::write_show_file(path, small_show());
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error(), "Failed to write " + path + ": No such file or directory (os error 2)");
    EXPECT_FALSE(exists(folder.file("missing")));
}

TEST(WriteShowFile, NamesAPathWithANulByte) {
    // Built with an explicit length of 13 so the string keeps the NUL; the literal alone would
    // stop there. The expected error repeats the whole path, NUL included.
    const std::string path("/tmp/a\0b.kivo", 13);
    const auto written = kivo::write_show_file(path, small_show());
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error(), "Failed to write " + path + ": file name contained an unexpected NUL byte");
}

TEST(WriteShowFile, RefusesAFolderAsTarget) {
    ScratchFolder folder;
    // The scratch folder itself is the target, which fails with the system's "Is a directory"
    // error, code 21.
    const auto written = kivo::write_show_file(folder.path(), small_show());
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error(), "Failed to write " + folder.path() + ": Is a directory (os error 21)");
}

TEST(WriteShowFile, WritesAPathWithoutExtensionAsGiven) {
    ScratchFolder folder;
    const auto path = folder.file("noext");
    ASSERT_TRUE(kivo::write_show_file(path, small_show()).has_value());
    EXPECT_EQ(folder.names(), std::vector<std::string>{"noext"});
}

// Mode 0640, set on the old file, must survive its replacement.
TEST(WriteShowFile, KeepsThePermissionBitsOfAReplacedFile) {
    ScratchFolder folder;
    const auto path = folder.file("private.kivo");
    write_file(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(kivo::write_show_file(path, small_show()).has_value());
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST(WriteShowFile, CreatesNewFilesUnderTheFileCreationMask) {
    ScratchFolder folder;
    const auto path = folder.file("new.kivo");
    // With mask 027, a new file comes out 0640, which matches 0666 with the masked bits cleared.
    // The mask is restored before any assertion, so a failed check cannot leave it changed for
    // later tests.
    const mode_t old_mask = ::umask(027);
    const auto written = kivo::write_show_file(path, small_show());
    ::umask(old_mask);
    ASSERT_TRUE(written.has_value());
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// lstat on the link shows it is still a link rather than a regular file put in its place, and the
// target holds the new bytes.
TEST(WriteShowFile, WritesThroughASymbolicLink) {
    ScratchFolder folder;
    const auto target = folder.file("real.kivo");
    const auto link = folder.file("link.kivo");
    write_file(target, "old");
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    ASSERT_TRUE(kivo::write_show_file(link, small_show()).has_value());
    struct stat info {};
    ASSERT_EQ(::lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(read_file(target), SMALL_SHOW_TEXT);
}

// The link points at a file that does not exist yet; the write creates that target and leaves the
// link in place.
TEST(WriteShowFile, WritesThroughADanglingSymbolicLinkToItsTarget) {
    ScratchFolder folder;
    const auto target = folder.file("later.kivo");
    const auto link = folder.file("link.kivo");
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    ASSERT_TRUE(kivo::write_show_file(link, small_show()).has_value());
    struct stat info {};
    ASSERT_EQ(::lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(read_file(target), SMALL_SHOW_TEXT);
}

// write_show_file's outcome ("written" or its message), run as an ordinary user: root may
// write any file, so a root test process runs it in a child that has given root up.
std::string write_as_ordinary_user(const std::string& path) {
    // Success becomes "written" and failure its message, so both sides of the pipe deal only in
    // plain strings.
    auto outcome = [&] {
        const auto written = kivo::write_show_file(path, small_show());
        return written ? std::string("written") : written.error();
    };
    // A process that is not root already lacks root's rights, so it writes in-process.
    if (::geteuid() != 0) return outcome();
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe_ends[0]);
        // The group is changed before the user, because a process that has given up root can no
        // longer change its group. Exit status 2 marks a failed drop.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        const std::string out = outcome();
        [[maybe_unused]] const auto n = ::write(pipe_ends[1], out.data(), out.size());
        ::_exit(0);
    }
    ::close(pipe_ends[1]);
    std::string message;
    char buffer[512];
    // Reads until end of file, which comes once the child exits; the parent closed its own write
    // end first so the read can end.
    for (ssize_t n; (n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) message.append(buffer, n);
    ::close(pipe_ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Only a child that exits normally with status 0 has its message returned; a failed drop or a
    // crash reads as "the child failed".
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? message : "the child failed";
}

// A file that may not be written is refused as opening it for writing would be, even though
// its folder would let a staged copy be renamed over it.
TEST(WriteShowFile, RefusesAReadOnlyFileInAWritableFolder) {
    ScratchFolder folder;
    // Everyone may write the folder, so a staged copy could be renamed over the target, yet the
    // write must still fail with code 13 and leave the file and listing alone.
    ASSERT_EQ(::chmod(folder.path().c_str(), 0777), 0);
    const auto path = folder.file("locked.kivo");
    write_file(path, "old content");
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    EXPECT_EQ(write_as_ordinary_user(path), "Failed to write " + path + ": Permission denied (os error 13)");
    EXPECT_EQ(read_file(path), "old content");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"locked.kivo"});
}

// Another user's file that the one saving may write (a show shared in a group folder) keeps
// its owner, also in a folder where only a file's owner may rename over it.
TEST(WriteShowFile, WritesAnotherUsersWritableFileInPlace) {
    // Only root can set up a file owned by another user: the root test creates it, and the child
    // without root writes it.
    if (::geteuid() != 0) GTEST_SKIP() << "needs a file owned by another user";
    ScratchFolder folder;
    // Mode 01777 sets the sticky bit, under which only a file's owner may rename over it. The
    // write must therefore go into the existing file, keeping owner uid 0 and mode 0666.
    ASSERT_EQ(::chmod(folder.path().c_str(), 01777), 0);
    const auto path = folder.file("shared.kivo");
    write_file(path, std::string(300, 'x'));
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    EXPECT_EQ(write_as_ordinary_user(path), "written");
    EXPECT_EQ(read_file(path), SMALL_SHOW_TEXT);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 0u);
    EXPECT_EQ(info.st_mode & 07777, 0666u);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"shared.kivo"});
}

TEST(WriteShowFile, AWriteThatFailsHalfWayLeavesTheOldFileWhole) {
    ScratchFolder folder;
    const auto path = folder.file("big.kivo");
    write_file(path, SMALL_SHOW_TEXT);
    Show big{"Big", "", {Section{"s", "S", {}, {}}}};
    // Each of the 2000 cues serializes to well over 100 bytes, so the text passes 200 KB, far
    // beyond the 65536-byte limit below.
    for (int i = 0; i < 2000; ++i) big.sections[0].cues.push_back(Cue{"c" + std::to_string(i), std::string(100, 'w')});

    // The write hits the limit part-way and fails with code 27. The target must still hold the
    // earlier show, and no partial file may remain in the folder.
    const auto written = with_file_size_limit(65536, [&] { return kivo::write_show_file(path, big); });

    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error(), "Failed to write " + path + ": File too large (os error 27)");
    EXPECT_EQ(read_file(path), SMALL_SHOW_TEXT);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"big.kivo"});
}

}  // namespace
