/*
 * Runs the real game in a private X server and judges it from outside: keys go in through xdotool,
 * and the screen, the log, the exit status and the recorded sound come back. A Session starts the
 * server first, then makes games that run on it, so the server has to last as long as they do.
 * Menu walks hand a log offset from one wait to the next, which keeps a line already seen from
 * satisfying a later step. Screens are compared with reference pictures within a tolerance, and
 * numbered pictures of the steps stay in a folder for a person to look at.
 */
#include "session.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <png.h>
#include <unistd.h>

#include "support/linked_data.h"
#include "support/wait_for.h"

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

// Finds a program on PATH (ChildProcess takes a path).
std::string OnPath(const std::string& name) {
  // Only an unset PATH takes the fallback; an empty one gives no folders to search, and so an
  // empty result.
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    std::error_code ec;
    const fs::path candidate = fs::path(dir) / name;
    // The error_code form makes a PATH folder that is missing or unreadable count as "not here"
    // instead of throwing.
    if (fs::is_regular_file(candidate, ec)) return candidate.string();
  }
  return {};
}

// A file that cannot be opened reads as empty text, so code that polls a log may ask before the
// log exists.
std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each byte goes through uint8_t first, since a plain char may be signed and 0xff would then
// spread ones over the higher bytes. The caller sees to it that four bytes are there.
uint32_t BigEndian32(const std::string& bytes, size_t at) {
  return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
         uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
}

// The number of zero bits below the mask's lowest one: 0xff0000 gives 16. A zero mask gives 0, and
// testing it in the loop keeps that case from running forever.
int MaskShift(uint32_t mask) {
  int shift = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// An xwd dump of a 24- or 32-bit TrueColor screen as RGB; empty when it is anything else.
RgbImage DecodeXwd(const std::string& d) {
  // The last field read below ends at byte 80, so this one test covers all the header reads.
  if (d.size() < 100) return {};
  // The header's own words are read high byte first whatever byte_order says; that field is
  // applied to the pixels alone.
  const uint32_t header = BigEndian32(d, 0), format = BigEndian32(d, 8), width = BigEndian32(d, 16),
                 height = BigEndian32(d, 20), byte_order = BigEndian32(d, 28), bpp = BigEndian32(d, 44),
                 line = BigEndian32(d, 48), red = BigEndian32(d, 56), green = BigEndian32(d, 60),
                 blue = BigEndian32(d, 64), colours = BigEndian32(d, 76);
  // The pixels follow the header, whose stated size may vary, and a colour table of 12 bytes an
  // entry: a header of 104 bytes and 256 colours put them at 104 + 3072 = 3176.
  const size_t pixels = size_t(header) + size_t(colours) * 12;
  // A dump cut short, with fewer bytes than its rows take, is turned down here with the
  // unsupported layouts.
  if (format != 2 || bpp != 32 || width == 0 || width > 8192 || height > 8192 ||
      d.size() < pixels + size_t(line) * height)
    return {};
  RgbImage image(static_cast<int>(width), static_cast<int>(height));
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      // Rows lie `line` bytes apart, which can be more than width * 4 when they are padded.
      const auto* p = reinterpret_cast<const uint8_t*>(d.data() + pixels + size_t(y) * line + size_t(x) * 4);
      const uint32_t v = byte_order == 0 ? (uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0])
                                         : (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
      uint8_t* out = image.At(int(x), int(y));
      // With masks ff0000, ff00 and ff, the value 0x112233 gives 0x11, 0x22 and 0x33. Taking the
      // masks from the dump lets the channels lie in another order.
      out[0] = uint8_t((v & red) >> MaskShift(red));
      out[1] = uint8_t((v & green) >> MaskShift(green));
      out[2] = uint8_t((v & blue) >> MaskShift(blue));
    }
  }
  return image;
}

}  // namespace

// *out is written only on success, so a caller's picture is left as it was when the file cannot be
// read.
bool ReadPng(const fs::path& file, RgbImage* out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return false;
  // Set between the two libpng calls: the first fills in the file's own format, and changing it
  // here makes the second convert to three bytes a pixel, the layout RgbImage holds. The row
  // stride of 0 means rows without padding.
  image.format = PNG_FORMAT_RGB;
  RgbImage picture(int(image.width), int(image.height));
  if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  *out = std::move(picture);
  return true;
}

bool WritePng(const fs::path& file, const RgbImage& picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(picture.width);
  image.height = png_uint_32(picture.height);
  image.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&image, file.c_str(), 0, picture.rgb.data(), 0, nullptr) != 0;
}

namespace {

// Two digits keep the files in step order when listed by name, up to 99: step 7 becomes "07-", and
// "10-" sorts after it.
std::string StepName(int number, const std::string& name) {
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "%02d-", number);
  return prefix + name;
}

}  // namespace

