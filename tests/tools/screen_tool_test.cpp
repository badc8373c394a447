// The screen tools: scrc's output against bytes written by hand from the record tables,
// the parts the compiler adds, its errors, the dump round trip of every fixture, and
// screencheck's reports.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/byte_io.h"
#include "gui/screen_format.h"
#include "lanc/lan_source.h"
#include "o3d/o3d_writer.h"
#include "screen/screen_source.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace {

std::vector<std::uint8_t> Compile(const std::string& source, std::vector<std::string>* warnings = nullptr) {
  screen::CompileResult result = screen::CompileScreen(source, "t.scr", {});
  EXPECT_TRUE(result.ok()) << (result.errors.empty() ? "" : result.errors.front());
  if (warnings) *warnings = result.warnings;
  return result.bytes;
}

std::string FirstError(const std::string& source) {
  screen::CompileResult result = screen::CompileScreen(source, "t.scr", {});
  EXPECT_TRUE(result.bytes.empty());
  return result.errors.empty() ? std::string("(compiled)") : result.errors.front();
}

std::string WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
  return path.string();
}

int RunTool(const std::string& command, std::string* out) {
  return support::RunProgram(command, out);
}

// A frame, a group box in it, an int node on a widget id, a link and the version
// record: the bytes written field by field from the record tables.
TEST(ScreenCompiler, TinyScreenMatchesTheHandWrittenFile) {
  const std::vector<std::uint8_t> bytes = Compile(
      "frame main { pos 320 240 }\n"
      "box start { group main size 64 48 }\n"
      "intvar value widget 100\n"
      "link start value\n");
  core::ByteWriter w;
  for (int word : {6, 0,                        // N = 5 ids + 1, flags
                   137, 6, 6,                   // version 6, id 0
                   1, 12, 13, 0, 0, 0,          // frame, id 1: pos (0, 0) in units
                   28, 18, 101, 1,              // box, id 2: group 1
                   111, 819, 112, 819, 0,       // 64 x 48 pixels in units
                   10, 6, 100,                  // int node, id 3, widget 100
                   22, 8, 2, 3})                // link 2 -> 3, id 4
    w.U16(static_cast<std::uint16_t>(word));
  EXPECT_EQ(bytes, w.bytes());
}

TEST(ScreenCompiler, AddsWhatTheFormatImplies) {
  const std::vector<std::uint8_t> bytes = Compile(
      "box late { group main }\n"  // listed before its frame: compiled after it
      "frame main { pos 0u 0u }\n"
      "textlist menu { group main texts \"Play\" \"Quit\" }\n"
      "stringlist names { group main texts \"A\" }\n"
      "text title { group main text \"Hi\" }\n");
  std::vector<gui::WalkedRecord> records;
  const gui::WalkResult walk = gui::WalkScreenFile(
      bytes, [&](const gui::WalkedRecord& r) { records.push_back(r); }, [](const std::string& p) { FAIL() << p; });
  ASSERT_EQ(records.size(), 6u);
  EXPECT_EQ(walk.count_plus_one, 1 + 1 + 1 + 1 + 2 + 2 + 2);
  // The ordering rule: the frame (id 1) before the box (id 2) that names it.
  EXPECT_EQ(records[1].type, gui::kRecFrame);
  EXPECT_EQ(records[2].type, 28);
  EXPECT_EQ(records[2].first_id, 2);
  const std::span<const std::uint8_t> all(bytes);
  auto record = [&](int i) { return all.subspan(records[i].offset, records[i].length); };
  // Record 7: props at 6 end with 107 naming id + 1; at O a u16 count, a u16, then
  // offsets relative to O + 4.
  {
    const auto r = record(3);
    gui::RecordParts parts;
    ASSERT_EQ(gui::CheckRecord(r, &parts), "");
    EXPECT_EQ(gui::LoadU16(r, parts.props_end - 4), 107);
    EXPECT_EQ(gui::LoadU16(r, parts.props_end - 2), records[3].first_id + 1);
    const std::size_t o = gui::LoadU16(r, 4);
    EXPECT_EQ(o, parts.props_end + 2);
    EXPECT_EQ(gui::LoadU16(r, o), 2);
    EXPECT_EQ(gui::LoadU32(r, o + 4), 8u);      // past the two offsets
    EXPECT_EQ(gui::LoadU32(r, o + 8), 8u + 5);  // past "Play\0"
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data() + o + 4 + 13)), "Quit");
  }
  // Record 35: a u32 count, offsets from O + 4, and 107.
  {
    const auto r = record(4);
    gui::RecordParts parts;
    ASSERT_EQ(gui::CheckRecord(r, &parts), "");
    EXPECT_EQ(gui::LoadU16(r, parts.props_end - 4), 107);
    const std::size_t o = gui::LoadU16(r, 4);
    EXPECT_EQ(gui::LoadU32(r, o), 1u);
    EXPECT_EQ(gui::LoadU32(r, o + 4), 4u);
  }
  // Record 4: 106 names the text block at id + 1.
  {
    const auto r = record(5);
    gui::RecordParts parts;
    ASSERT_EQ(gui::CheckRecord(r, &parts), "");
    EXPECT_EQ(gui::LoadU16(r, parts.props_end - 4), 106);
    EXPECT_EQ(gui::LoadU16(r, parts.props_end - 2), records[5].first_id + 1);
  }
  // The same source always gives the same bytes.
  EXPECT_EQ(Compile("box late { group main }\nframe main { pos 0u 0u }\n"),
            Compile("box late { group main }\nframe main { pos 0u 0u }\n"));
}

