#pragma once
// Small files the program keeps beside its settings (the display-start guard). A
// symbolic link at the path is never followed, so the file cannot be made to point at
// something else. Also the whole-file read of data files, which refuses anything but a
// regular file before reading a byte.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Replaces the file's content with `data`: opened without following a link, created
// with mode 0600, truncated, written and synced to the disk. False, with the reason
// in `error`, when any step fails.
bool WriteSmallFile(const std::string& path, std::string_view data, std::string* error);
// Reads at most `max_bytes` from the start of the file, without following a link.
// False when the file is missing, a link or unreadable.
bool ReadSmallFile(const std::string& path, std::size_t max_bytes, std::string* out);
// Reads the whole file into `out`. Only a regular file is read: a FIFO, device, socket
// or folder is refused without waiting on it, and a link too when `follow_link` is
// false. False, with the reason in `error`, when the file is refused or unreadable.
bool ReadRegularFile(const std::string& path, bool follow_link, std::vector<char>* out, std::string* error);
// Reads up to `bytes` at `offset` of an open stream's file by positioned reads: the
// stream's own position and buffer are left alone, and readers on other threads never
// move each other's place. The count read: short at the end of the file or on an error.
std::size_t ReadFileAt(std::FILE* stream, std::uint64_t offset, void* buffer, std::size_t bytes);
// Writes an open stream's buffer out and syncs its file to the disk, so a rename that
// follows never publishes a file whose bytes a crash could still lose. False, with
// errno set, when either step fails.
bool FlushToDisk(std::FILE* stream);

}  // namespace platform

namespace platform {

// Replaces the file at `path` with `data` as one step: the bytes go to a new file of a
// unique name in the same folder (created exclusively, never through a link, mode
// 0600), are synced to the disk, and the new file is renamed over the target. A link
// at the target is replaced, never followed. On any failure the temporary file is
// removed, the target is left as it was, and `error` says why.
// A scratch file that is written again before every use (kNotSynced) skips the sync:
// it stays whole or absent through the rename, and a crash costs only its rewrite.
enum class FileSync { kSynced, kNotSynced };
bool ReplaceFile(const std::string& path, std::string_view data, std::string* error,
                 FileSync sync = FileSync::kSynced);
// Whether a new file can be made in `folder`: creates `name` there exclusively, never
// through a link, and removes it again. A plain file of that name (a probe that never
// finished) is replaced; a link or anything else of that name is left alone and the
// probe fails. False, with the reason in `error`, when the folder takes no new file.
bool ProbeFolderWritable(const std::string& folder, const std::string& name, std::string* error);
// Creates the folder and any missing parents, each with mode 0700. True when the
// folder exists afterwards.
bool MakePrivateFolder(const std::string& path, std::string* error);

}  // namespace platform