// ------------------------------------------------------------------ the X server

XServer::~XServer() {
  // Waiting after the request, for ten seconds at most, lets the server end before its folder is
  // removed.
  process_.Terminate();
  process_.WaitExit(10000);
}

bool XServer::Start(const fs::path& folder, std::string* error) {
  const std::string xvfb = OnPath("Xvfb");
  // All three programs are looked for up front, so a missing xdotool or xwd gives one clear
  // message instead of keys that do nothing and empty pictures later.
  if (xvfb.empty() || OnPath("xdotool").empty() || OnPath("xwd").empty()) {
    *error = "Xvfb, xdotool and xwd are needed (scripts/setup installs them)";
    return false;
  }
  const fs::path out = folder / "xvfb.out";
  // -displayfd 1: the server takes the first free display and writes its number to us.
  // A key is held until the game answers it: the server repeats no held key.
  if (!process_.Start(xvfb,
                      {"-displayfd", "1", "-screen", "0", "640x480x24", "-nolisten", "tcp", "-ardelay", "60000",
                       "-arinterval", "60000"},
                      {},
                      folder.string(), out.string())) {
    *error = "Xvfb did not start";
    return false;
  }
  std::string number;
  const bool ready = support::WaitFor(
      [&] {
        // The server's messages share the file: the number is the line of digits alone.
        std::stringstream lines(ReadFile(out));
        std::string line;
        while (std::getline(lines, line)) {
          // eof() is set when a line ended without its newline. Such a line is left for the next
          // look, or a half-written "12" could be taken for display 1.
          if (!lines.eof() && !line.empty() && line.find_first_not_of("0123456789") == std::string::npos) {
            number = line;
            return true;
          }
        }
        return false;
      },
      kStartGuard);
  // The server's own output goes into the message, as that is where it would say why it gave no
  // number.
  if (!ready || number.empty()) {
    *error = "Xvfb named no display: " + ReadFile(out);
    return false;
  }
  display_ = ":" + number;
  return true;
}

// True means that xdotool started and ended in time, not that its words were understood or that
// the game reacted; Press looks at the screen for that.
bool XServer::Xdotool(const std::vector<std::string>& words) const {
  // Going through env sets DISPLAY for this one command and leaves the test's own environment
  // alone, so two servers can be used side by side.
  std::vector<std::string> command = {"env", "DISPLAY=" + display_, "xdotool"};
  command.insert(command.end(), words.begin(), words.end());
  const platform::CommandOutput out = platform::RunCommand(command, 60000, 4096);
  return out.started && !out.timed_out;
}

// A failed or cut-off dump comes back as an empty picture, which callers test through rgb. A
// 640x480 screen takes 1,228,800 bytes of pixels, far below the output limit of 64 MiB.
RgbImage XServer::Grab() const {
  const platform::CommandOutput out =
      platform::RunCommand({"env", "DISPLAY=" + display_, "xwd", "-root", "-silent"}, 60000, 64u << 20);
  return DecodeXwd(out.text);
}

// ------------------------------------------------------------------ pictures

Likeness Compare(const RgbImage& a, const RgbImage& b, int threshold) {
  // Pictures of unlike size, or empty ones, return Likeness with its initial values, since nothing
  // was measured.
  Likeness l;
  if (a.width != b.width || a.height != b.height || a.rgb.empty()) return l;
  uint64_t sum = 0, over = 0;
  const size_t n = size_t(a.width) * size_t(a.height);
  for (size_t i = 0; i < n; ++i) {
    // A pixel is judged by its worst channel, so a change in one colour alone counts as a whole
    // pixel.
    int worst = 0;
    for (int c = 0; c < 3; ++c) {
      const int d = std::abs(int(a.rgb[i * 3 + c]) - int(b.rgb[i * 3 + c]));
      sum += uint64_t(d);
      worst = std::max(worst, d);
    }
    over += worst > threshold;
  }
  // The mean is per channel and the share per pixel. In a picture of two pixels where one differs
  // by 30 in blue alone, mean is 30 / 6 = 5 and, with a threshold below 30, over is 0.5.
  l.mean = double(sum) / double(n * 3);
  l.over = double(over) / double(n);
  return l;
}

RgbImage Crop(const RgbImage& image, int x, int y, int w, int h) {
  RgbImage out(w, h);
  for (int row = 0; row < h; ++row)
    for (int col = 0; col < w; ++col) {
      // Places off the picture repeat its nearest edge pixel, so the result has the size asked
      // for. On a 640 wide picture, x = 630 and w = 20 fill columns 10 to 19 from column 639.
      const int sx = std::clamp(x + col, 0, image.width - 1), sy = std::clamp(y + row, 0, image.height - 1);
      std::copy_n(image.At(sx, sy), 3, out.At(col, row));
    }
  return out;
}