TEST(ScreenCompiler, CoordinatesNamesMacrosAndCurves) {
  EXPECT_EQ(screen::PixelXToUnits(0), -4096);
  EXPECT_EQ(screen::PixelXToUnits(640), 4096);
  EXPECT_EQ(screen::PixelYToUnits(0), 4096);
  EXPECT_EQ(screen::PixelYToUnits(480), -4096);
  EXPECT_EQ(screen::PixelYToUnits(1), 4096 - 17);
  const std::vector<std::uint8_t> a = Compile(
      "macro button(NAME, X) {\n"
      "  box $NAME { group main pos $X 100 }\n"
      "  button $NAME.hit element $NAME mask 12\n"
      "}\n"
      "frame main { pos 320 240 }\n"
      "button(ok, 100)\n"
      "table fade { property fade mode 0 row 1 300ms ease_in targets ok }\n"
      "messagemap map default NONE pair ACTIVATE SECOND(3)\n");
  const std::vector<std::uint8_t> b = Compile(
      "frame main { pos 320 240 }\n"
      "box ok { group main pos -2816u 2389u }\n"
      "button ok.hit element ok mask 12\n"
      "curve ease { words " +
      [] {
        std::vector<std::uint16_t> w;
        screen::BuiltInCurve("ease_in", &w);
        std::string s;
        for (std::uint16_t v : w) s += std::to_string(v) + " ";
        return s;
      }() +
      "}\n"
      "table fade { property 121 mode 0 row 1 300 ease targets ok }\n"
      "messagemap map default 0x80000006 pair 0x80000001 0x81000003\n");
  EXPECT_EQ(a, b);
}

TEST(ScreenCompiler, ErrorsNameTheLine) {
  struct Row {
    std::string source;
    const char* error;
  };
  const Row rows[] = {
      {"frame main\nbox b { group nowhere }\n", "t.scr:2: unknown name \"nowhere\""},
      {"frame main\nbox b { group main }\nbox c { group b }\n", "t.scr:3: \"b\" is not a frame"},
      {"frame main\n\nbox b { pos 1 2 }\n", "t.scr:3: box b is a container without a group"},
      {"frame main { hidden 70000 }\n", "t.scr:1: value 70000 is outside its word"},
      {"intvar v widget NO_SUCH_WIDGET\n", "t.scr:1: unknown name \"NO_SUCH_WIDGET\""},
      {"frame main\nbutton a element b\nbutton b element a\n", "is part of a cycle of load-time references"},
      {"frame main\nframe main\n", "t.scr:2: \"main\" is defined twice"},
      {"widget w\n", "t.scr:1: unknown statement \"widget\""},
      {"include \"missing.scr\"\n", "t.scr:1: include \"missing.scr\" not found"},
      {"frame main { size 10 }\n", "t.scr:1: \"size\" takes 2 values"},
      {"textvar t widget 5 max 70000\n", "t.scr:1: max 70000 does not fit its 2 bytes"},
      {"frame main\ntextlist l { group main texts \"" + std::string(70000, 'x') + "\" }\n",
       "t.scr:2: the record is 70025 bytes long; a record holds at most 65535"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.source);
    EXPECT_NE(FirstError(row.source).find(row.error), std::string::npos) << FirstError(row.source);
  }
  // More than 65534 ids.
  std::string many = "frame main\n";
  for (int i = 0; i < 32767; ++i) many += "textidlist l" + std::to_string(i) + " { group main }\n";
  EXPECT_NE(FirstError(many).find("at most 65534"), std::string::npos) << FirstError(many);
  // Warnings: a colour above 127 and an inactive bit the reader ignores.
  std::vector<std::string> warnings;
  Compile("frame main inactive { colour 200 10 10 }\n", &warnings);
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[0], "t.scr:1: warning: colour component 200 is above 127 and shows as 255");
  EXPECT_EQ(warnings[1], "t.scr:1: warning: the inactive bit has no effect on frame");
  // A colour swatch's corners are read raw by rectangles: 0 to 255 without a warning.
  warnings.clear();
  Compile("frame main\nswatch s { group main colour 255 0 200 }\ntext t { group main colour 200 0 0 }\n", &warnings);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "t.scr:3: warning: colour component 200 is above 127 and shows as 255");
}

