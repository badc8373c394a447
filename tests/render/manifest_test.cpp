// The art manifest: sections found in the text (line ends, comments, text before the
// first header, a header cut short), variables expanded into paths with their limits,
// a section's files loaded with the section's load tag, lookups with the section's
// first object standing in, the loader list and the log.
#include "render/manifest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/data_files.h"
#include "o3d/recipe.h"
#include "opal3d/art_file.h"
#include "opal3d/inventory.h"
#include "opal3d/material.h"
#include "platform/log.h"
#include "support/read_text.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

using render::Manifest;

// Creates the missing parent folders first, since opening an output stream does not make them.
// Binary mode keeps the bytes exact, so a "\r\n" in a manifest text reaches the parser unchanged.
// The temporary stream closes at the end of the statement, so the file is complete when the
// function returns.
void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A data root of the test's own (the only place files are found), an empty inventory
// and a captured, quiet log; all put back afterwards.
class ManifestTest : public ::testing::Test {
 protected:
  // The locator's two folders are read before RecordStartup replaces them, because TearDown hands
  // them back. The locator, the log's quiet flag and the inventory are shared by the whole
  // process, so whatever is changed here has to be undone there.
  void SetUp() override {
    saved_startup_ = core::DataFileLocator::StartupDir();
    saved_root_ = core::DataFileLocator::DataRoot();
    core::DataFileLocator::RecordStartup("", scratch_.str());
    platform::SetLogQuiet(true);
    capture_ = std::make_unique<platform::LogCapture>();
    opal3d::InitInventory();
  }
  void TearDown() override {
    // Objects loaded by one test must not be found by name in the next, and a tag left set would
    // stamp objects loaded later.
    opal3d::g_Inventory.RemoveDynamicSections();
    opal3d::g_Inventory.loadTag = 0;
    capture_.reset();
    platform::SetLogQuiet(false);
    core::DataFileLocator::RecordStartup(saved_startup_, saved_root_);
  }

  // Writes a manifest into the data root and loads it.
  void LoadText(Manifest& m, const std::string& text) {
    // Load gets the path relative to the data root, which SetUp pointed at the scratch folder, so
    // both lines name the same file.
    WriteFile(scratch_ / "art/manifest.txt", text);
    m.Load("art/manifest.txt");
  }
  // An art file holding one material per name.
  void WriteMaterials(const std::string& path, const std::vector<std::string>& names) {
    std::string recipe;
    for (const std::string& n : names) recipe += "material " + n + " colour 0x102030\n";
    std::vector<uint8_t> bytes;
    std::string error;
    // An ASSERT in a helper returns from the helper only. If the recipe fails to build, the
    // failure is recorded and no file is written, but the calling test goes on.
    ASSERT_TRUE(o3d::BuildRecipe(recipe, ".", &bytes, &error)) << error;
    WriteFile(scratch_ / path, std::string(bytes.begin(), bytes.end()));
  }
  std::string Log() const { return capture_->Text(); }

  support::ScratchDir scratch_;
  std::unique_ptr<platform::LogCapture> capture_;
  std::string saved_startup_;
  std::string saved_root_;
};

// A manifest for tests that need no loaders and no log file.
std::unique_ptr<Manifest> NewManifest(int loaders = 8) {
  // A new Manifest starts in mode 3, which also writes a log file, so the mode is lowered before
  // any call that could log.
  auto m = std::make_unique<Manifest>(loaders);
  m->SetLogMode(Manifest::kLogDebugger);
  return m;
}

// One manifest text and what parsing it should give. The status is compared as a plain number: 0
// for a text that parses, 2 where a header has no closing bracket on its own line.
struct ParseCase {
  const char* label;
  const char* text;
  int32_t status;
  std::vector<std::string> sections;  // in file order
};

// GoogleTest finds this overload by argument type and prints the label in failure messages instead
// of a dump of the struct's bytes.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.label; }

class ManifestParse : public ManifestTest, public ::testing::WithParamInterface<ParseCase> {};

// The section count is asserted before the loop, because the loop uses one index for both the
// manifest's sections and the expected names.
TEST_P(ManifestParse, FindsSections) {
  const ParseCase& c = GetParam();
  auto m = NewManifest();
  LoadText(*m, c.text);
  EXPECT_EQ(m->GetStatus(), c.status);
  ASSERT_EQ(m->GetSectionCount(), c.sections.size());
  for (size_t i = 0; i < c.sections.size(); ++i) EXPECT_EQ(m->GetSectionName(i), c.sections[i]) << i;
}