// ------------------------------------------------------------------ reading text

std::vector<GlyphReader::Glyph> GlyphReader::Split(const RgbImage& picture) const {
  // Ink is light: all three channels must lie above ink_, so a strongly coloured pixel with one
  // dark channel counts as background.
  auto inked = [&](int x, int y) {
    const uint8_t* p = picture.At(x, y);
    return p[0] > ink_ && p[1] > ink_ && p[2] > ink_;
  };
  std::vector<Glyph> glyphs;
  // A glyph is a run of neighbouring columns that hold ink, taken from left to right. Letters that
  // touch come out as one glyph, and a space leaves none at all.
  for (int x = 0; x < picture.width;) {
    auto column = [&](int c) {
      for (int y = 0; y < picture.height; ++y)
        if (inked(c, y)) return true;
      return false;
    };
    if (!column(x)) {
      ++x;
      continue;
    }
    int end = x;
    while (end < picture.width && column(end)) ++end;
    // Trimming the blank rows lets a glyph match wherever its line sits in the picture. Both end
    // and bottom are exclusive: ink in rows 3 to 9 gives top 3, bottom 10 and height 7.
    int top = picture.height, bottom = 0;
    for (int c = x; c < end; ++c)
      for (int y = 0; y < picture.height; ++y)
        if (inked(c, y)) top = std::min(top, y), bottom = std::max(bottom, y + 1);
    Glyph g;
    g.w = end - x;
    g.h = bottom - top;
    // Stored row by row, which Read relies on when it looks up y * w + x.
    for (int y = top; y < bottom; ++y)
      for (int c = x; c < end; ++c) g.ink.push_back(inked(c, y));
    glyphs.push_back(std::move(g));
    x = end;
  }
  return glyphs;
}

// The text needs one character for each glyph and therefore no spaces. When the counts differ
// nothing is learnt, as there would be no telling which letter belongs to which shape.
bool GlyphReader::Learn(const RgbImage& picture, const std::string& text) {
  std::vector<Glyph> glyphs = Split(picture);
  if (glyphs.size() != text.size()) return false;
  for (size_t i = 0; i < glyphs.size(); ++i) {
    glyphs[i].letter = text[i];
    known_.push_back(std::move(glyphs[i]));
  }
  return true;
}

void GlyphReader::LearnReference(const std::string& reference, const std::vector<std::string>& lines) {
  RgbImage strip;
  const fs::path file = fs::path(GLACIER_TEST_SOURCE_DIR) / "reference" / (reference + ".png");
  // Lines must not be empty, as the strip's height is divided by their number below.
  if (!ReadPng(file, &strip) || lines.empty()) {
    ADD_FAILURE() << "cannot read the reference " << file;
    return;
  }
  // The strip is cut into bands of equal height, one for each line from the top down. The division
  // rounds down: 100 rows for 3 lines make bands of 33 and leave the last row out.
  const int h = strip.height / int(lines.size());
  for (size_t i = 0; i < lines.size(); ++i)
    EXPECT_TRUE(Learn(Crop(strip, 0, int(i) * h, strip.width, h), lines[i])) << reference << ": " << lines[i];
}

// Gives one character for each glyph found, so spaces in the picture are missing from the result.
std::string GlyphReader::Read(const RgbImage& picture) const {
  std::string text;
  for (const Glyph& g : Split(picture)) {
    // The learnt glyph of the same size with the fewest pixels that differ; a glyph a
    // pixel wider or taller is compared over the part both cover.
    char best = '?';
    // Doubles as the limit for a match: a glyph that differs from each learnt one in 15 % or more
    // of its cells stays '?'.
    double fewest = 0.15;
    for (const Glyph& k : known_) {
      if (std::abs(k.w - g.w) > 1 || std::abs(k.h - g.h) > 1) continue;
      const int w = std::max(k.w, g.w), h = std::max(k.h, g.h);
      int differ = 0;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          // Cells outside a glyph's own size count as blank within the larger box. For a 5x7 glyph
          // against a learnt 6x7 one, 6 inked cells in the extra column make 6 / 42 = 0.14, which
          // can still match; 7 make 0.17, which cannot.
          const bool a = x < g.w && y < g.h && g.ink[size_t(y * g.w + x)];
          const bool b = x < k.w && y < k.h && k.ink[size_t(y * k.w + x)];
          differ += a != b;
        }
      const double share = double(differ) / double(w * h);
      // The strict comparison lets the glyph learnt first win a tie.
      if (share < fewest) fewest = share, best = k.letter;
    }
    text.push_back(best);
  }
  return text;
}

// ------------------------------------------------------------------ the game