// Every fixture: scrc -> scrdump -> scrc gives the same bytes.
TEST(ScreenDump, EveryFixtureRoundTrips) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(GLACIER_SCREEN_FIXTURES)) {
    if (entry.path().extension() != ".bin") continue;
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> problems;
    const std::string source = screen::DumpScreen(bytes, {}, &problems);
    screen::CompileResult again = screen::CompileScreen(source, "dump.scr", {});
    ASSERT_TRUE(again.ok()) << again.errors.front() << "\n" << source;
    EXPECT_EQ(again.bytes, bytes) << source;
    ++count;
  }
  EXPECT_GE(count, 20);
}

TEST(ScreenDump, PrintsStatementsAndReportsWhatTheReaderWould) {
  const std::vector<std::uint8_t> bytes = Compile(
      "frame main { pos 320 240 }\n"
      "box start { group main size 64 48 }\n"
      "intvar value widget 100\n"
      "sound click event 12 param 3\n"
      "link value click\n");
  screen::SymbolTable symbols;
  std::vector<std::string> errors;
  ASSERT_TRUE(symbols.Parse("WIDGET_START = 100 int\n", "s.sym", &errors));
  screen::DumpOptions options;
  options.symbols = &symbols;
  std::vector<std::string> problems;
  EXPECT_EQ(screen::DumpScreen(bytes, options, &problems),
            "# compiled screen: 6 records, 6 object ids\n"
            "version 6\n"
            "frame o1 pos 0u 0u\n"
            "box o2 group o1 width 819u height 819u\n"
            "intvar o3 widget WIDGET_START\n"
            "sound o4 event 12 param 3\n"
            "link o3 o4\n");
  EXPECT_TRUE(problems.empty());
  // A damaged copy: the reader's problems, and a dump that still compiles back.
  std::vector<std::uint8_t> bad = bytes;
  bad[0] = 40;               // N past the records
  bad[bad.size() - 5] = 9;  // the link's length runs past the end
  const std::string source = screen::DumpScreen(bad, {}, &problems);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("past the end of the file"), std::string::npos);
  EXPECT_EQ(screen::CompileScreen(source, "d.scr", {}).bytes, bad) << source;
  EXPECT_NE(screen::DumpRaw(bad, &problems).find("bytes not read"), std::string::npos);
}