// The cases fix where a header may begin and end. "x[1].o3d" opens no section because its bracket
// is not at the start of the line, and text after the closing bracket is ignored. In "[b\ny.o3d]"
// the bracket on the next line does not close the header, so only "a" is kept. The labels become
// test names, so they must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Texts, ManifestParse,
    ::testing::Values(ParseCase{"crlf_and_empty_lines", "[a]\r\n\r\n\r\nx.o3d\r\n\r\n[b]\r\ny.o3d\r\n", 0, {"a", "b"}},
                      ParseCase{"text_before_first_header", "# comment\nstray.o3d\n[a] rest of line\nx.o3d", 0, {"a"}},
                      ParseCase{"bracket_inside_a_path_line", "[a]\nx[1].o3d\n[b]\n", 0, {"a", "b"}},
                      ParseCase{"last_header_cut_short", "[a]\nx.o3d\n[b\ny.o3d]\n", 2, {"a"}},
                      ParseCase{"header_cut_short_at_the_end", "[a]\nx.o3d\n[bro", 2, {"a"}},
                      ParseCase{"empty", "", 0, {}}),
    [](const auto& info) { return std::string(info.param.label); });

// A broken header stops the parse without discarding what was found before it. The name logged is
// what follows the bracket up to the end of that line, here "broken".
TEST_F(ManifestTest, ParseErrorLogsThePartialNameAndKeepsEarlierSections) {
  WriteMaterials("art/a.o3d", {"first"});
  auto m = NewManifest();
  m->AddLoader(std::make_unique<opal3d::tMaterialLoader>());
  LoadText(*m, "[a]\nart/a.o3d\n[broken\nart/b.o3d\n");
  EXPECT_EQ(m->GetStatus(), Manifest::kParseError);
  EXPECT_NE(Log().find("manifest : parse error at section broken\n"), std::string::npos) << Log();
  // The section before stays usable, and its body ends at the broken header.
  m->LoadSection("a");
  // The status describes the latest call, so a successful LoadSection replaces the parse error.
  EXPECT_EQ(m->GetStatus(), Manifest::kOk);
  // One result, not two: "art/b.o3d" stands after the broken header and must not be taken as a
  // file of section "a".
  ASSERT_EQ(m->GetLastFiles().size(), 1u);
  EXPECT_EQ(m->GetLastFiles()[0].path, "art/a.o3d");
}

// A section's tag is its position in the file counted from 1, which leaves 0 to mean "no such
// section". The second "one" can't be reached by name but still takes number 3, and the over-long
// name takes 4, so "last" is 5.
TEST_F(ManifestTest, SectionNumbersAndNames) {
  auto m = NewManifest();
  LoadText(*m, "[one]\n[two]\n[one]\n[a_section_name_of_32_characters_]\n[last]\n");
  EXPECT_EQ(m->GetSectionTag("one"), 1);  // the first of two of one name
  EXPECT_EQ(m->GetSectionTag("two"), 2);
  EXPECT_EQ(m->GetSectionTag("ONE"), 0);  // exact case
  // An over-long name is logged and never matched, but still counts in the numbering.
  EXPECT_EQ(m->GetSectionTag("a_section_name_of_32_characters_"), 0);
  EXPECT_EQ(m->GetSectionTag("last"), 5);
  EXPECT_EQ(Log().find("section name too long") != std::string::npos, true);
}

// A manifest that can't be opened leaves the section list as it was. The first half shows this
// with an empty list, where the following LoadSection fails with its own status; the second half
// shows that "kept" is still number 1 after the failed Load.
TEST_F(ManifestTest, MissingManifestKeepsThePreviousSections) {
  auto m = NewManifest();
  m->Load("art/none.txt");
  EXPECT_EQ(m->GetStatus(), Manifest::kNotOpened);
  EXPECT_EQ(capture_->CountContaining("manifest : couldn't load manifest art/none.txt"), 1);
  m->LoadSection("default");
  EXPECT_EQ(m->GetStatus(), Manifest::kSectionNotFound);
  EXPECT_EQ(capture_->CountContaining("manifest : couldn't load section default"), 1);

  LoadText(*m, "[kept]\n");
  m->Load("art/none.txt");
  EXPECT_EQ(m->GetSectionTag("kept"), 1);
}