Game::Game(const XServer& x, fs::path folder) : x_(x), folder_(std::move(folder)) {
  const fs::path game = folder_ / "game";
  fs::create_directories(game);
  fs::create_directories(folder_ / "config");
  // copy_file throws when the target exists, so each Game needs a folder of its own. The program
  // is a copy, while its data is only linked: a write through those links would reach the real
  // files.
  fs::copy_file(GLACIER_EXECUTABLE, game / "glacier");
  fs::create_directory_symlink(fs::path(GLACIER_EXECUTABLE).parent_path() / "oddi", game / "oddi");
  fs::create_directory_symlink(GLACIER_DATA_DIR, game / "data");
  // An installed game's folder is not the player's to write, so the game keeps its settings
  // in XDG_CONFIG_HOME. Tests may run as root, who may write anywhere: a folder where the
  // game's write probe would go makes the probe fail as it does for a read-only folder
  // (made again at each start: the probe's clean-up removes it, being empty).
}

Game::~Game() {
  // The process has to end before its runtime folders are removed, since it may still be using the
  // socket there.
  if (running_) {
    process_.Terminate();
    process_.WaitExit(20000);
  }
  for (const std::string& dir : runtime_dirs_) platform::RemoveDirectoryTree(dir);
}

void Game::LeaveOutData(const fs::path& missing) {
  // remove takes away a link itself and not the folder it points to, so the real data stays whole.
  fs::remove(DataDir());
  support::LinkDataWithout(GLACIER_DATA_DIR, DataDir(), missing);
}

bool Game::Start(const std::string& log, const platform::ChildProcess::Environment& extra) {
  // The single-instance socket needs a short path: a private folder under /tmp.
  const std::string runtime = platform::MakeTemporaryDirectory("glacier-e2e-");
  if (runtime.empty()) return false;
  // Each start gets a new folder; the earlier ones are kept in this list until the destructor
  // removes them all.
  runtime_dirs_.push_back(runtime);
  // SDL's disk driver writes the sound to a file, where AudioFrames can count it. The settings
  // folder is the same at each start of this Game, so settings saved in one run are there in the
  // next, apart from the player's own.
  platform::ChildProcess::Environment env = {{"DISPLAY", x_.display()},
                                             {"SDL_VIDEODRIVER", "x11"},
                                             {"SDL_AUDIODRIVER", "disk"},
                                             {"SDL_DISKAUDIOFILE", AudioFile().string()},
                                             {"XDG_RUNTIME_DIR", runtime},
                                             {"XDG_CONFIG_HOME", (folder_ / "config").string()},
                                             {"XDG_CACHE_HOME", (folder_ / "cache").string()}};
  env.insert(env.end(), extra.begin(), extra.end());
  // Finding the folder still there from an earlier start is no error; create_directory then just
  // returns false.
  fs::create_directory(folder_ / "game" / ".gchice.ini.probe");
  // From here on Log, Screen and WaitLog look at this start's log, so an offset taken from a log
  // of another name no longer means anything.
  log_ = folder_ / log;
  running_ = process_.Start((folder_ / "game" / "glacier").string(), env, folder_.string(), log_.string());
  return running_;
}

// When the guard runs out running_ stays true, and the destructor still ends the process.
std::optional<int> Game::WaitExit(std::chrono::seconds guard) {
  const std::optional<int> status = process_.WaitExit(int(std::chrono::milliseconds(guard).count()));
  if (status) running_ = false;
  return status;
}

// A wait of zero only asks. Once the end has been seen, later calls answer from running_ without
// asking again.
bool Game::Running() {
  if (!running_) return false;
  if (process_.WaitExit(0)) running_ = false;
  return running_;
}

std::optional<double> Game::CpuSeconds() const {
  if (!running_ || process_.pid() <= 0) return std::nullopt;
  const std::string stat = ReadFile("/proc/" + std::to_string(process_.pid()) + "/stat");
  // The fields after the command's closing parenthesis: state is field 3, utime 14, stime 15.
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(stat.substr(close + 1));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int n = 3; n <= 15 && fields >> field; ++n) {
    if (n == 14) utime = std::stoull(field);
    if (n == 15) stime = std::stoull(field);
  }
  const long ticks = sysconf(_SC_CLK_TCK);
  if (ticks <= 0) return std::nullopt;
  // Time in user and system mode together: 250 + 50 ticks at 100 a second are 3 seconds.
  return static_cast<double>(utime + stime) / static_cast<double>(ticks);
}

std::string Game::Log() const { return ReadFile(log_); }

// The number in the newest complete "screen N loaded" line, or -1 when the log has none yet.
int Game::Screen() const {
  const std::string log = Log();
  const std::string head = "Front end: screen ", tail = " loaded";
  // A match at 0 ends the search: at - 1 would wrap round to the largest size_t and rfind would
  // find the same line again for ever.
  for (size_t at = log.rfind(head); at != std::string::npos; at = at ? log.rfind(head, at - 1) : std::string::npos) {
    size_t end = at + head.size();
    int number = 0;
    while (end < log.size() && std::isdigit(static_cast<unsigned char>(log[end]))) number = number * 10 + (log[end++] - '0');
    // A line still being written fails this test and the search goes on to the one before: after
    // "screen 2 loaded", a bare "screen 4" still gives 2.
    if (end > at + head.size() && log.compare(end, tail.size(), tail) == 0) return number;
  }
  return -1;
}