TEST(ScreenCheck, ReportsEachFaultAndPassesACleanScreen) {
  support::ScratchDir scratch;
  WriteFile(scratch / "items.sym", "START = 25001 int action\nLEVEL = 25002 int\nNAME = 25003 text\n");
  std::vector<lanc::LanEntry> entries{{7001, "Play", 0, ""}, {7002, "Quit", 0, ""}};
  const std::vector<std::uint8_t> lan = lanc::WriteLanTable(entries);
  std::ofstream(scratch / "texts.lan", std::ios::binary).write(reinterpret_cast<const char*>(lan.data()),
                                                               static_cast<std::streamsize>(lan.size()));
  const std::string art = std::string(GLACIER_DATA_DIR) + "/art/default.o3d";
  // A font whose rows are 16 pixels high on a 480-line screen, for the grids over lists.
  o3d::ChunkWriter font_art;
  o3d::FontRecord rows16;
  rows16.name = "ROWS16";
  rows16.lineHeight = 16;
  o3d::WriteFontChunk(font_art, rows16);
  const std::vector<std::uint8_t> font_bytes = font_art.Take();
  const std::string font_file = WriteFile(scratch / "rows16.o3d", std::string(font_bytes.begin(), font_bytes.end()));
  const std::string frame = "frame main { pos 320 240 }\n";
  const std::string list_font = frame + "font f { id \"ROWS16\" }\n";
  struct Row {
    const char* name;
    std::string source;
    const char* problem;  // null: clean
  };
  const Row rows[] = {
      {"clean",
       frame + "textfield t { group main id 7001 }\nimage i { group main id \"default\" }\n"
               "intvar l widget 25002\nconstant c value 1\nlink c l\n",
       nullptr},
      {"widget", frame + "intvar v widget 31000\n", "widget id 31000 is in no item table"},
      {"text", frame + "textfield t { group main id 7999 }\n", "text id 7999 is missing from the language files"},
      {"font", frame + "font f { id \"NoSuchFont\" }\n", "names nothing in the art files"},
      {"cycle", frame + "intvar a widget 25002\nintvar b widget 25002\nlink a b\nlink b a\n",
       "message cycle o2 -> o3 -> o2 that no list selector breaks"},
      {"selector", frame + "intvar a widget 25002\nlistindex s count 3\nlink a s\nlink s a\n", nullptr},
      {"action", frame + "constant c value 1\nintvar go widget START\nlink c go\n",
       "int node on action item START is reached by activation or refresh"},
      {"code", frame + "code poke code 1 value 2\n", "code node: nothing sends codes"},
      {"click",
       frame + "box b { group main size 10 10 }\nbutton p element b mask 8 delay 0 interval 0\n"
               "intvar go widget START\nlink p go\n",
       "int node on action item START is reached by activation or refresh"},
      // A click through a map that passes the click alone, and a pad's press the same way,
      // act only when the user acts; a timer's message is its point.
      {"filtered",
       frame + "box b { group main size 10 10 }\nbutton p element b mask 8 delay 0 interval 0\n"
               "messagemap m default NONE pair 3 1\nbuttonstate s source 8 button 5 flags 0\n"
               "messagemap n default NONE pair 1 1\ntimer t interval 500 message 1 repeat 1\n"
               "intvar go widget START\nlink p m\nlink m go\nlink s n\nlink n go\nlink t go\n",
       nullptr},
      // A pad's state selector straight into the action sends its released state as the
      // screen is shown.
      {"pad", frame + "buttonstate s source 8 button 5 flags 0\nintvar go widget START\nlink s go\n",
       "int node on action item START is reached by activation or refresh"},
      // Four rows drawn 16 pixels apart under a grid of four 20-pixel rows: the pointer
      // over the fourth drawn row is in the grid's third.
      {"grid rows",
       list_font + "nodelist l { group main font f size 100 80 rows 4 }\ngrid g element l rows 4 columns 1\n",
       "grid divides its list into rows 20 pixels high, but the list draws them 16 apart"},
      // Half the scale and a spacing of 61/8192 of the screen: rows 8 + 3.57 pixels apart,
      // 46.3 pixels for four, which the list's 93 halved covers within a pixel.
      {"grid spaced",
       list_font + "nodelist l { group main font f scale 2048 spacing 61 size 100 93 rows 4 }\n"
                   "grid g element l rows 4 columns 1\n",
       nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    screen::CheckInputs in;
    in.screens = {WriteFile(scratch / (std::string(row.name) + ".scr"), row.source)};
    in.item_tables = {(scratch / "items.sym").string()};
    in.languages = {(scratch / "texts.lan").string()};
    in.art = {art, font_file};
    in.compile.symbol_files = in.item_tables;
    const std::vector<std::string> problems = screen::CheckScreens(in);
    if (!row.problem) {
      EXPECT_TRUE(problems.empty()) << problems.front();
    } else {
      ASSERT_EQ(problems.size(), 1u) << problems.front();
      EXPECT_NE(problems[0].find(row.problem), std::string::npos) << problems[0];
      EXPECT_EQ(problems[0].rfind((scratch / row.name).string() + ".scr:", 0), 0u) << problems[0];
    }
  }
  // The program: non-zero on a fault, 0 on the clean screen.
  std::string out;
  const std::string common = std::string(GLACIER_SCREENCHECK) + " --items " + (scratch / "items.sym").string() +
                             " --symbols " + (scratch / "items.sym").string() + " --lang " +
                             (scratch / "texts.lan").string() + " --art " + art + " ";
  EXPECT_EQ(RunTool(common + (scratch / "cycle.scr").string(), &out), 1) << out;
  EXPECT_EQ(RunTool(common + (scratch / "clean.scr").string(), &out), 0) << out;
}

TEST(ScreenTools, CommandLineCompilesAndDumps) {
  support::ScratchDir scratch;
  const std::string bin = (scratch / "hello.bin").string();
  const std::string source = std::string(GLACIER_TEST_SOURCE_DIR) + "/../gui/fixtures/hello.scr";
  std::string out;
  ASSERT_EQ(RunTool(std::string(GLACIER_SCRC) + " -o " + bin + " " + source, &out), 0) << out;
  ASSERT_EQ(RunTool(std::string(GLACIER_SCRDUMP) + " -o " + (scratch / "dump.scr").string() + " " + bin, &out), 0) << out;
  ASSERT_EQ(RunTool(std::string(GLACIER_SCRC) + " -o " + (scratch / "again.bin").string() + " " +
                    (scratch / "dump.scr").string(),
                &out),
            0)
      << out;
  std::ifstream a(bin, std::ios::binary), b(scratch / "again.bin", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}), std::string(std::istreambuf_iterator<char>(b), {}));
  // A compile error names the line and leaves no output.
  WriteFile(scratch / "bad.scr", "frame main\nbox b { group nowhere }\n");
  EXPECT_EQ(RunTool(std::string(GLACIER_SCRC) + " -o " + (scratch / "bad.bin").string() + " " +
                    (scratch / "bad.scr").string(),
                &out),
            1);
  EXPECT_NE(out.find("bad.scr:2: unknown name \"nowhere\""), std::string::npos) << out;
  EXPECT_FALSE(std::filesystem::exists(scratch / "bad.bin"));
}