// ExpandPath works on a string alone, so this test needs no data root or inventory. "away" is set
// twice to show that the later value wins.
TEST(ManifestPaths, VariablesExpand) {
  auto m = NewManifest();
  ASSERT_TRUE(m->SetVariable("away", "zzz"));
  ASSERT_TRUE(m->SetVariable("home", "xy"));
  ASSERT_TRUE(m->SetVariable("away", "abc"));  // replaced, not added
  // 31 characters is the longest name and the longest value accepted; the cases below use both at
  // that limit.
  const std::string long_name(31, 'n');
  ASSERT_TRUE(m->SetVariable(long_name.c_str(), std::string(31, 'v').c_str()));
  struct Case {
    std::string line;
    bool ok;
    std::string path;
  };
  // An unset variable expands to nothing and is not an error. "$(aw" gives an empty value although
  // "away" is set, so names match whole and not by prefix. The 511-character limit applies to the
  // expanded path: 500 characters plus a 31-character value make 531, which is refused.
  const std::vector<Case> cases = {
      {"art/stadium/logos/logo$(away)t.png", true, "art/stadium/logos/logoabct.png"},
      {"$(home)$(away)$(home)/x", true, "xyabcxy/x"},
      {"logo$(nobody)t.png", true, "logot.png"},
      {"a$(away", true, "aabc"},  // unterminated: the name runs to the end of the line
      {"a$(aw", true, "a"},
      {"cost$5 and$", true, "cost$5 and$"},  // only "$(" starts a reference
      {"a$()b", true, "ab"},
      {"x$(" + long_name + ")", true, "x" + std::string(31, 'v')},
      {"x$(" + long_name + "n)", false, ""},  // a name over 31 characters
      {std::string(511, 'p'), true, std::string(511, 'p')},
      {std::string(512, 'p'), false, ""},
      {std::string(500, 'p') + "$(" + long_name + ")", false, ""},  // too long once expanded
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(m->ExpandPath(c.line, &out), c.ok) << c.line;
    // On refusal only the return value is checked, so callers should not count on what `out` then
    // holds.
    if (c.ok) {
      EXPECT_EQ(out, c.path) << c.line;
    }
  }
}

// The three refused calls come first and must not use up a place, since the loop then fills the
// table with exactly kVariableCapacity names. Once it is full, a new name is refused but an
// existing one can still be changed.
TEST(ManifestPaths, VariableLimitsAreRefused) {
  platform::SetLogQuiet(true);
  platform::LogCapture capture;
  auto m = NewManifest();
  EXPECT_FALSE(m->SetVariable(std::string(32, 'n').c_str(), "v"));
  EXPECT_FALSE(m->SetVariable("n", std::string(32, 'v').c_str()));
  EXPECT_FALSE(m->SetVariable("", "v"));
  for (int i = 0; i < Manifest::kVariableCapacity; ++i) {
    EXPECT_TRUE(m->SetVariable(("v" + std::to_string(i)).c_str(), "x")) << i;
  }
  EXPECT_FALSE(m->SetVariable("one_too_many", "x"));
  EXPECT_TRUE(m->SetVariable("v31", "y"));  // an existing name still takes a new value
  std::string out;
  // "v31" gives its new value "y" and the refused name gives nothing, so the result "y" proves
  // both that the change took effect and that "one_too_many" was not stored.
  ASSERT_TRUE(m->ExpandPath("$(v31)$(one_too_many)", &out));
  EXPECT_EQ(out, "y");
  // A full table has a log line of its own, so the other message is counted three times and not
  // four.
  EXPECT_EQ(capture.CountContaining("manifest : too many variables : one_too_many"), 1);
  EXPECT_EQ(capture.CountContaining("manifest : variable refused"), 3);
  platform::SetLogQuiet(false);
}