// Returns the offset just past the text, ready to be the `from` of the next wait; it is empty when
// the guard ran out or the game ended without writing the text.
std::optional<size_t> Game::WaitLog(const std::string& text, size_t from, std::chrono::seconds guard) {
  std::optional<size_t> at;
  bool ended = false;
  support::WaitFor(
      [&] {
        // Read the log after looking at the process, so an ended game's last lines count.
        ended = !Running();
        const std::string log = Log();
        const size_t found = log.size() > from ? log.find(text, from) : std::string::npos;
        if (found != std::string::npos) at = found + text.size();
        if (!at && !ended) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // An ended game writes no more, so the wait stops there instead of using up the guard.
        return at || ended;
      },
      guard);
  return at;
}

void Game::Keys(const std::vector<std::string>& keys) const {
  // The pointer is parked in the bottom right corner of the 640x480 screen, where it lights no
  // menu row.
  std::vector<std::string> words = {"mousemove", "639", "479"};
  for (const std::string& key : keys) {
    // Each key stays down and then up long enough for a game that looks once a frame to see both.
    // At 0.45 seconds a key, five keys take 2.25 seconds. Unlike Press, nothing here checks that
    // they had an effect.
    for (const char* w : {"keydown", key.c_str(), "sleep", "0.2"}) words.emplace_back(w);
    for (const char* w : {"keyup", key.c_str(), "sleep", "0.25"}) words.emplace_back(w);
  }
  x_.Xdotool(words);
}

bool Game::Press(const std::string& key, std::optional<Region> region) const {
  auto part = [&](const RgbImage& image) {
    return region ? Crop(image, region->x, region->y, region->w, region->h) : image;
  };
  x_.Xdotool({"mousemove", "639", "479"});
  // Taken once, before the first try, so a change that comes late from an earlier try still
  // counts.
  const RgbImage before = part(x_.Grab());
  // The menus act on a key's release, read once a frame: a loaded machine's late frame can
  // miss a whole press, which is then given again.
  for (int tries = 0; tries < 3; ++tries) {
    x_.Xdotool({"keydown", key, "sleep", "0.2", "keyup", key});
    const bool changed = support::WaitFor(
        [&] {
          const RgbImage now = part(x_.Grab());
          // One pixel over Compare's threshold is enough. On a screen with something moving, a
          // region keeps that movement from passing for the key's effect.
          if (!now.rgb.empty() && Compare(now, before).over > 0) return true;
          std::this_thread::sleep_for(std::chrono::milliseconds(30));
          return false;
        },
        std::chrono::seconds(15));
    if (changed) return true;
  }
  return false;
}

// A key without effect is reported and the rest are still sent, so one miss can bring further
// failures after it.
void Game::Presses(const std::vector<std::string>& keys, std::optional<Region> region) const {
  for (const std::string& key : keys) EXPECT_TRUE(Press(key, region)) << key << " changed nothing on the screen";
}

// xdotool itself sleeps between the two events, so the time it takes to start does not lengthen
// the hold.
void Game::Hold(const std::string& key, double seconds) const {
  x_.Xdotool({"keydown", key, "sleep", std::to_string(seconds), "keyup", key});
}

void Game::TypeInConsole(const std::string& line) const {
  std::vector<std::string> keys = {"grave"};
  // xdotool wants key names for the underscore and the space; other characters are passed as they
  // are, which suits letters and digits. No Return is added, so the caller sends it to run the
  // line.
  for (char c : line) keys.push_back(c == '_' ? "underscore" : c == ' ' ? "space" : std::string(1, c));
  Keys(keys);
}

// ------------------------------------------------------------------ audio

size_t Game::AudioFrames() const {
  std::error_code ec;
  const uintmax_t bytes = fs::file_size(AudioFile(), ec);
  // A frame is 4 bytes, two channels of 16 bits. A file that is not there yet counts as 0 frames.
  return ec ? 0 : size_t(bytes / 4);
}

AudioClip ReadAudio(const fs::path& file) {
  const std::string bytes = ReadFile(file);
  AudioClip clip;
  // Only whole frames are kept, as the game may be in the middle of writing one: 10 bytes give 2
  // frames, or 4 samples, and the last 2 bytes are dropped.
  clip.samples.resize(bytes.size() / 4 * 2);
  std::copy_n(bytes.data(), clip.samples.size() * 2, reinterpret_cast<char*>(clip.samples.data()));
  return clip;
}