// The front end's compiled screens against its item table, its texts and its common art:
// nothing to report.
TEST(ScreenCheck, Frontend) {
  const std::filesystem::path data(GLACIER_DATA_DIR);
  std::string command = std::string(GLACIER_SCREENCHECK) + " --items " + (data / "frontend/fe_items.sym").string() +
                        " --lang " + (data / "langh/masterWE.lan").string() + " --art " +
                        (data / "art/Fe/Common.o3d").string();
  int screens = 0;
  for (const auto& entry : std::filesystem::directory_iterator(data / "art/Fe"))
    if (entry.path().extension() == ".bin") {
      command += " " + entry.path().string();
      ++screens;
    }
  ASSERT_GT(screens, 0) << "no compiled front-end screens in " << data;
  std::string out;
  EXPECT_EQ(RunTool(command, &out), 0) << out;
  EXPECT_EQ(out, "screencheck: " + std::to_string(screens) + " screens clean\n");
}

// The pause menu's 23 compiled pages against its widget table, its texts and its art
// (the shared art and the clubs' large logos): nothing to report.
TEST(ScreenCheck, Pause) {
  const std::filesystem::path data(GLACIER_DATA_DIR);
  std::string command = std::string(GLACIER_SCREENCHECK) + " --items " + (data / "pause/pause_items.sym").string() +
                        " --lang " + (data / "langh/RudivozE.lan").string() + " --art " +
                        (data / "art/pause/PauseArt.o3d").string();
  for (const auto& entry : std::filesystem::directory_iterator(data / "art/pause/logos"))
    if (entry.path().extension() == ".o3d") command += " --art " + entry.path().string();
  int screens = 0;
  for (const auto& entry : std::filesystem::directory_iterator(data / "art/pause"))
    if (entry.path().extension() == ".bin") {
      command += " " + entry.path().string();
      ++screens;
    }
  EXPECT_EQ(screens, 23) << "MenuBack and Menu01 to Menu22 in " << data;
  std::string out;
  EXPECT_EQ(RunTool(command, &out), 0) << out;
  EXPECT_EQ(out, "screencheck: " + std::to_string(screens) + " screens clean\n");
}

}  // namespace
