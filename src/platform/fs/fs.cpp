#include "platform/fs/fs.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>

#include <fmt/format.h>

namespace kivo::fs {

namespace {

// A NUL byte would cut the path short where the system reads it.
constexpr std::string_view NUL_IN_NAME = "file name contained an unexpected NUL byte";

// Writes over the target where it stands: for targets that cannot be replaced by a rename
// (devices, pipes, directories), for folders where no new file may be made and for another
// user's file. The new length is reserved before anything is written, so a full disk or the
// file-size limit fails while the old content is still whole. Where the file system cannot
// reserve space, a write that fails part-way (a full disk, an input-output error) leaves the
// file incomplete.
int write_in_place(const std::string& target, std::string_view bytes) {
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    auto fail = [fd](int err) {
        ::close(fd);
        return err;
    };
    struct stat info {};
    if (::fstat(fd, &info) != 0) return fail(errno);
    const bool regular = S_ISREG(info.st_mode);
    if (regular && !bytes.empty()) {
        int reserved;
        do reserved = ::posix_fallocate(fd, 0, static_cast<off_t>(bytes.size()));
        while (reserved == EINTR);
        if (reserved != 0 && reserved != EOPNOTSUPP) return fail(reserved);
    }
    if (const int err = write_all(fd, bytes); err != 0) return fail(err);
    // Whatever of a longer old content lies past the new text goes only now.
    if (regular && ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) return fail(errno);
    if (::close(fd) != 0 && errno != EINTR) return errno;
    return 0;
}

// A file with no name in the folder, or -1 with EOPNOTSUPP where the system has none.
int open_unnamed(const std::string& folder) {
#ifdef O_TMPFILE
    return ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
#else
    errno = EOPNOTSUPP;
    return -1;
#endif
}

bool link_by_descriptor(int fd, const std::string& name) {
#ifdef AT_EMPTY_PATH
    return ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0;
#else
    errno = EOPNOTSUPP;
    return false;
#endif
}

std::string temporary_name(const std::string& folder, std::string_view name) {
    static std::atomic<unsigned> counter{0};
    thread_local std::mt19937_64 random{std::random_device{}()};
    // Cut long names so the temporary name stays within the file system's limit.
    return fmt::format("{}/.{}.{:x}{:04x}.tmp", folder, name.substr(0, 120), random() & 0xFFFFFFFFFFFF,
                       counter.fetch_add(1) & 0xFFFF);
}

// Answers 0 or the error number of the step that failed; removes its temporary file on failure.
int write_staged(const std::string& path, std::string_view bytes) {
    std::string target = path;
    struct stat link_info {};
    // Replace what a symbolic link points to, not the link itself.
    if (::lstat(path.c_str(), &link_info) == 0 && S_ISLNK(link_info.st_mode)) {
        char* real = ::realpath(path.c_str(), nullptr);
        // A link to nothing yet: creating through the link makes its target; there is no
        // old content to protect.
        if (real == nullptr) return write_in_place(path, bytes);
        target = real;
        std::free(real);
    }
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    // Refuse a file that may not be written, as opening it would, rather than rename over it.
    if (exists && S_ISREG(existing.st_mode) && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        return errno;
    const std::size_t slash = target.rfind('/');
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    // A replacement would belong to the one saving; another user's file (a show shared in a
    // group folder) is written in place so that it keeps its owner.
    const bool others = exists && existing.st_uid != ::geteuid() && ::geteuid() != 0;
    if ((exists && !S_ISREG(existing.st_mode)) || others || name.empty() || name == "." || name == "..")
        return write_in_place(target, bytes);
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);

    // Staged in an unnamed file where the system has them (Linux O_TMPFILE), so a save killed
    // before the rename leaves nothing beside the show; it gets a name just before the rename.
    std::string staged;
    bool named = false;
    int fd = open_unnamed(folder);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            staged = temporary_name(folder, name);
            fd = ::open(staged.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno != EEXIST) break;
        }
        named = fd >= 0;
    }
    if (fd < 0) {
        const int err = errno;
        if (exists && (err == EACCES || err == EPERM)) return write_in_place(target, bytes);
        return err;
    }
    auto fail = [&](int err) {
        if (fd >= 0) ::close(fd);
        if (named) ::unlink(staged.c_str());
        return err;
    };
    if (exists) {
        if (::fchmod(fd, existing.st_mode & 07777) != 0) return fail(errno);
        // Keeps owner and group as far as the one saving may set them.
        [[maybe_unused]] const int ignored = ::fchown(fd, existing.st_uid, existing.st_gid);
    }
    if (const int err = write_all(fd, bytes); err != 0) return fail(err);
    while (::fsync(fd) != 0) {
        if (errno != EINTR) return fail(errno);
    }
    if (!named) {
        const std::string through_fd = fmt::format("/proc/self/fd/{}", fd);
        for (int attempt = 0; attempt < 100 && !named; ++attempt) {
            staged = temporary_name(folder, name);
            named = ::linkat(AT_FDCWD, through_fd.c_str(), AT_FDCWD, staged.c_str(), AT_SYMLINK_FOLLOW) == 0;
            // Without /proc, only a process that may read any file can name it by descriptor.
            if (!named && errno == ENOENT) named = link_by_descriptor(fd, staged);
            if (!named && errno != EEXIST) return fail(errno);
        }
        if (!named) return fail(EEXIST);
    }
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0 && errno != EINTR) return fail(errno);
    if (::rename(staged.c_str(), target.c_str()) != 0) return fail(errno);
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return 0;
}