// "default" stands second in the file and is loaded first, so the tags checked at the end can only
// come from the position in the file, not from the load order.
TEST_F(ManifestTest, LoadSectionStampsItsNumberAndReportsFailedFiles) {
  WriteMaterials("art/a.o3d", {"alpha", "beta"});
  WriteMaterials("art/teams/logoabct.o3d", {"logo"});
  WriteMaterials("art/b.o3d", {"second"});
  WriteFile(scratch_ / "art/bad.o3d", "not an art file");
  auto m = NewManifest();
  m->AddLoader(std::make_unique<opal3d::tMaterialLoader>());
  m->SetVariable("away", "abc");
  LoadText(*m,
           "[other]\nart/b.o3d\n"
           "[default]\n# a comment\n\nart/a.o3d\nart/missing.o3d\nart/teams/logo$(away)t.o3d\nart/bad.o3d\n");

  m->LoadSection("default");
  // One bad file marks the whole section as failed but does not stop it: the logo after the
  // missing file is still loaded.
  EXPECT_EQ(m->GetStatus(), Manifest::kFileFailed);
  // The inventory's current tag is back at 0 even after a failed section, so objects made later
  // are not stamped as belonging to it.
  EXPECT_EQ(opal3d::g_Inventory.loadTag, 0);
  using O = Manifest::FileOutcome;
  const std::vector<Manifest::FileResult>& files = m->GetLastFiles();
  // Four results for six lines: the comment and the empty line produce none, while files that fail
  // keep their place in the list.
  ASSERT_EQ(files.size(), 4u);
  EXPECT_EQ(files[0].path, "art/a.o3d");
  EXPECT_EQ(files[0].outcome, O::kLoaded);
  EXPECT_EQ(files[1].outcome, O::kNotFound);
  EXPECT_EQ(files[2].path, "art/teams/logoabct.o3d");
  EXPECT_EQ(files[2].outcome, O::kLoaded);
  EXPECT_EQ(files[3].outcome, O::kNotParsed);
  EXPECT_EQ(capture_->CountContaining("manifest : Could not load file : art/missing.o3d"), 1);
  EXPECT_EQ(capture_->CountContaining("manifest : Could not parse data in file : art/bad.o3d"), 1);

  m->LoadSection("other");
  EXPECT_EQ(m->GetStatus(), Manifest::kOk);
  // The materials of "default" are still present with tag 2 after "other" was loaded with tag 1,
  // so loading a section neither removes nor restamps the objects of an earlier one.
  for (const auto& [name, tag] : {std::pair{"alpha", 2}, {"beta", 2}, {"logo", 2}, {"second", 1}}) {
    const opal3d::tNamedEntity* object = m->FindObject(opal3d::INVMAT, name);
    ASSERT_NE(object, nullptr) << name;
    EXPECT_EQ(object->GetLoadTag(), tag) << name;
    EXPECT_TRUE(object->IsOwned()) << name;
  }
}

// FindObject returns null for an unknown name, while FindObjectOrDefault returns the first object
// of that inventory section.
TEST_F(ManifestTest, LookupsFallBackToTheSectionsFirstObject) {
  WriteMaterials("art/a.o3d", {"first", "second"});
  auto m = NewManifest();
  m->AddLoader(std::make_unique<opal3d::tMaterialLoader>());
  LoadText(*m, "[default]\nart/a.o3d\n");
  m->LoadSection("default");
  ASSERT_EQ(m->GetStatus(), Manifest::kOk);

  const opal3d::tNamedEntity* second = m->FindObjectOrDefault(opal3d::INVMAT, "second");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetUid(), opal3d::NameToUid("second"));
  EXPECT_EQ(m->GetStatus(), Manifest::kOk);

  EXPECT_EQ(m->FindObject(opal3d::INVMAT, "absent"), nullptr);
  EXPECT_EQ(m->GetStatus(), Manifest::kObjectNotFound);

  const opal3d::tNamedEntity* stand_in = m->FindObjectOrDefault(opal3d::INVMAT, "absent");
  ASSERT_NE(stand_in, nullptr);
  EXPECT_EQ(stand_in->GetUid(), opal3d::NameToUid("first"));
  EXPECT_EQ(m->GetStatus(), Manifest::kObjectNotFound);
  EXPECT_EQ(capture_->CountContaining("manifest : Object absent not found in inventory INVMAT : substituting default"),
            1);

  // Only materials were loaded, so the image section has no first object to offer and the result
  // is null. Callers must therefore still check the pointer.
  EXPECT_EQ(m->FindObjectOrDefault(opal3d::INVIMG, "absent"), nullptr);
  EXPECT_EQ(m->GetStatus(), Manifest::kObjectNotFound);
  EXPECT_EQ(capture_->CountContaining("manifest : Default object not found in inventory INVIMG : aborting"), 1);
  EXPECT_EQ(m->FindObjectOrDefault(opal3d::kNoSection, "absent"), nullptr);
}

