// screenview: shows a compiled screen without the front end. It starts the software
// render driver off-screen, makes a screen-engine app with its own image store, loads
// the screen (and any art) into layer 0, focuses it and draws it for a few frames.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/block_heap.h"
#include "core/core_file.h"
#include "core/data_files.h"
#include "gui/input_script.h"
#include "gui/language_text.h"
#include "gui/screen_app.h"
#include "gui/screen_engine.h"
#include "gui/screen_file_reader.h"
#include "gui/screen_format.h"
#include "gui/screen_variables.h"
#include "o3d/png_writer.h"
#include "opal3d/inventory.h"
#include "opal3d/render_state.h"
#include "opal3d/screenshot.h"

namespace {

const char kHelp[] =
    "usage: screenview SCREEN.bin [options]\n"
    "       screenview --help\n"
    "\n"
    "Shows a compiled screen without the front end: the software render driver draws\n"
    "off-screen, the screen engine keeps its own image store, the screen is loaded into\n"
    "layer 0 and focused, then drawn. It prints the screen's records by type and every\n"
    "write its nodes make to the variables, as 'id = value'. Paths are relative to the\n"
    "current directory or the data root.\n"
    "\n"
    "  --size WxH          display size (default 640x480)\n"
    "  --art FILE          art shared by every screen (tag 255)\n"
    "  --image FILE        the screen's own art (tag 50)\n"
    "  --lang DIR CODE     texts by id from DIR\\master<region><CODE>.lan; CODE is a\n"
    "                      language letter (E F G U D N I S R J) or its index 0-9\n"
    "  --vars FILE         variables, one per line: 'id int VALUE' or 'id text VALUE'\n"
    "  --input FILE        feeds the timed input events of FILE after focusing, one a line:\n"
    "                        at MS pointer STATE X Y      (display pixels; state 0 idle,\n"
    "                                                      1 pressed, 3 clicked, 5 dragging,\n"
    "                                                      6 drag released)\n"
    "                        at MS key VK down|up         (a virtual key, 65 = A, 16 = Shift)\n"
    "                        at MS button SOURCE BUTTON press|release\n"
    "                      the writes they cause follow a line '-- input'; frames are\n"
    "                      drawn afterwards\n"
    "  --frames N          frames drawn (default 1)\n"
    "  --step MS           engine clock step between frames in ms (default 33)\n"
    "  --png OUT.png       writes the last frame shown\n";

// The precision cuts the help after its first blank line's leading newline, so just the usage
// lines follow the message. Exit code 2 marks bad arguments; main returns 1 for failures after
// they were parsed.
int Usage(const std::string& message) {
  std::fprintf(stderr, "screenview: %s\n%.*s", message.c_str(),
               static_cast<int>(std::strstr(kHelp, "\n\n") - kHelp + 1), kHelp);
  return 2;
}

// A name the data locator takes: relative to the current directory.
std::string DataName(const std::string& path) {
  // Empty and relative paths pass through unchanged. With /data as the current directory,
  // /data/ui/a.bin becomes ui/a.bin. If the conversion fails, the absolute path is returned as it
  // was.
  if (path.empty() || path[0] != '/') return path;
  std::error_code ec;
  const std::filesystem::path relative = std::filesystem::relative(path, std::filesystem::current_path(), ec);
  return ec ? path : relative.string();
}

// The variables of the --vars file, each write printed.
class ViewVariables : public gui::ScreenVariableTable {
 public:
  // The base receives a pointer into the vector and its length, so main fills rows completely
  // before it builds the table; a later push_back could move the storage.
  explicit ViewVariables(std::vector<gui::ScreenVariable>& rows)
      : gui::ScreenVariableTable(rows.data(), static_cast<int>(rows.size())) {}
  // Both hooks are empty: the rows take their first values from the --vars file, not from a screen
  // being loaded.
  void OnScreenLoaded(std::uint16_t) override {}
  void OnScreenUnloaded(std::uint16_t) override {}
};

// main installs this as the callback of each row. The row alone holds what is printed, so the
// other arguments go unused.
void PrintWrite(gui::ScreenVariableTable*, gui::ScreenVariable* row, std::uint32_t) {
  std::printf("%s\n", gui::FormatWrite(*row).c_str());
}

// One parsed line. The value stays as written until main turns it into a number or copies it into
// a text buffer.
struct VarLine {
  std::uint16_t id;
  bool text;
  std::string value;
};

bool ReadVars(const std::string& path, std::vector<VarLine>* out, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    *error = "cannot read " + path;
    return false;
  }
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    std::istringstream words(line);
    std::string id, kind;
    // Blank lines and lines starting with '#' are skipped but still counted, so a reported number
    // matches the file.
    if (!(words >> id) || id[0] == '#') continue;
    std::string value;
    words >> kind;
    // std::ws drops the gap after the kind and getline takes the rest, so a text value may contain
    // spaces: "7 text Hello there" gives "Hello there". A line without a value leaves it empty.
    std::getline(words >> std::ws, value);
    char* end = nullptr;
    const unsigned long n = std::strtoul(id.c_str(), &end, 10);
    // *end is non-zero when something follows the digits, so "12x" is refused. The highest id
    // taken is 65534, one short of the 16-bit maximum.
    if (*end || n > 65534 || (kind != "int" && kind != "text")) {
      *error = path + ":" + std::to_string(number) + ": expected 'id int|text value'";
      return false;
    }
    out->push_back({static_cast<std::uint16_t>(n), kind == "text", value});
  }
  return true;
}