double AudioClip::Rms(size_t first_frame, size_t frames) const {
  const size_t end = std::min(Frames(), first_frame + frames);
  // The range is cut to the clip; one that starts at or past its end gives 0, which also avoids a
  // division by zero below.
  if (end <= first_frame) return 0;
  double sum = 0;
  for (size_t i = first_frame * 2; i < end * 2; ++i) sum += double(samples[i]) * double(samples[i]);
  // The samples of both channels go into one mean, hence twice the number of frames.
  return std::sqrt(sum / double((end - first_frame) * 2));
}

// ------------------------------------------------------------------ saves

std::string LeagueDump(const fs::path& save) {
  // Only the text comes back, so a run that printed nothing shows up as no rows in DumpSection.
  return platform::RunCommand({std::string(GLACIER_BINARY_DIR) + "/bin/leaguedb", "dump", save.string()}, 60000,
                              64u << 20)
      .text;
}

std::vector<std::map<std::string, std::string>> DumpSection(const std::string& dump, const std::string& title) {
  auto fields = [](const std::string& line) {
    std::vector<std::string> out;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, '\t')) out.push_back(field);
    return out;
  };
  std::vector<std::map<std::string, std::string>> rows;
  std::stringstream lines(dump);
  std::string line;
  std::vector<std::string> header;
  bool inside = false;
  while (std::getline(lines, line)) {
    if (line.rfind("# section", 0) == 0) {
      // The title may stand anywhere in the section line. When several sections match, their rows
      // come back in one list, each read with its own section's header.
      inside = line.find(title) != std::string::npos;
      header.clear();
      continue;
    }
    if (!inside) continue;
    // The first line after the section line names the columns. A blank line there splits into no
    // fields, so the next line is taken instead.
    if (header.empty()) {
      header = fields(line);
      continue;
    }
    const std::vector<std::string> values = fields(line);
    std::map<std::string, std::string>& row = rows.emplace_back();
    // A short row just lacks the later columns, and values beyond the header are dropped: the
    // header "id, name" with the single value 7 gives a map with id alone.
    for (size_t i = 0; i < header.size() && i < values.size(); ++i) row[header[i]] = values[i];
  }
  return rows;
}

// ------------------------------------------------------------------ the fixture

void Session::SetUp() {
  scratch_ = std::make_unique<support::ScratchDir>();
  const std::string test = support::TestScratchPath().filename().string();
  steps_ = fs::path(GLACIER_BINARY_DIR) / "e2e" / test;
  std::error_code ec;
  // Pictures of an earlier run would mix with the new ones. This folder lies outside the scratch
  // folder, so its pictures outlast the test.
  fs::remove_all(steps_, ec);
  fs::create_directories(steps_);
  x_ = std::make_unique<XServer>();
  std::string error;
  const fs::path folder = scratch_->path() / "x";
  fs::create_directories(folder);
  ASSERT_TRUE(x_->Start(folder, &error)) << error;
}

void Session::TearDown() {
  // The servers go before the scratch folder, because they run in it and write their output there.
  second_.reset();
  x_.reset();
  scratch_.reset();
}

std::unique_ptr<Game> Session::MakeGame(const std::string& name) { return MakeGame(name, *x_); }

std::unique_ptr<Game> Session::MakeGame(const std::string& name, const XServer& x) {
  // Each game in a test needs another name, since the name picks the folder that its constructor
  // fills.
  return std::make_unique<Game>(x, scratch_->path() / name);
}

// Returns the log offset after the main menu's line, the start for StartExhibition or StartSeason,
// or 0 on failure.
size_t Session::OpenMainMenu(Game& game) {
  if (!WaitForScreen(game.x(), "start_screen", {}, kStartGuard)) return 0;
  game.Press("space");
  const size_t at = game.WaitLog("Front end: screen 2 loaded").value_or(0);
  EXPECT_GT(at, 0u) << "no main menu\n" << game.Log();
  return at;
}

namespace {

// Keys given in turn, each followed by the log line that says the screen came.
struct MenuStep {
  std::function<void()> keys;
  const char* line;
};
// Each wait starts where the last line ended, so a screen that comes twice must be logged twice.
// The first missing line ends the walk with 0, which no real offset can be, as offsets lie past
// the text found.
size_t Walk(Game& game, size_t from, const std::vector<MenuStep>& steps) {
  size_t at = from;
  for (const MenuStep& step : steps) {
    step.keys();
    at = game.WaitLog(step.line, at).value_or(0);
    if (!at) {
      ADD_FAILURE() << step.line << " never came\n" << game.Log();
      return 0;
    }
  }
  return at;
}

}  // namespace

