/*
 * Does the program's file work on POSIX descriptors: small files written in place or swapped in
 * through a rename, bounded and whole-file reads, a write probe for a folder, and private folder
 * creation. Failure is reported by a false return, with errno turned into text where a function
 * takes an error string; that pointer may be null. Since later calls can overwrite errno, the
 * reason is taken or saved before clean-up runs. The read and write loops go on after a short
 * transfer and retry when a signal interrupts them.
 */
#include "platform/small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

namespace platform {

bool WriteSmallFile(const std::string& path, std::string_view data, std::string* error) {
  // O_NOFOLLOW makes open fail when the last part of the path is a link. The mode 0600 counts only
  // when the file is created here; an existing file keeps the mode it has.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (error) *error = std::strerror(errno);
    return false;
  }
  std::size_t done = 0;
  bool ok = true;
  while (done < data.size()) {
    // write may take fewer bytes than offered, so `done` moves on by what was taken: if 4 of 10
    // bytes go, the next call offers 6 from offset 4.
    const ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (ok && fsync(fd) != 0) ok = false;
  // The reason is read before close, which could set errno anew.
  if (!ok && error) *error = std::strerror(errno);
  // close can still report a failed write, but its error counts only when nothing failed earlier,
  // so the first reason is kept.
  if (close(fd) != 0 && ok) {
    ok = false;
    if (error) *error = std::strerror(errno);
  }
  return ok;
}

// The order matters: fsync covers just what the kernel holds, so the stream's own buffer has to be
// handed over first.
bool FlushToDisk(std::FILE* stream) { return std::fflush(stream) == 0 && fsync(fileno(stream)) == 0; }

bool ReadSmallFile(const std::string& path, std::size_t max_bytes, std::string* out) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  // Cleared after the open succeeded, so a file that can't be opened leaves the caller's string as
  // it was.
  out->clear();
  char buffer[512];
  while (out->size() < max_bytes) {
    // Caps the last read at the limit: with max_bytes 600 the reads ask for 512 and then 88. A
    // longer file is cut there and still counts as success.
    const std::size_t want = std::min(sizeof buffer, max_bytes - out->size());
    const ssize_t n = read(fd, buffer, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return false;
    }
    if (n == 0) break;
    out->append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return true;
}

bool ReadRegularFile(const std::string& path, bool follow_link, std::vector<char>* out, std::string* error) {
  // Opened without blocking, so a FIFO with no writer cannot hold the caller; the
  // type is checked on the open descriptor, so nothing can be swapped in between.
  const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (follow_link ? 0 : O_NOFOLLOW);
  const int fd = open(path.c_str(), flags);
  if (fd < 0) {
    // With O_NOFOLLOW, open reports a link at the end of the path as ELOOP.
    if (error) *error = errno == ELOOP ? "a link" : std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (error) *error = "not a regular file";
    close(fd);
    return false;
  }
  // Non-blocking mode was wanted for the open alone; the other status flags are kept.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // A refusal above leaves `out` untouched, while a read error below leaves the bytes read so far
  // in it.
  out->clear();
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (error) *error = std::strerror(errno);
      close(fd);
      return false;
    }
    if (n == 0) break;
    out->insert(out->end(), buffer, buffer + n);
  }
  close(fd);
  return true;
}

namespace {

// Leaves fd open on failure, and errno as write set it, for the caller to report.
bool WriteAll(int fd, std::string_view data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool ReplaceFile(const std::string& path, std::string_view data, std::string* error, FileSync sync) {
  const auto fail = [error](const char* what) {
    if (error) *error = std::string(what) + ": " + std::strerror(errno);
    return false;
  };
  // A name nobody can have prepared: the exclusive create refuses an existing
  // file or link, so a clash only costs another try.
  std::random_device random;
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    char suffix[32];
    // Four characters and sixteen hex digits, 20 plus the terminator, fit the 32 bytes.
    std::snprintf(suffix, sizeof suffix, ".tmp%08x%08x", random(), random());
    temporary = path + suffix;
    fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // Another try helps only against a name clash; any other error would repeat, so it ends the
    // loop with errno intact for the message.
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return fail("cannot create a temporary file");
  if (!WriteAll(fd, data) || (sync == FileSync::kSynced && fsync(fd) != 0)) {
    // close and unlink may change errno, and `fail` builds its message from it.
    const int saved = errno;
    close(fd);
    unlink(temporary.c_str());
    errno = saved;
    return fail("cannot write the temporary file");
  }
  // Checked before the rename, so a write error that shows up only at close can't replace a good
  // target.
  if (close(fd) != 0) {
    const int saved = errno;
    unlink(temporary.c_str());
    errno = saved;
    return fail("cannot write the temporary file");
  }
  // rename replaces a link at the target by the file itself.
  if (rename(temporary.c_str(), path.c_str()) != 0) {
    const int saved = errno;
    unlink(temporary.c_str());
    errno = saved;
    return fail("cannot rename over the target");
  }
  return true;
}

bool ProbeFolderWritable(const std::string& folder, const std::string& name, std::string* error) {
  // Avoids a doubled slash; an empty folder leaves the bare name, which is looked up in the
  // current directory.
  const std::string path = folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
  const auto create = [&path] { return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600); };
  int fd = create();
  if (fd < 0 && errno == EEXIST) {
    // A plain file left by a probe that never finished is removed and the probe made
    // again; a link or anything else of that name is left alone and refused.
    struct stat st {};
    // lstat looks at the link itself, where stat would report the file behind it and let a link
    // pass as a plain file.
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && unlink(path.c_str()) == 0) {
      fd = create();
    } else {
      if (error) *error = path + " is already there and is not a plain file";
      return false;
    }
  }
  if (fd < 0) {
    if (error) *error = path + ": " + std::strerror(errno);
    return false;
  }
  close(fd);
  unlink(path.c_str());
  return true;
}

bool MakePrivateFolder(const std::string& path, std::string* error) {
  if (path.empty()) {
    if (error) *error = "no folder";
    return false;
  }
  // Each level in turn, from the root down.
  for (std::size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
    // The search starts at index 1 to step over a leading slash: "/a/b" gives "/a" and then, with
    // `at` at npos, the whole path.
    const std::string part = path.substr(0, at);
    // EEXIST is accepted whatever holds the name; the check after the loop decides whether the
    // path is a folder.
    if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      if (error) *error = part + ": " + std::strerror(errno);
      return false;
    }
    if (at == std::string::npos) break;
  }
  struct stat st {};
  // stat follows links, so a link to an existing folder is accepted.
  if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    if (error) *error = path + ": not a folder";
    return false;
  }
  return true;
}

std::size_t ReadFileAt(std::FILE* stream, std::uint64_t offset, void* buffer, std::size_t bytes) {
  const int fd = stream ? fileno(stream) : -1;
  if (fd < 0 || !buffer) return 0;
  auto* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < bytes) {
    // Each call names its own offset, moved on by `done`, so a short read continues where it
    // stopped without a shared file position.
    const ssize_t got = pread(fd, out + done, bytes - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

}  // namespace platform
