/*
 * Loads the PDFium shared library carried in the program's data and wraps the calls the import
 * needs. On the first force_pdfium_ready, the library is written into a per-user cache folder if
 * the file there is missing or differs. The file's type, owner, permissions and every byte are
 * checked, and it is loaded through that same open descriptor. Each function is then bound by name
 * into a global table and the library is initialised. Every call into PDFium goes through that
 * table under one mutex, and Document, Page and Bitmap own their PDFium handles and give them back
 * on destruction.
 */
#include "ocr/pdfium.hpp"

#include <dirent.h>
#include <dlfcn.h>
#include <signal.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "platform/fs/fs.hpp"

#ifndef KIVO_PDFIUM_BUILD_LABEL
#error "KIVO_PDFIUM_BUILD_LABEL must name the carried PDFium build"
#endif

namespace kivo::ocr {

// Holds what init_pdfium_once returned, error included, for force_pdfium_ready to hand out.
OnceCell<std::expected<void, std::string>> PDFIUM_READY;

std::string_view pdfium_build_label() { return KIVO_PDFIUM_BUILD_LABEL; }

namespace {

// Our own declarations of the parts of PDFium's public API that the import uses. The
// handles are opaque pointers; FPDF_DWORD is unsigned long and FPDF_BOOL is int.
struct LibraryConfig {
    // Laid out field for field like PDFium's library configuration record, which PDFium reads
    // according to its version number; load_pdfium zeroes it and sets version 2.
    int version;
    const char** user_font_paths;
    void* isolate;
    unsigned int v8_embedder_slot;
    void* platform;
    int renderer_type;
};

// The form-fill callback record. Version 2 with no callbacks at all: every slot after
// the version number stays null. The record is kept larger than any PDFium version's
// so the library never reads past it.
struct FormFillInfo {
    int version = 2;
    void* slots[64] = {};
};

// One function pointer per PDFium call, filled by bind in load_pdfium; it is copied into bound
// only once every slot is set.
struct Bindings {
    void (*init_library_with_config)(const LibraryConfig*);
    unsigned long (*get_last_error)();
    void* (*load_mem_document64)(const void*, std::size_t, const char*);
    void (*close_document)(void*);
    int (*get_form_type)(void*);
    void* (*init_form_fill_environment)(void*, FormFillInfo*);
    void (*exit_form_fill_environment)(void*);
    int (*get_page_count)(void*);
    void* (*load_page)(void*, int);
    void (*close_page)(void*);
    float (*get_page_width_f)(void*);
    float (*get_page_height_f)(void*);
    int (*get_page_rotation)(void*);
    void* (*bitmap_create_ex)(int, int, int, void*, int);
    void (*bitmap_fill_rect)(void*, int, int, int, int, unsigned long);
    void (*render_page_bitmap)(void*, void*, int, int, int, int, int, int);
    void (*ffl_draw)(void*, void*, void*, int, int, int, int, int, int);
    void* (*bitmap_get_buffer)(void*);
    int (*bitmap_get_width)(void*);
    int (*bitmap_get_height)(void*);
    int (*bitmap_get_stride)(void*);
    void (*bitmap_destroy)(void*);
};

// Empty until load_pdfium succeeds. Every member below calls through it without checking, so
// force_pdfium_ready must have succeeded first.
Bindings bound{};
// Serialises every call this file makes into PDFium, initialisation included.
std::mutex pdfium_lock;

// Calls fn under pdfium_lock and returns its result; the arguments are taken by value, as the
// handles and numbers passed here are.
template <class Fn, class... Args>
auto locked(Fn fn, Args... args) {
    std::lock_guard lock(pdfium_lock);
    return fn(args...);
}

// Text for the codes FPDF_GetLastError reports; a code outside 0 to 6 is shown by its number, for
// example "error 9".
std::string last_error_text(unsigned long code) {
    switch (code) {
    case 0: return "no error was reported";
    case 1: return "unknown error";
    case 2: return "file not found or could not be opened";
    case 3: return "file not in PDF format or corrupted";
    case 4: return "password required or incorrect password";
    case 5: return "unsupported security scheme";
    case 6: return "page not found or content error";
    default: return fmt::format("error {}", code);
    }
}

std::string system_error_text(int error) { return std::error_code(error, std::generic_category()).message(); }

// Creates the folder, writes the carried bytes into a new staging file and makes it executable. It
// then flushes the file, renames it over the target and flushes the folder. Any failure before the
// rename removes the staging file.
std::expected<void, std::string> write_library(const std::filesystem::path& file) {
    const auto folder = file.parent_path();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return std::unexpected(fmt::format("cannot create folder {}: {}", folder.string(), ec.message()));

    // Written under a temporary name and renamed into place, so an interrupted run never
    // leaves a half-written library at the path, and whatever stood there goes at once.
    static std::atomic<unsigned> serial = 0;
    // The process id and a per-process counter make the name unique, for example
    // .libpdfium.so.4711.0.partial, and O_EXCL refuses a name that already exists.
    // remove_stale_staging_files recognises this pattern.
    const auto staging = folder / fmt::format(".{}.{}.{}.partial", file.filename().string(), getpid(), serial++);
    const int fd = ::open(staging.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return std::unexpected(fmt::format("cannot write {}: {}", file.string(), system_error_text(errno)));
    // Closes and removes the staging file, then returns the error; it serves every failure while
    // the file is open.
    auto fail = [&](std::string message) {
        ::close(fd);
        ::unlink(staging.c_str());
        return std::unexpected(std::move(message));
    };

    const auto bytes = embedded::libpdfium();
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (const int err = fs::write_all(fd, text); err != 0)
        return fail(fmt::format("cannot write {}: {}", file.string(), system_error_text(err)));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return fail(fmt::format("cannot read the permissions of {}: {}", file.string(), system_error_text(errno)));
    }
    // Keeps the mode left by the umask and adds 0755, so a 0644 file becomes 0755.
    if (::fchmod(fd, (st.st_mode & 07777) | 0755) != 0) {
        return fail(fmt::format("cannot change the permissions of {}: {}", file.string(), system_error_text(errno)));
    }
    // On disk before it gets its name: a power cut must not leave a short file at the path.
    if (::fsync(fd) != 0) return fail(fmt::format("cannot write {}: {}", file.string(), system_error_text(errno)));
    // A failing close can still mean lost data, so it counts as a write failure.
    if (::close(fd) != 0) {
        ::unlink(staging.c_str());
        return std::unexpected(fmt::format("cannot write {}: {}", file.string(), system_error_text(errno)));
    }
    if (::rename(staging.c_str(), file.c_str()) != 0) {
        const int error = errno;
        ::unlink(staging.c_str());
        return std::unexpected(fmt::format("cannot write {}: {}", file.string(), system_error_text(error)));
    }
    // And the new name itself, which lives in the folder.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // By this point the library already stands under its name; only the error is reported.
    if (dir < 0 || ::fsync(dir) != 0) {
        const int error = errno;
        if (dir >= 0) ::close(dir);
        return std::unexpected(fmt::format("cannot write {}: {}", file.string(), system_error_text(error)));
    }
    ::close(dir);
    return {};
}

// Staging files of runs that were killed while they wrote the library: ".NAME.PID.N.partial"
// whose process is gone. A live process's file is its own business.
void remove_stale_staging_files(const std::filesystem::path& file) {
    // A folder that cannot be opened leaves nothing to clean up.
    DIR* dir = ::opendir(file.parent_path().c_str());
    if (!dir) return;
    const std::string prefix = "." + file.filename().string() + ".";
    constexpr std::string_view suffix = ".partial";
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(prefix) || !name.ends_with(suffix)) continue;
        // The part between the prefix and the suffix, "PID.N". The number must be positive and
        // followed by a dot.
        const std::string_view middle = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
        long pid = 0;
        const auto [end, error] = std::from_chars(middle.data(), middle.data() + middle.size(), pid);
        if (error != std::errc() || end == middle.data() || *end != '.' || pid <= 0) continue;
        // A name carrying this process's own id is removed too. For any other id only ESRCH from
        // kill(pid, 0) proves the process gone, so EPERM, a live process of another user, keeps
        // its file.
        const bool gone = pid == ::getpid() || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH);
        if (gone) ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

// Whether the open file holds exactly the carried library, byte for byte.
bool holds_carried_library(int fd) {
    // The size is compared first. The file is then read in 1 MiB pieces with pread at explicit
    // offsets; EINTR retries, and a read of 0 bytes before the end means the file is shorter, so
    // false.
    const auto carried = embedded::libpdfium();
    struct stat st {};
    if (::fstat(fd, &st) != 0 || static_cast<std::uint64_t>(st.st_size) != carried.size()) return false;
    std::vector<char> chunk(1 << 20);
    std::size_t done = 0;
    while (done < carried.size()) {
        const ssize_t n = ::pread(fd, chunk.data(), std::min(chunk.size(), carried.size() - done), off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        if (std::memcmp(chunk.data(), carried.data() + done, std::size_t(n)) != 0) return false;
        done += std::size_t(n);
    }
    return true;
}

// Opens the library file for loading when it holds exactly the carried library: a file
// changed on disk, cut short or grown would crash the program in the loader or in PDFium.
// A file that another user could have put there or can still change (a cache in the
// shared temporary folder) is refused as well: loading it would run their code. The checks
// and the load go through the same open file, which is opened without waiting (a pipe at
// the path) and without following a link.
std::expected<int, std::string> open_library(const std::filesystem::path& file) {
    // A FIFO opened this way does not block and then fails the S_ISREG test below; a symbolic link
    // at the path makes the open itself fail.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return std::unexpected(fmt::format("cannot load {}: {}", file.string(), system_error_text(errno)));
    auto refuse = [&](std::string message) {
        ::close(fd);
        return std::unexpected(std::move(message));
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return refuse(fmt::format("cannot load {}: {}", file.string(), system_error_text(errno)));
    // The file must be owned by the effective user or by root, and not writable by others.
    const bool ours = st.st_uid == ::geteuid() || st.st_uid == 0;
    if (!S_ISREG(st.st_mode) || !ours || (st.st_mode & S_IWOTH) != 0) {
        return refuse(
            fmt::format("refusing to load {}: it is not a regular file of the current user that only they can change",
                        file.string()));
    }
    // Only a byte-for-byte match is handed back, and the caller owns the returned descriptor and
    // must close it.
    if (!holds_carried_library(fd))
        return refuse(fmt::format("cannot load {}: it differs from the carried library", file.string()));
    return fd;
}

// Looks name up and stores it in slot, cast to the slot's pointer type; on failure it writes a
// message naming the symbol and the file into failure. The first dlerror call clears any older
// error, so the one read after a null result belongs to this lookup.
template <class Fn>
bool bind(void* library, const char* name, Fn& slot, std::string& failure, const std::filesystem::path& file) {
    ::dlerror();
    void* symbol = ::dlsym(library, name);
    if (!symbol) {
        const char* reason = ::dlerror();
        failure =
            fmt::format("cannot bind {} in {}: {}", name, file.string(), reason ? reason : "the symbol is missing");
        return false;
    }
    slot = reinterpret_cast<Fn>(symbol);
    return true;
}

std::expected<void, std::string> load_pdfium() {
    // For example <cache>/kivo/pdfium-LABEL/libpdfium.so, for a build labelled LABEL.
    const auto file = pdfium_library_path();
    remove_stale_staging_files(file);
    // Whatever is at the path and is not the carried library (nothing, a damaged copy, a
    // pipe) is written afresh, once; what is found after that must be the library.
    auto fd = open_library(file);
    if (!fd) {
        if (auto written = write_library(file); !written) return written;
        fd = open_library(file);
        // The file was just written, so a second refusal is returned as the error rather than
        // retried.
        if (!fd) return std::unexpected(fd.error());
    }
    // Loading through /proc/self/fd/N makes the loader map the very file that was checked, even if
    // the path is replaced meanwhile. The descriptor is no longer needed once dlopen returns.
    const auto through_fd = fmt::format("/proc/self/fd/{}", *fd);
    void* library = ::dlopen(through_fd.c_str(), RTLD_LAZY | RTLD_LOCAL);
    ::close(*fd);
    if (!library) {
        const char* reason = ::dlerror();
        return std::unexpected(fmt::format("cannot load {}: {}", file.string(), reason ? reason : "unknown reason"));
    }

    Bindings b{};
    std::string failure;
    // The && chain stops at the first missing symbol, so failure holds that symbol's message.
    const bool all = bind(library, "FPDF_InitLibraryWithConfig", b.init_library_with_config, failure, file) &&
                     bind(library, "FPDF_GetLastError", b.get_last_error, failure, file) &&
                     bind(library, "FPDF_LoadMemDocument64", b.load_mem_document64, failure, file) &&
                     bind(library, "FPDF_CloseDocument", b.close_document, failure, file) &&
                     bind(library, "FPDF_GetFormType", b.get_form_type, failure, file) &&
                     bind(library, "FPDFDOC_InitFormFillEnvironment", b.init_form_fill_environment, failure, file) &&
                     bind(library, "FPDFDOC_ExitFormFillEnvironment", b.exit_form_fill_environment, failure, file) &&
                     bind(library, "FPDF_GetPageCount", b.get_page_count, failure, file) &&
                     bind(library, "FPDF_LoadPage", b.load_page, failure, file) &&
                     bind(library, "FPDF_ClosePage", b.close_page, failure, file) &&
                     bind(library, "FPDF_GetPageWidthF", b.get_page_width_f, failure, file) &&
                     bind(library, "FPDF_GetPageHeightF", b.get_page_height_f, failure, file) &&
                     bind(library, "FPDFPage_GetRotation", b.get_page_rotation, failure, file) &&
                     bind(library, "FPDFBitmap_CreateEx", b.bitmap_create_ex, failure, file) &&
                     bind(library, "FPDFBitmap_FillRect", b.bitmap_fill_rect, failure, file) &&
                     bind(library, "FPDF_RenderPageBitmap", b.render_page_bitmap, failure, file) &&
                     bind(library, "FPDF_FFLDraw", b.ffl_draw, failure, file) &&
                     bind(library, "FPDFBitmap_GetBuffer", b.bitmap_get_buffer, failure, file) &&
                     bind(library, "FPDFBitmap_GetWidth", b.bitmap_get_width, failure, file) &&
                     bind(library, "FPDFBitmap_GetHeight", b.bitmap_get_height, failure, file) &&
                     bind(library, "FPDFBitmap_GetStride", b.bitmap_get_stride, failure, file) &&
                     bind(library, "FPDFBitmap_Destroy", b.bitmap_destroy, failure, file);
    // A partly bound library is unloaded, and bound stays empty.
    if (!all) {
        ::dlclose(library);
        return std::unexpected(failure);
    }

    // Every field but the version stays zero: no font paths, no isolate, no platform.
    LibraryConfig config{};
    config.version = 2;
    locked(b.init_library_with_config, &config);
    // The library stays loaded and bound for the rest of the run.
    bound = b;
    return {};
}

}  // namespace

// KIVO_PDFIUM_DIR when it is set. Otherwise, with a known home folder, XDG_CACHE_HOME/kivo if that
// path is absolute, or else HOME/.cache/kivo. With no home folder, the temporary folder's kivo.
// The home folder comes from HOME, or from the password database when HOME is unset or empty.
std::filesystem::path pdfium_cache_folder() {
    if (const char* override_folder = std::getenv("KIVO_PDFIUM_DIR")) {
        return override_folder;
    }
    std::string home;
    if (const char* env_home = std::getenv("HOME"); env_home && *env_home) {
        home = env_home;
    } else {
        // 16 KiB for the strings of the password entry; on any failure home stays empty.
        std::vector<char> buffer(16384);
        passwd entry{};
        passwd* found = nullptr;
        if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
            *found->pw_dir) {
            home = found->pw_dir;
        }
    }
    std::filesystem::path base;
    if (!home.empty()) {
        const char* xdg = std::getenv("XDG_CACHE_HOME");
        base = (xdg && xdg[0] == '/') ? std::filesystem::path(xdg) : std::filesystem::path(home) / ".cache/";
    } else {
        std::error_code ec;
        // With no home folder: the system temporary folder, or /tmp when even that lookup fails.
        base = std::filesystem::temp_directory_path(ec);
        if (ec) base = "/tmp";
    }
    return base / "kivo";
}

std::filesystem::path pdfium_library_path() {
    return pdfium_cache_folder() / fmt::format("pdfium-{}", pdfium_build_label()) / "libpdfium.so";
}

// Runs the load and prefixes its message, giving for example "Failed to initialize PDFium: cannot
// bind FPDF_LoadPage in …".
std::expected<void, std::string> init_pdfium_once() {
    auto loaded = load_pdfium();
    if (!loaded) return std::unexpected(fmt::format("Failed to initialize PDFium: {}", loaded.error()));
    return {};
}

// Through PDFIUM_READY, the first call runs init_pdfium_once, and later calls return its stored
// result.
const std::expected<void, std::string>& force_pdfium_ready() { return PDFIUM_READY.get_or_init(init_pdfium_once); }

namespace pdfium {

// Kept on the heap behind a unique_ptr, so moving a Document leaves these addresses, which PDFium
// holds on to, unchanged.
struct Document::State {
    std::vector<std::byte> bytes;  // PDFium reads the document from here while it is open
    FormFillInfo form_info;        // PDFium keeps a pointer to it with the form environment
    void* document = nullptr;
    void* form = nullptr;
};

std::expected<Document, std::string> Document::open(std::span<const std::byte> bytes) {
    auto state = std::make_unique<State>();
    state->bytes.assign(bytes.begin(), bytes.end());
    std::lock_guard lock(pdfium_lock);
    // PDFium reads the copy in state->bytes, so the caller's span may go away after open; no
    // password is passed.
    state->document = bound.load_mem_document64(state->bytes.data(), state->bytes.size(), nullptr);
    if (!state->document) {
        return std::unexpected(last_error_text(bound.get_last_error()));
    }
    // A form environment is made only for a document with forms, and draw_form_fields does nothing
    // without one.
    if (bound.get_form_type(state->document) != FORMTYPE_NONE) {
        state->form = bound.init_form_fill_environment(state->document, &state->form_info);
    }
    // On the failure path above, state is destroyed without a close, since no document was opened.
    return Document(std::move(state));
}

Document::Document(std::unique_ptr<State> state) : state_(std::move(state)) {}
Document::Document(Document&&) noexcept = default;
// This document's handles are closed first so they are not lost; assigning a Document to itself
// changes nothing.
Document& Document::operator=(Document&& other) noexcept {
    if (this != &other) {
        close();
        state_ = std::move(other.state_);
    }
    return *this;
}
Document::~Document() { close(); }

// The form environment is ended before its document is closed, both under the lock. A moved-from
// or already closed Document has no state, and nothing happens.
void Document::close() {
    if (!state_) return;
    {
        std::lock_guard lock(pdfium_lock);
        if (state_->form) bound.exit_form_fill_environment(state_->form);
        bound.close_document(state_->document);
    }
    state_.reset();
}

// Like the other members, it needs an open Document, since state_ is dereferenced without a check.
int Document::page_count() const { return locked(bound.get_page_count, state_->document); }

bool Document::has_form() const { return state_->form != nullptr; }

std::expected<Page, std::string> Document::load_page(int index) const {
    std::lock_guard lock(pdfium_lock);
    void* page = bound.load_page(state_->document, index);
    // PDFium leaves its last-error value alone here, so it would only repeat an older one.
    if (!page) return std::unexpected(std::string("the page could not be loaded"));
    return Page(page);
}

void Document::draw_form_fields(const Bitmap& bitmap, const Page& page, int width, int height, int flags,
                                int turn) const {
    if (!state_->form) return;
    // Drawn from the bitmap's top-left corner over width × height pixels; turn & 3 keeps the
    // rotation within 0 to 3 quarter turns, so 5 becomes 1.
    locked(bound.ffl_draw, state_->form, bitmap.handle(), page.handle(), 0, 0, width, height, turn & 3, flags);
}

// A moved-from Page holds null, and its destructor closes nothing.
Page::Page(Page&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
Page& Page::operator=(Page&& other) noexcept {
    // The swap hands this page's old handle to other, which closes it when destroyed.
    std::swap(handle_, other.handle_);
    return *this;
}
Page::~Page() {
    if (handle_) locked(bound.close_page, handle_);
}

float Page::width() const { return locked(bound.get_page_width_f, handle_); }

float Page::height() const { return locked(bound.get_page_height_f, handle_); }

// Masked to 0 to 3 quarter turns, like the turn passed to render.
int Page::rotation() const { return locked(bound.get_page_rotation, handle_) & 3; }

void Page::render(const Bitmap& bitmap, int width, int height, int flags, int turn) const {
    // Rendered from the bitmap's top-left corner over width × height pixels, with turn masked to 0
    // to 3.
    locked(bound.render_page_bitmap, bitmap.handle(), handle_, 0, 0, width, height, turn & 3, flags);
}

std::expected<Bitmap, std::string> Bitmap::create(int width, int height, int format) {
    // A null buffer with stride 0 lets PDFium allocate the pixels itself; bitmap_destroy frees
    // them.
    void* bitmap = locked(bound.bitmap_create_ex, width, height, format, static_cast<void*>(nullptr), 0);
    if (!bitmap) {
        return std::unexpected(fmt::format("PDFium could not make a {}x{} bitmap", width, height));
    }
    return Bitmap(bitmap);
}

// A moved-from Bitmap holds null, and its destructor destroys nothing.
Bitmap::Bitmap(Bitmap&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
Bitmap& Bitmap::operator=(Bitmap&& other) noexcept {
    std::swap(handle_, other.handle_);
    return *this;
}
Bitmap::~Bitmap() {
    if (handle_) locked(bound.bitmap_destroy, handle_);
}

// The colour is a 32-bit ARGB value widened to unsigned long, for example 0xFFFFFFFF for opaque
// white.
void Bitmap::fill(int left, int top, int width, int height, std::uint32_t argb) const {
    locked(bound.bitmap_fill_rect, handle_, left, top, width, height, static_cast<unsigned long>(argb));
}

// Checks under the lock that the bitmap is exactly width × height, with positive sides and rows of
// at least 4 bytes a pixel (a stride of 4000 or more for width 1000). The rows point into the
// bitmap's own buffer and are valid only while the bitmap lives.
std::expected<Bitmap::Rows, std::string> Bitmap::rows(int width, int height) const {
    std::lock_guard lock(pdfium_lock);
    const auto* buffer = static_cast<const std::uint8_t*>(bound.bitmap_get_buffer(handle_));
    const int have_width = bound.bitmap_get_width(handle_);
    const int have_height = bound.bitmap_get_height(handle_);
    const int stride = bound.bitmap_get_stride(handle_);
    if (!buffer || have_width != width || have_height != height || width <= 0 || height <= 0 || stride < width * 4) {
        return std::unexpected(fmt::format("the bitmap buffer holds {}x{} pixels (stride {}), not {}x{}",
                                           buffer ? have_width : 0, buffer ? have_height : 0, stride, width, height));
    }
    return Rows{buffer, static_cast<std::size_t>(stride)};
}

}  // namespace pdfium
}  // namespace kivo::ocr