// The language index of a letter or a digit, or -1.
int LanguageIndex(const std::string& code) {
  static const char kLetters[] = "EFGUDNISRJ";
  if (code.size() != 1) return -1;
  // A digit is its own index, while a letter's index is its position in kLetters in either case,
  // so 'G' and 'g' both give 2.
  if (code[0] >= '0' && code[0] <= '9') return code[0] - '0';
  const char* at = std::strchr(kLetters, std::toupper(static_cast<unsigned char>(code[0])));
  // strchr also matches the terminating zero, so *at is tested to keep a null character from
  // giving index 10.
  return at && *at ? static_cast<int>(at - kLetters) : -1;
}

// The records of the screen by type, from the reader's image.
void PrintRecords(gui::ScreenFileReader& reader) {
  // The ordered map makes the types print in ascending order. Types without a schema are counted
  // as well and shown as "(skipped)".
  std::map<std::uint16_t, int> counts;
  gui::WalkScreenFile(
      reader.image(), [&](const gui::WalkedRecord& r) { ++counts[r.type]; }, [](const std::string&) {});
  std::printf("screen %u: %d records, %d objects made, %d refused\n", reader.screen(), reader.records(),
              reader.created(), reader.refused());
  for (const auto& [type, count] : counts) {
    const gui::RecordSchema* schema = gui::FindRecordSchema(type);
    std::printf("  type %3u %-12s %d\n", type, schema ? schema->keyword : "(skipped)", count);
  }
}

// The last presented frame, bottom row first as the PNG writer takes it.
bool WriteFrame(const std::string& path, std::string* error) {
  std::vector<std::uint32_t> argb;
  std::uint32_t width = 0, height = 0;
  if (!opal3d::CaptureFrontSurface(&argb, &width, &height, true)) {
    *error = "no frame to write";
    return false;
  }
  o3d::PngOptions options;
  options.colour = o3d::PngColour::kRgb;
  return o3d::WritePngFile(path, argb, static_cast<int>(width), static_cast<int>(height), options, error);
}

}  // namespace