// Starts from the main menu with the row that Return should choose already lit. A clubs function
// replaces the three default Downs and must leave the lit row where Return goes on to the sides.
size_t Session::StartExhibition(Game& game, size_t from, const std::function<void()>& clubs,
                                const std::vector<std::string>& sides) {
  const size_t at = Walk(game, from,
                         {{[&] { game.Press("Return"); }, "Front end: screen 4 loaded"},  // the team selection
                          {[&] {
                             if (clubs)
                               clubs();
                             else
                               game.Presses({"Down", "Down", "Down"});
                             game.Press("Return");
                           },
                           "Front end: screen 7 loaded"}});  // the sides
  return at ? PlayFromSides(game, at, sides) : 0;
}

// The counts of Down start from the row lit when each screen opens, so a row added to one of these
// menus changes them. Press checks each key, and the log line confirms that the right screen came.
size_t Session::StartSeason(Game& game, size_t from) {
  return Walk(game, from,
              {{[&] { game.Presses({"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Return"}); },
                "Front end: screen 3 loaded"},  // the competitions
               {[&] { game.Presses({"Down", "Down", "Return"}); }, "Front end: screen 47 loaded"},  // the set-up
               {[&] { game.Presses({"Down", "Down", "Return", "Down", "Down", "Down", "Down", "Down", "Return"}); },
                "Front end: screen 42 loaded"}});  // the hub
}

// The given keys choose the sides; the six Downs after them are counted from the row they leave
// lit. The result lies just past "Game Started: ", so a caller can read on from there.
size_t Session::PlayFromSides(Game& game, size_t from, const std::vector<std::string>& sides) {
  return Walk(game, from,
              {{[&] {
                  game.Presses(sides);
                  game.Presses({"Down", "Down", "Down", "Down", "Down", "Down", "Return"});
                },
                "Front end: screen 67 loaded"},  // the jerseys
               {[&] { game.Presses({"Down", "Down", "Down", "Return"}); }, "Game Started: "}});
}

std::optional<int> Session::QuitFromMenus(Game& game) {
  constexpr int kMainMenu = 2;
  // Escape on the main menu asks to quit: it goes back only while another screen shows,
  // each time until the log says which screen came (a key a busy frame missed is given
  // again).
  for (int back = 0; back < 8 && game.Screen() != kMainMenu; ++back) {
    // Measured before the key goes out, so that only a screen logged after it ends the wait.
    const size_t end = game.Log().size();
    game.Key("Escape");
    game.WaitLog(" loaded", end, std::chrono::seconds(15));
  }
  EXPECT_EQ(game.Screen(), kMainMenu) << game.Log();
  game.x().Xdotool({"mousemove", "639", "479"});  // the pointer lights no row
  // Down to Quit from whichever row is lit.
  EXPECT_TRUE(PressUntilScreen(game, "Down", "main_menu_quit", Region{0, 0, 640, 480}, 10));
  // The question comes a frame after the key; Enter is given again when it does not.
  bool asked = false;
  for (int tries = 0; tries < 3 && !asked; ++tries) {
    game.Key("Return");
    asked = ScreenComes(game.x(), "quit_question", std::chrono::seconds(15));
  }
  // ScreenComes misses without a word. This second, short wait is there for its report:
  // WaitForScreen saves the actual picture and says how close the screen came.
  EXPECT_TRUE(asked || WaitForScreen(game.x(), "quit_question", {}, std::chrono::seconds(1)));
  std::optional<int> status;
  // Return answers the question, and is given again when the game is still running ten seconds
  // later.
  for (int tries = 0; tries < 4 && !status; ++tries) {
    game.Key("Return");
    status = game.WaitExit(std::chrono::seconds(10));
  }
  EXPECT_TRUE(status.has_value()) << "the game did not end\n" << game.Log();
  return status;
}

// Started on first use, as few tests may need it, and then kept until TearDown. A failed start is
// reported, but the server object is still returned.
const XServer& Session::SecondServer() {
  if (!second_) {
    second_ = std::make_unique<XServer>();
    const fs::path folder = scratch_->path() / "x2";
    fs::create_directories(folder);
    std::string error;
    EXPECT_TRUE(second_->Start(folder, &error)) << error;
  }
  return *second_;
}

// The step number is shared with the waiting methods, so all the pictures of a test sort in the
// order they were taken.
RgbImage Session::Step(const XServer& x, const std::string& name) {
  RgbImage image = x.Grab();
  WritePng(steps_ / (StepName(++step_, name) + ".png"), image);
  return image;
}

