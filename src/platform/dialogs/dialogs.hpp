#pragma once
// The native-dialog service that commands call. Implementations show every dialog on the
// main thread, over the window that asked; the calling task blocks until the answer arrives.

#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace kivo::dialogs {

struct FileFilter {
    std::string name;                     // label shown in the dialog, e.g. "kivo show"
    std::vector<std::string> extensions;  // without the dot, e.g. {"kivo"}
};

// What a file dialog answered when it was not cancelled: a local path, or a URL that
// still has to be turned into one (`into_local_path`).
struct FileAnswer {
    enum class Kind { path, url };
    Kind kind = Kind::path;
    std::string value;  // bytes as the platform gave them; a path need not be UTF-8
};

enum class MessageKind { info, warning, error };

struct MessageRequest {
    std::string title;
    std::string message;
    MessageKind kind = MessageKind::info;
};

class DialogService {
public:
    virtual ~DialogService() = default;

    // Open-file dialog given only filters; std::nullopt when cancelled.
    virtual std::optional<FileAnswer> pick_file(const std::vector<FileFilter>& filters) = 0;
    // Save-file dialog given filters and a default file name; std::nullopt when cancelled.
    virtual std::optional<FileAnswer> save_file(const std::vector<FileFilter>& filters,
                                                const std::string& default_name) = 0;
    // Yes/No message dialog; true for Yes.
    virtual bool ask_yes_no(const MessageRequest& request) = 0;
};

// A file: URL becomes its local path; any other answer that cannot be one fails with the
// reason as text.
std::expected<std::string, std::string> into_local_path(const FileAnswer& answer);

}  // namespace kivo::dialogs