// Counts its deletions.
struct CountingLoader : opal3d::tInventoryLoader {
  // Starts with `owned` at 0 so that the test can see AddLoader set it to 1. The counter belongs
  // to the test and must outlive each loader that points to it.
  explicit CountingLoader(int* deleted) : deleted_(deleted) { owned = 0; }
  ~CountingLoader() override { ++*deleted_; }
  uint32_t Load(opal3d::tChunkReader*, uint32_t*) override { return opal3d::kLoadNotMine; }
  int* deleted_;
};

// AddLoader takes ownership whether or not it succeeds. The count of deletions runs 1 for the
// refused loader, 3 after ClearLoaders deletes the two held, and 4 once the manifest itself is
// gone.
TEST(ManifestLoaders, OwnedFlagCapacityAndClear) {
  platform::SetLogQuiet(true);
  platform::LogCapture capture;
  int deleted = 0;
  {
    auto m = NewManifest(2);
    auto first = std::make_unique<CountingLoader>(&deleted);
    // The raw pointer is taken before the move, which leaves `first` empty. It is valid until
    // ClearLoaders deletes the loader.
    CountingLoader* kept = first.get();
    EXPECT_TRUE(m->AddLoader(std::move(first)));
    EXPECT_EQ(kept->owned, 1u);
    EXPECT_TRUE(m->AddLoader(std::make_unique<CountingLoader>(&deleted)));
    EXPECT_FALSE(m->AddLoader(std::make_unique<CountingLoader>(&deleted)));  // full: refused and deleted
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(m->GetLoaderCount(), 2);
    m->ClearLoaders();
    EXPECT_EQ(deleted, 3);
    EXPECT_EQ(m->GetLoaderCount(), 0);
    EXPECT_TRUE(m->AddLoader(std::make_unique<CountingLoader>(&deleted)));
  }
  EXPECT_EQ(deleted, 4);  // the destructor deletes the rest
  EXPECT_EQ(capture.CountContaining("manifest : too many loaders"), 1);
  platform::SetLogQuiet(false);
}

// Bit 1 of the mode sends lines to the debugger output, which the capture sees, and bit 2 sends
// them to the log file. The steps go through 3, 1, 2 and 0 and look at both places.
TEST_F(ManifestTest, LogFileFollowsTheLogMode) {
  const fs::path log = scratch_ / "logs/manifest.log";
  fs::create_directories(log.parent_path());
  // The log folder is shared by all manifests, so the old value is kept and put back at the end.
  // It is set before the manifest is made, because a new one starts in mode 3.
  const std::string saved_dir = render::ManifestLogDirectory();
  render::SetManifestLogDirectory(log.parent_path().string());
  {
    Manifest m(4);  // mode 3: the log file in the log folder, and the debugger output
    EXPECT_EQ(m.GetLogMode(), 3);
    m.LoadSection("a");
    // The file is read while the manifest still exists, so a line has to be written out by the
    // time LoadSection returns.
    EXPECT_EQ(support::ReadText(log.string()), "manifest : couldn't load section a\n");
    m.SetLogMode(1);  // closed; lines go to the debugger output only
    m.LoadSection("b");
    EXPECT_EQ(support::ReadText(log.string()), "manifest : couldn't load section a\n");
    m.SetLogMode(2);  // made again: earlier contents lost
    m.LoadSection("c");
    EXPECT_EQ(support::ReadText(log.string()), "manifest : couldn't load section c\n");
    EXPECT_EQ(capture_->CountContaining("couldn't load section c"), 0);
    m.SetLogMode(0);
    m.LoadSection(std::string(2000, 'x').c_str());  // silent
    EXPECT_EQ(capture_->CountContaining("xxxx"), 0);
    m.SetLogMode(1);
    m.LoadSection(std::string(2000, 'y').c_str());  // a line is at most 1023 characters
    const std::string text = Log();
    // The text before the name is 33 characters long. With 1022 - 33 = 989 letters and the
    // newline, the line comes to 1023 characters; the check after it makes sure that not even one
    // more letter got through.
    EXPECT_NE(text.find("manifest : couldn't load section " + std::string(1022 - 33, 'y') + "\n"), std::string::npos);
    EXPECT_EQ(text.find(std::string(1022 - 32, 'y')), std::string::npos);
  }
  render::SetManifestLogDirectory(saved_dir);
  {
    // With no log folder, no file is written anywhere.
    Manifest m(4);
    m.LoadSection("a");
  }
  EXPECT_EQ(support::ReadText(log.string()), "manifest : couldn't load section c\n");
}

}  // namespace