// Why a file of this kind is not read, or nothing for a regular file and a folder.
std::optional<std::string> not_readable(const struct stat& st) {
    if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) return std::nullopt;
    std::string_view kind = "a special file";
    if (S_ISFIFO(st.st_mode)) kind = "a named pipe";
    if (S_ISCHR(st.st_mode)) kind = "a character device";
    if (S_ISBLK(st.st_mode)) kind = "a block device";
    if (S_ISSOCK(st.st_mode)) kind = "a socket";
    return fmt::format("not a regular file ({})", kind);
}

}  // namespace

std::string os_error_text(int error_number) {
    char buffer[256];
    const char* description = ::strerror_r(error_number, buffer, sizeof buffer);
    return fmt::format("{} (os error {})", description, error_number);
}

std::expected<std::string, std::string> read_file(const std::string& path) {
    if (path.find('\0') != std::string::npos) return std::unexpected(std::string(NUL_IN_NAME));
    // A pipe would block the read for good, a device such as /dev/zero never ends: only a
    // regular file is read. A folder gives the system's own reason when it is read. Looked at
    // before the open, so no device is opened, and again on what was opened, in case the path
    // changed in between; the open does not wait for a writer to come to a pipe.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::unexpected(os_error_text(errno));
    if (auto refused = not_readable(st)) return std::unexpected(std::move(*refused));
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::unexpected(os_error_text(errno));
    auto fail = [fd](std::string reason) {
        ::close(fd);
        return std::unexpected(std::move(reason));
    };
    if (::fstat(fd, &st) != 0) return fail(os_error_text(errno));
    if (auto refused = not_readable(st)) return fail(std::move(*refused));
    std::string bytes;
    if (S_ISREG(st.st_mode) && st.st_size > 0) bytes.reserve(static_cast<std::size_t>(st.st_size));
    char chunk[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(os_error_text(errno));
        }
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

int write_all(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        // No progress on a non-empty write: the device has no room left.
        if (n == 0) return ENOSPC;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

std::expected<void, std::string> replace_file(const std::string& path, std::string_view bytes) {
    if (path.find('\0') != std::string::npos) return std::unexpected(std::string(NUL_IN_NAME));
    if (const int err = write_staged(path, bytes); err != 0) return std::unexpected(os_error_text(err));
    return {};
}

}  // namespace kivo::fs