bool Session::WaitForPicture(const XServer& x, const std::string& name,
                             const std::function<bool(const RgbImage&)>& condition, std::chrono::seconds guard) {
  // Kept outside the loop so that the picture saved is the very one the condition accepted, or the
  // last one seen when time ran out.
  RgbImage last;
  const bool seen = support::WaitFor(
      [&] {
        last = x.Grab();
        if (!last.rgb.empty() && condition(last)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return false;
      },
      guard);
  WritePng(steps_ / (StepName(++step_, name) + ".png"), last);
  return seen;
}

// The quiet form of WaitForScreen: a miss only returns false, so a caller can give a key again
// without failing the test.
bool Session::ScreenComes(const XServer& x, const std::string& reference, std::chrono::seconds guard,
                          std::optional<Region> region) {
  RgbImage expected;
  if (!ReadPng(fs::path(GLACIER_TEST_SOURCE_DIR) / "reference" / (reference + ".png"), &expected)) return false;
  // A whole-screen reference is cut to the region, while one already of the region's size is used
  // as it is: for a region of 200x50, a 640x480 reference is cut and a 200x50 one is not.
  if (region && (region->w != expected.width || region->h != expected.height))
    expected = Crop(expected, region->x, region->y, region->w, region->h);
  return WaitForPicture(
      x, reference,
      [&](const RgbImage& image) {
        return Tolerance{}.Accepts(
            Compare(region ? Crop(image, region->x, region->y, region->w, region->h) : image, expected));
      },
      guard);
}

bool Session::PressUntilScreen(const Game& game, const std::string& key, const std::string& reference, Region region,
                               int presses) {
  RgbImage expected;
  const fs::path ref_file = fs::path(GLACIER_TEST_SOURCE_DIR) / "reference" / (reference + ".png");
  // The reference is not cut here, so it must have the region's size for Compare to measure
  // anything.
  if (!ReadPng(ref_file, &expected)) {
    ADD_FAILURE() << "cannot read the reference " << ref_file;
    return false;
  }
  auto part = [&] { return Crop(game.x().Grab(), region.x, region.y, region.w, region.h); };
  RgbImage shown = part();
  // Each round looks before it presses, so an entry already lit needs no key. An entry six presses
  // away needs a limit of at least 7.
  for (int i = 0; i < presses; ++i) {
    if (Tolerance{}.Accepts(Compare(shown, expected))) {
      Step(game.x(), reference);
      return true;
    }
    // Each press shows another entry (a press the screen was late for is looked at
    // again on the next round).
    game.Press(key, region);
    shown = part();
  }
  Step(game.x(), reference + "_not_found");
  ADD_FAILURE() << key << " never brought " << reference;
  return false;
}

bool Session::WaitForScreen(const XServer& x, const std::string& reference, Tolerance tolerance,
                            std::chrono::seconds guard, std::optional<Region> region) {
  const fs::path ref_file = fs::path(GLACIER_TEST_SOURCE_DIR) / "reference" / (reference + ".png");
  auto part = [&](const RgbImage& image) {
    return region ? Crop(image, region->x, region->y, region->w, region->h) : image;
  };
  const char* update = std::getenv("E2E_UPDATE_REFERENCES");
  // A reference that exists is never overwritten, even in this mode; to take a new one, delete the
  // old file first.
  if (update && std::string(update) == "1" && !fs::exists(ref_file)) {
    // The reference is the first picture whose compared part holds still for a second.
    RgbImage before = x.Grab(), now = before;
    // A moving picture would never hold still, so its first grab is used. Otherwise, when the
    // guard runs out, the latest grab becomes the reference all the same.
    if (!tolerance.moving)
      support::WaitFor(
          [&] {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            now = x.Grab();
            const bool still = Compare(part(now), part(before)).mean < 0.5;
            before = now;
            return still;
          },
          guard);
    WritePng(steps_ / (StepName(++step_, reference) + ".png"), now);
    return WritePng(ref_file, part(now));
  }
  RgbImage expected;
  if (!ReadPng(ref_file, &expected)) {
    ADD_FAILURE() << "cannot read the reference " << ref_file;
    return false;
  }
  // A whole-screen reference compared over a region is cut to it too.
  if (region && expected.width == x.Grab().width && (region->w != expected.width || region->h != expected.height))
    expected = Crop(expected, region->x, region->y, region->w, region->h);
  Likeness best;
  const bool seen = WaitForPicture(
      x, reference,
      [&](const RgbImage& image) {
        const Likeness l = Compare(part(image), expected);
        // The closest picture so far, kept for the message: it shows whether the screen was nearly
        // right or another one altogether.
        if (l.mean < best.mean) best = l;
        return tolerance.Accepts(l);
      },
      guard);
  if (!seen) {
    // Grabbed anew after the wait and cut like the pictures compared, so it can be laid beside the
    // reference; it need not be the closest one named in the message.
    const RgbImage actual = part(x.Grab());
    WritePng(steps_ / (reference + ".actual.png"), actual);
    ADD_FAILURE() << "the screen never looked like " << reference << " (closest: mean difference " << best.mean
                  << ", " << best.over * 100 << " % of pixels off); see " << steps_;
  }
  return seen;
}

}  // namespace e2e