namespace {

// The tags a section load stamps, handed out for the scene's unload to purge.
class ManifestTags : public ManifestTest {};

// The tags are listed in the order the sections were first loaded. "second" is number 3 because
// the unused section takes 2, hence {3, 1}. Loading it again adds nothing, and neither does a
// section that does not exist.
TEST_F(ManifestTags, EachStampedTagIsListedOnceUntilCleared) {
  WriteMaterials("art/a.o3d", {"alpha"});
  WriteMaterials("art/b.o3d", {"beta"});
  auto m = NewManifest();
  m->AddLoader(std::make_unique<opal3d::tMaterialLoader>());
  LoadText(*m, "[first]\nart/a.o3d\n[unused]\n[second]\nart/b.o3d\n");
  EXPECT_TRUE(m->LoadedSectionTags().empty());
  m->LoadSection("second");
  m->LoadSection("first");
  m->LoadSection("second");
  m->LoadSection("missing");
  EXPECT_EQ(m->LoadedSectionTags(), (std::vector<uint8_t>{3, 1}));
  // The listed tags are the ones the objects carry, so purging them removes both.
  for (uint8_t tag : m->LoadedSectionTags()) opal3d::g_Inventory.PurgeTag(tag);
  EXPECT_EQ(m->FindObject(opal3d::INVMAT, "alpha"), nullptr);
  EXPECT_EQ(m->FindObject(opal3d::INVMAT, "beta"), nullptr);
  // Clearing resets the record of what was listed, so a section loaded afterwards is listed again.
  m->ClearLoadedTags();
  EXPECT_TRUE(m->LoadedSectionTags().empty());
  m->LoadSection("first");
  EXPECT_EQ(m->LoadedSectionTags(), (std::vector<uint8_t>{1}));
}

// Tags are kept in a uint8_t, so 255 is the highest that fits; 256 would wrap to 0, the value the
// inventory's tag has when no section is loading. The text holds "first" as 1, s2 to s255 as 2 to
// 255, and "late" as 256.
TEST_F(ManifestTags, ASectionNumberedPast255IsRefused) {
  WriteMaterials("art/a.o3d", {"alpha"});
  WriteMaterials("art/late.o3d", {"late"});
  std::string text = "[first]\nart/a.o3d\n";
  for (int i = 2; i <= 255; ++i) text += "[s" + std::to_string(i) + "]\n";
  text += "[late]\nart/late.o3d\n";
  auto m = NewManifest();
  m->AddLoader(std::make_unique<opal3d::tMaterialLoader>());
  LoadText(*m, text);
  // The lookup by name still reports the full number; the limit applies only when the section is
  // to be loaded.
  ASSERT_EQ(m->GetSectionTag("late"), 256);
  // This section has no files, yet loading it succeeds and lists its tag, which shows that 255
  // itself is still accepted.
  m->LoadSection("s255");
  EXPECT_EQ(m->GetStatus(), Manifest::kOk);
  m->LoadSection("late");
  EXPECT_EQ(m->GetStatus(), Manifest::kSectionNotFound);
  EXPECT_EQ(capture_->CountContaining("manifest : section number too high : late"), 1);
  // The refusal comes before any file is read: no material, no file result, no new tag in the
  // list, and the inventory's current tag still 0.
  EXPECT_EQ(m->FindObject(opal3d::INVMAT, "late"), nullptr);
  EXPECT_TRUE(m->GetLastFiles().empty());
  EXPECT_EQ(m->LoadedSectionTags(), (std::vector<uint8_t>{255}));
  EXPECT_EQ(opal3d::g_Inventory.loadTag, 0);
}

}  // namespace
