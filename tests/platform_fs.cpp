// Whole files read and written, and the staged replace: what a caller gets back, and the
// bytes on disk afterwards.

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "platform/fs/fs.hpp"
#include "show_test_support.hpp"

namespace {

using kivo::testing_support::read_file;
using kivo::testing_support::ScratchFolder;
using kivo::testing_support::with_file_size_limit;
using kivo::testing_support::write_file;

// Every byte value, a NUL and bytes that are no UTF-8 among them.
std::string all_bytes() {
    std::string bytes;
    // Byte i sits at position i, giving 256 bytes with NUL first.
    for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
    return bytes;
}

struct ReadCase {
    std::string name;
    std::string entry;    // made in the scratch folder: "file", "folder", "fifo", "socket",
                          // "link-to-zero" or nothing
    std::string content;  // of the file
    std::string path;     // read, relative to the scratch folder unless it starts with "/"
    std::string outcome;  // the bytes, or "failed: " and the reason
};

class ReadFile : public testing::TestWithParam<ReadCase> {};

// Builds the named entry in a fresh scratch folder, reads the path, and compares either the bytes
// or "failed: " plus the error against one expected string.
TEST_P(ReadFile, GivesTheBytesOrTheReason) {
    const ReadCase& c = GetParam();
    ScratchFolder folder;
    if (c.entry == "file") write_file(folder.file("entry"), c.content);
    if (c.entry == "folder") {
        ASSERT_EQ(::mkdir(folder.file("entry").c_str(), 0755), 0);
    }
    if (c.entry == "link-to-zero") {
        // A link to /dev/zero checks that the entry is judged by what the link points at, not by
        // the link itself.
        ASSERT_EQ(::symlink("/dev/zero", folder.file("entry").c_str()), 0);
    }
    if (c.entry == "fifo") {
        ASSERT_EQ(::mkfifo(folder.file("entry").c_str(), 0644), 0);
    }
    int listening = -1;
    // Binding a UNIX socket to a path creates a socket entry in the folder for the read to meet.
    if (c.entry == "socket") {
        listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string where = folder.file("entry");
        // sun_path has a fixed size; a path strictly shorter leaves room for the NUL, which the
        // zero-initialised address already holds after the copy.
        ASSERT_LT(where.size(), sizeof address.sun_path);
        where.copy(address.sun_path, where.size());
        ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::listen(listening, 1);
    }
    // A path starting with "/", such as /dev/zero, is read as given.
    const auto read = kivo::fs::read_file(c.path.starts_with("/") ? c.path : folder.file(c.path));
    if (listening >= 0) ::close(listening);
    EXPECT_EQ(read ? *read : "failed: " + read.error(), c.outcome);
}

// Operating-system failures read as the system's message plus "(os error N)". The NUL case builds
// the name with an explicit length of 7, since a plain literal would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadFile,
    testing::Values(ReadCase{"MissingFile", "", "", "entry", "failed: No such file or directory (os error 2)"},
                    ReadCase{"Folder", "folder", "", "entry", "failed: Is a directory (os error 21)"},
                    ReadCase{"EmptyFile", "file", "", "entry", ""},
                    ReadCase{"EveryByteValue", "file", all_bytes(), "entry", all_bytes()},
                    ReadCase{"LargerThanOneRead", "file", std::string(200000, 'x') + "end", "entry",
                             std::string(200000, 'x') + "end"},
                    // Nothing that is not a regular file is read: a pipe would wait for a writer for good,
                    // a device such as /dev/zero never ends.
                    ReadCase{"NamedPipe", "fifo", "", "entry", "failed: not a regular file (a named pipe)"},
                    ReadCase{"Socket", "socket", "", "entry", "failed: not a regular file (a socket)"},
                    ReadCase{"EndlessDevice", "", "", "/dev/zero", "failed: not a regular file (a character device)"},
                    ReadCase{"LinkToAnEndlessDevice", "link-to-zero", "", "entry",
                             "failed: not a regular file (a character device)"},
                    ReadCase{"NulInTheName", "file", "kept", std::string("entry\0b", 7),
                             "failed: file name contained an unexpected NUL byte"}),
    [](const testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

// write_all answers 0 once every byte is written, or the error number of a failed write.
TEST(WriteAll, WritesEveryByteAndAnswersTheErrorNumberOfAFailedWrite) {
    ScratchFolder folder;
    const auto path = folder.file("out");
    // 300000 filler bytes followed by all 256 byte values, so any lost, reordered or altered byte
    // shows in the read-back.
    const std::string bytes = std::string(300000, 'y') + all_bytes();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(kivo::fs::write_all(fd, bytes), 0);
    ::close(fd);
    EXPECT_EQ(read_file(path), bytes);
    // The descriptor was closed above, so the write fails with EBADF.
    EXPECT_EQ(kivo::fs::write_all(fd, "x"), EBADF);
}

// A shorter and then an empty replacement leave exactly the new bytes, so no tail of the old
// content remains; only "data" is left in the folder, so no staged file stays behind.
TEST(ReplaceFile, WritesANewFileAndReplacesAnOldOneWithExactlyTheBytes) {
    ScratchFolder folder;
    const auto path = folder.file("data");
    ASSERT_TRUE(kivo::fs::replace_file(path, all_bytes()).has_value());
    EXPECT_EQ(read_file(path), all_bytes());
    ASSERT_TRUE(kivo::fs::replace_file(path, "short").has_value());
    EXPECT_EQ(read_file(path), "short");
    ASSERT_TRUE(kivo::fs::replace_file(path, "").has_value());
    EXPECT_EQ(read_file(path), "");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"data"});
}

TEST(ReplaceFile, AWriteThatFailsHalfWayLeavesTheOldFileWhole) {
    ScratchFolder folder;
    const auto path = folder.file("data");
    write_file(path, "old content");

    // The replacement runs under a 65536-byte file-size limit, so writing 200000 bytes fails with
    // error 27 partway through.
    const auto replaced =
        with_file_size_limit(65536, [&] { return kivo::fs::replace_file(path, std::string(200000, 'z')); });

    ASSERT_FALSE(replaced.has_value());
    EXPECT_EQ(replaced.error(), "File too large (os error 27)");
    EXPECT_EQ(read_file(path), "old content");
    // The old file keeps its content and no staged file is left in the folder.
    EXPECT_EQ(folder.names(), std::vector<std::string>{"data"});
}

TEST(ReplaceFile, RefusesANulInTheNameAndTouchesNothing) {
    ScratchFolder folder;
    write_file(folder.file("data"), "old content");
    // The name is built with an explicit length of 6 so that the NUL and the "x" after it stay in
    // the path.
    const auto replaced = kivo::fs::replace_file(folder.file(std::string("data\0x", 6)), "new");
    ASSERT_FALSE(replaced.has_value());
    EXPECT_EQ(replaced.error(), "file name contained an unexpected NUL byte");
    EXPECT_EQ(read_file(folder.file("data")), "old content");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"data"});
}

}  // namespace