int main(int argc, char** argv) {
  std::string screen, art, image, lang_dir, lang_code, vars_path, png, input_path;
  int frames = 1, step = 33, width = 640, height = 480;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool has_value = i + 1 < argc;
    if (a == "--help" || a == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    } else if (a == "--art" && has_value) {
      art = argv[++i];
    } else if (a == "--image" && has_value) {
      image = argv[++i];
    } else if (a == "--lang" && i + 2 < argc) {
      // Two values are taken here, which is why the condition asks for i + 2 < argc.
      lang_dir = argv[++i];
      lang_code = argv[++i];
    } else if (a == "--vars" && has_value) {
      vars_path = argv[++i];
    } else if (a == "--input" && has_value) {
      input_path = argv[++i];
    } else if (a == "--png" && has_value) {
      png = argv[++i];
    } else if ((a == "--frames" || a == "--step") && has_value) {
      char* end = nullptr;
      const long n = std::strtol(argv[++i], &end, 10);
      if (*end || n < 0 || n > 100000) return Usage("bad number for " + a);
      (a == "--frames" ? frames : step) = static_cast<int>(n);
    } else if (a == "--size" && has_value) {
      // The order of the tests matters: the bounds are looked at only after sscanf has filled both
      // numbers, so "640" alone fails on the count.
      if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width < 64 || height < 48 || width > 4096 ||
          height > 4096)
        return Usage("bad size (WxH, 64x48 to 4096x4096)");
    } else if (!a.empty() && a[0] == '-') {
      return Usage("unknown option or missing value: " + a);
    } else if (screen.empty()) {
      screen = a;
    } else {
      return Usage("more than one screen file");
    }
  }
  if (screen.empty()) return Usage("no screen file");
  int language = 0;
  // The index is looked up only when --lang was given. Otherwise language stays 0 and goes unused,
  // since the SetLanguage call depends on lang_dir too.
  if (!lang_dir.empty() && (language = LanguageIndex(lang_code)) < 0) return Usage("bad language code " + lang_code);

  // The variable and input files are read before the engine starts, so an error in either can
  // return at once with nothing to shut down.
  std::vector<VarLine> lines;
  std::string error;
  if (!vars_path.empty() && !ReadVars(vars_path, &lines, &error)) {
    std::fprintf(stderr, "screenview: %s\n", error.c_str());
    return 1;
  }
  std::vector<gui::InputStep> input;
  if (!input_path.empty()) {
    std::ifstream in(input_path, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "screenview: cannot read %s\n", input_path.c_str());
      return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (!gui::ParseInputScript(text.str(), &input, &error)) {
      std::fprintf(stderr, "screenview: %s: %s\n", input_path.c_str(), error.c_str());
      return 1;
    }
  }
  std::vector<gui::ScreenVariable> rows;
  // A deque keeps its elements in place when it grows at the end, so the addresses given to the
  // U32 rows stay valid. A vector could move them.
  std::deque<std::uint32_t> ints;
  for (const VarLine& v : lines) {
    if (v.text) {
      rows.push_back(gui::ScreenVariable::OwnedText(v.id, PrintWrite));
    } else {
      // Base 0 accepts decimal, 0x hexadecimal and octal with a leading 0. A value of -1 is stored
      // as 0xFFFFFFFF.
      ints.push_back(static_cast<std::uint32_t>(std::strtol(v.value.c_str(), nullptr, 0)));
      rows.push_back(gui::ScreenVariable::U32(v.id, &ints.back(), PrintWrite));
    }
  }

  core::DataFileLocator::RecordProgramStart();
  core::CreateCoreHeap();
  core::InitFileSystem();
  opal3d::tDisplayParams params;
  params.driver = "oddisftr";
  params.setup =
      OddiDisplaySetup{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), 16, 1, 0, 0, 0, 0};
  opal3d::InitRenderDriver(params);
  if (!opal3d::IsRenderDriverReady()) {
    std::fprintf(stderr, "screenview: the software render driver did not start\n");
    return 1;
  }
  opal3d::InitInventory();

  int status = 0;
  {
    // This block closes after DestroyApp, so the app goes before the table it was given, and both
    // are gone before the driver shuts down.
    ViewVariables table(rows);
    // Text rows get their buffers and first values without a write being printed.
    for (const VarLine& v : lines) {
      if (!v.text) continue;
      // The 64 extra characters leave room for later writes longer than the first value. The
      // snprintf below copies at most capacity characters and adds the terminator.
      table.AllocText(v.id, static_cast<std::int32_t>(v.value.size() + 64));
      if (gui::ScreenVariable* row = table.Find(v.id); row && row->buffer)
        std::snprintf(row->buffer, row->capacity + 1u, "%s", v.value.c_str());
    }
    gui::ScreenApp* app = gui::ScreenEngine::CreateApp(0, 0, width, height, &table, nullptr);
    app->SetDisplaySize(width, height);
    if (!lang_dir.empty() && gui::g_LanguageText)
      gui::g_LanguageText->SetLanguage(DataName(lang_dir).c_str(), static_cast<std::uint32_t>(language));
    if (!art.empty()) gui::ScreenEngine::LoadSharedImage(DataName(art).c_str());
    // Held in a named string so that its c_str() pointer stays valid through LoadScreen. Without
    // --image a null is passed instead.
    const std::string image_name = DataName(image);
    if (!app->LoadScreen(0, DataName(screen).c_str(), image.empty() ? nullptr : image_name.c_str())) {
      std::fprintf(stderr, "screenview: cannot read %s\n", screen.c_str());
      status = 1;
    } else {
      PrintRecords(*app->screens().front()->reader);
      table.OnScreenLoaded(0);
      gui::ScreenEngine::FocusScreen(0);
      std::uint32_t start = 0;
      if (!input_path.empty()) {
        std::printf("-- input\n");
        gui::InputScriptRunner runner;
        runner.Run(input, 0);
        // Frame times go on from where the script's clock stopped. If that is 1000 and the step is
        // 33, the frames are drawn at 1000, 1033 and 1066.
        start = runner.now();
      }
      // Pushes out the record list and the input writes before drawing begins.
      std::fflush(stdout);
      OddiRenderContext* rc = opal3d::GetRenderContext();
      for (int frame = 0; frame < frames; ++frame) {
        gui::ScreenEngine::SetTime(start + static_cast<std::uint32_t>(frame * step));
        gui::ScreenEngine::DrawScreen(0);
        opal3d::BeginFrame();
        // The first frame starts from black; later ones keep what is not dirty.
        rc->SetClearColour(0xFF000000);
        rc->EnableState(kOddiStateClears, frame == 0 ? 1 : 0);
        rc->BeginScene();
        gui::ScreenEngine::Present();
        rc->EndScene();
        opal3d::EndFrame(1);
      }
      // A failed PNG sets status instead of returning, so the unloading and shutdown below still
      // run.
      if (!png.empty() && !WriteFrame(png, &error)) {
        std::fprintf(stderr, "screenview: %s: %s\n", png.c_str(), error.c_str());
        status = 1;
      }
      app->UnloadScreen(0);
    }
    // Reached whether or not the screen loaded, which is why the failed load above does not return
    // early.
    gui::ScreenEngine::DestroyApp();
  }
  opal3d::g_Inventory.RemoveDynamicSections();
  opal3d::ShutdownRenderDriver();
  return status;
}
