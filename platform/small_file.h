#pragma once
// Small files the program keeps beside its settings (the display-start guard). A
// symbolic link at the path is never followed, so the file cannot be made to point at
// something else.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Replaces the file's content with `data`: opened without following a link, created
// with mode 0600, truncated, written and synced to the disk. False, with the reason
// in `error`, when any step fails.
bool WriteSmallFile(const std::string& path, std::string_view data, std::string* error);
// Reads at most `max_bytes` from the start of the file, without following a link.
// False when the file is missing, a link or unreadable.
bool ReadSmallFile(const std::string& path, std::size_t max_bytes, std::string* out);

}  // namespace platform
