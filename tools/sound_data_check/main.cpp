// sound_data_check DIR: loads the sound data under the data root DIR through the
// game's own readers on a silent output and checks that everything the sound
// layer asks for is there: the two sound sets' samples, the crowd's cue file,
// the crowd clips, the music tracks and their cue file, the speech archives and
// the colour commentary's script.
// The lists come from the sound layer's own tables. It prints a line per category
// and each miss, then "missing: N"; it exits 0 only when nothing is missing.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/core_file.h"
#include "core/block_heap.h"
#include "core/data_files.h"
#include "core/qsp.h"
#include "core/qsp_host.h"
#include "core/timer_wheel.h"
#include "platform/sound/audio_sink.h"
#include "ancpack/phrase_manifest.h"
#include "present/info_boxes.h"
#include "sound/announcer.h"
#include "sound/arena_effects.h"
#include "sound/colour_commentary.h"
#include "sound/clip_groups.h"
#include "sound/music_player.h"
#include "sound/sound_dispatcher.h"
#include "sound/sound_manager.h"
#include "tympan/anc_file.h"
#include "tympan/crowd_cues.h"
#include "tympan/io_request.h"
#include "tympan/sample.h"
#include "tympan/sound_device.h"
#include "tympan/wave_bank_player.h"
#include "tympan/wave_reader.h"

namespace {

// Runs every check in one pass and turns the total of misses into the exit code. main points the
// file locator at DIR, then hands each step a Report, which counts tests and keeps the text of
// each failed one; a failure is recorded and the run goes on to the next category. The arena
// SetDevice loaded in the sets step is used again by the crowd step, so the sets come first. The
// other steps read their own files: the speech step, for one, collects the ids the announcer can
// ask for and compares them with those its archives hold.
const char kUsage[] =
    "usage: sound_data_check DIR\n"
    "  Loads the sound data under the data root DIR (the folder holding sound/) through the\n"
    "  game's own readers, on a silent output, and checks it against the sound layer's tables:\n"
    "  sets        both sound sets load; every sound the menus, the match's effect rows, saves,\n"
    "              contacts, rink, fireworks and pause menu play is there, resident, PCM, with\n"
    "              no hardware flag and no envelope; the rink loops and the menu loop loop\n"
    "  crowd       sound/hockey.crd loads; every cue the sound layer sends has a sequence,\n"
    "              every variant is in the arena set, and the quietest level has an ambience\n"
    "              loop of at least 1 s with a volume above 0\n"
    "  clips       the 65 crowd clips open as WAVE files\n"
    "  music       the 4 front-end and the arena tracks open as 22050 Hz stereo 16-bit WAVE\n"
    "              files; sound/DORCH02.cds is there\n"
    "  speech      the announcer's and the names' archives load, and for the\n"
    "              league under DIR every phrase the announcer can ask for is in them: team\n"
    "              names, both names of every player, numbers 0-99 of both sets, every time\n"
    "              m:ss to 59:59, penalty names, game phases and lines\n"
    "  It prints a line per category, one per miss, and ends with \"missing: N\";\n"
    "  exit 0 when nothing is missing, 1 otherwise (2 for a bad command line).\n";

// The result of one category. Each failed Check adds one line to misses, and the number of lines,
// not a flag, is what main sums up.
struct Report {
  explicit Report(std::string name) : category(std::move(name)) {}
  std::string category;
  unsigned checked = 0;
  std::vector<std::string> misses;

  // Counts the test whether it passes or not. The text is built by the caller either way but kept
  // only on failure, so it is worded as the fault.
  void Check(bool ok, const std::string& what) {
    ++checked;
    if (!ok) misses.push_back(what);
  }
};

// The data file's path through the locator (any case), empty when missing.
std::string Resolve(const std::string& name) {
  std::string path;
  return core::DataFileLocator::ResolvePath(name.c_str(), path) ? path : std::string();
}

// Replaces out with the file's raw bytes. False means the file could not be opened; an empty file
// gives true and no bytes, which leaves the verdict to the parser that gets them.
bool ReadAll(const std::string& path, std::vector<std::uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), {});
  return true;
}

// Opens a data file through the file layer and its WAVE reader; the format when
// it is a WAVE file, an error otherwise.
bool OpenWave(const std::string& name, platform::WaveFormat* format, std::string* error) {
  core::FileBackend& backend = core::StdioFileBackend();
  void* file = backend.Open(name.c_str());
  if (!file) {
    *error = "not found";
    return false;
  }
  std::unique_ptr<tympan::WaveReader> reader = tympan::WaveReader::Open(backend, file, true, 0, error);
  // The reader's own error text is passed on here, and format stays as the caller left it: it is
  // written only on success.
  if (!reader) return false;
  *format = reader->format();
  return true;
}

// One sound a set must hold. loop adds a test that the sample loops; false asks nothing about
// looping. why only goes into the text of a miss.
struct Want {
  std::uint32_t id;
  bool loop;
  const char* why;
};

// A set's device: loads the set file and its banks from the folder of set_file.
class SetDevice {
 public:
  // Takes the steps in a fixed order: find the folder, open the device on a sink that plays
  // nothing, load the set file, then load the banks from the same folder. The first failure sets
  // error and returns with loaded_ still false.
  bool Load(const std::string& set_file, std::string* error) {
    const std::filesystem::path dir = sound::LocateDataDir(set_file, "qsgio.wap");
    if (dir.empty()) {
      *error = "not found";
      return false;
    }
    if (device_.Init(0, std::make_unique<platform::NullSink>()) != 0) {
      *error = "the silent output does not open";
      return false;
    }
    request_.operation = tympan::kIoOpen;
    request_.mode = 0;
    request_.name = (dir / "qsgio.wap").string();
    if (device_.LoadSoundFile(&request_) != 0) {
      *error = "the set file does not load";
      return false;
    }
    if (device_.LoadBankSet(sound::kDefaultBankSet, dir.string()) != 0) {
      *error = "its banks do not load";
      return false;
    }
    loaded_ = true;
    return true;
  }
  // Gives null for a set that did not load completely, as for an id it lacks, so after a failed
  // Load each wanted sound is reported missing too.
  const tympan::Sample* Find(std::uint32_t id) { return loaded_ ? device_.FindSample(id) : nullptr; }

 private:
  tympan::SoundDevice device_;
  tympan::IoRequest request_;
  // Set only after both the set file and its banks are in; until then Find does not ask the
  // device.
  bool loaded_ = false;
};

// Looks up each wanted id and tests its properties one by one, so a single bad sample can give
// several misses. A sample that is there counts as four tests, or five when it has to loop; an
// absent one counts as one.
void CheckSamples(Report& r, SetDevice& set, const char* set_name, const std::vector<Want>& wants) {
  std::set<std::uint32_t> seen;
  for (const Want& w : wants) {
    // The tables may name a sound more than once. The first entry for an id decides the reason
    // printed and whether looping is tested; later ones are skipped.
    if (!seen.insert(w.id).second) continue;
    const std::string what = std::string(set_name) + " sound " + std::to_string(w.id) + " (" + w.why + ")";
    const tympan::Sample* s = set.Find(w.id);
    // The tests below read through the pointer, so an absent sample ends here with its one miss.
    if (!s) {
      r.Check(false, what + ": not in the set");
      continue;
    }
    r.Check(!s->not_resident, what + ": not resident");
    r.Check(s->format.format_tag == platform::kWaveFormatPcm, what + ": not PCM");
    r.Check((s->flags & tympan::kSampleHardware) == 0, what + ": wants hardware mixing");
    r.Check(s->envelope_mode == tympan::kEnvelopeNone, what + ": has an envelope");
    if (w.loop) r.Check(s->loop != 0, what + ": does not loop");
  }
}

// Splits each menu table value into a sample id, its low byte, and the loop flag kept in the same
// number. Negative entries stand for no sound and are passed over before the cast to unsigned.
std::vector<Want> FrontEndWants() {
  std::vector<Want> wants;
  for (int sound : sound::kMenuEffects)
    if (sound >= 0)
      wants.push_back({static_cast<std::uint32_t>(sound & 0xFF), (sound & sound::kMenuLoop) != 0, "menu effect"});
  return wants;
}

// Gathers the ids from the match's effect tables, where a row's count says how many of its ids are
// in use. Repeats between tables are left in, since CheckSamples drops them.
std::vector<Want> ArenaWants() {
  std::vector<Want> wants;
  // Entries made through this helper ask nothing about looping; the rink loops at the end are
  // pushed directly because they must loop.
  const auto add = [&](std::uint32_t id, const char* why) { wants.push_back({id, false, why}); };
  for (const sound::EffectRow& row : sound::kEffectRows)
    for (std::uint32_t i = 0; i < row.count; ++i) add(row.ids[i], "event effect");
  for (const sound::EffectRow& row : sound::kSaveEffects)
    for (std::uint32_t i = 0; i < row.count; ++i) add(row.ids[i], "save");
  for (std::uint32_t id : {sound::kStoppageEffect, sound::kGameEndEffect, sound::kFrameEffect}) add(id, "stoppage");
  for (std::uint32_t id : sound::kPassEffects) add(id, "pass");
  add(sound::kQuickCheerEffect, "cheer");
  for (std::uint32_t id : sound::kCheerEffects) add(id, "cheer");
  for (std::uint32_t id : sound::kIntensityEffects) add(id, "intensity cheer");
  for (std::uint32_t id : sound::kPauseEffects) add(id, "pause menu");
  for (const sound::ContactRow& row : sound::kContactRows) {
    add(row.effect, "contact");
    // A second effect of 0 means the row has none, so it must not be looked up as sound 0.
    if (row.second_effect != 0) add(row.second_effect, "contact");
  }
  for (std::uint32_t id : sound::kAlternatingContact) add(id, "contact");
  add(sound::kStickContact, "contact");
  for (std::uint32_t id : sound::kStickEffects) add(id, "contact");
  add(51, "fireworks");
  for (std::uint32_t id : {16u, 17u, 18u}) wants.push_back({id, true, "rink loop"});
  return wants;
}

// Needs the arena set loaded beforehand, since variants and ambience loops are looked up in it. A
// missing or refused cue file is a single miss and ends the category, as nothing after it could be
// tested.
void CheckCrowd(Report& r, SetDevice& arena) {
  std::vector<std::uint8_t> bytes;
  const std::string path = Resolve("sound\\hockey.crd");
  if (path.empty() || !ReadAll(path, bytes)) {
    r.Check(false, "sound/hockey.crd: not found");
    return;
  }
  tympan::CueBank bank;
  std::string error;
  if (!tympan::CueBank::Parse(bytes, &bank, &error)) {
    r.Check(false, "sound/hockey.crd: refused: " + error);
    return;
  }
  bank.Link();
  // Counts the successful parse as one test, matching the one counted when the file is refused.
  r.Check(true, "");
  for (std::uint8_t cue : sound::kCrowdCues) {
    // The player's command numbers from kFirstCue are the cue table's rows.
    const std::size_t row = cue - tympan::WaveBankPlayer::kFirstCue;
    // The order of the conditions matters: a cue below kFirstCue would wrap to a huge row, and the
    // size test must come before the table is indexed.
    r.Check(cue >= tympan::WaveBankPlayer::kFirstCue && row < bank.cues.size() &&
                bank.cues[row] != tympan::CueBank::kNoSequence,
            "crowd cue " + std::to_string(cue) + ": no sequence");
  }
  // Several slots can share a variant, so the set makes each id count, and be reported, once.
  std::set<std::uint32_t> variants(bank.variants.begin(), bank.variants.end());
  for (std::uint32_t id : variants)
    r.Check(arena.Find(id) != nullptr, "crowd variant " + std::to_string(id) + ": not in the arena set");
  bool ambience = false;
  for (const tympan::SoundSlot& slot : bank.slots) {
    // Keeps the slots whose level range includes 0: a range of 0 to 2 qualifies, one of 1 to 3
    // does not.
    if (!slot.is_ambience() || slot.lowest_level > 0 || slot.highest_level < 0) continue;
    for (std::uint32_t v = 0; v < slot.variant_count; ++v) {
      const tympan::Sample* s = arena.Find(bank.variants[slot.first_variant + v]);
      // Besides dropping samples that are absent or do not loop, this keeps zeros out of the two
      // divisions below.
      if (!s || !s->loop || s->format.block_align == 0 || s->format.samples_per_sec == 0) continue;
      // Bytes over bytes per frame gives frames, and frames over the rate gives seconds. With
      // 44100 bytes of 16-bit mono at 22050 Hz, that is 44100 / 2 / 22050 = 1.0, just long enough.
      // The cast to double keeps the fraction: 0.9 s must not be cut to 0 or rounded up.
      const double seconds = static_cast<double>(s->data_size) / s->format.block_align / s->format.samples_per_sec;
      if (seconds >= 1.0) ambience = true;
    }
  }
  r.Check(ambience, "crowd ambience: no loop of at least 1 s holds level 0");
  r.Check(bank.ambience_volume[0] > 0, "crowd ambience: the volume of level 0 is 0");
}

void CheckClips(Report& r) {
  // Clip numbers start at 1 and include kCrowdClipCount itself.
  for (std::uint32_t clip = 1; clip <= sound::kCrowdClipCount; ++clip) {
    const std::string name = "sound\\crowd\\" + sound::CrowdClipFileName(clip);
    platform::WaveFormat format;
    std::string error;
    r.Check(OpenWave(name, &format, &error), name + ": " + error);
  }
}

void CheckMusic(Report& r) {
  std::set<std::string> seen;
  const auto track = [&](const std::string& name) {
    // Names are compared with their folder, so a track listed twice in one table is opened once,
    // while the same file name in the other folder is a separate track.
    if (!seen.insert(name).second) return;
    platform::WaveFormat format;
    std::string error;
    if (!OpenWave(name, &format, &error)) {
      r.Check(false, name + ": " + error);
      return;
    }
    r.Check(format.format_tag == platform::kWaveFormatPcm && format.samples_per_sec == 22050 && format.channels == 2 &&
                format.bits_per_sample == 16,
            name + ": not 22050 Hz stereo 16-bit PCM");
  };
  for (std::string_view name : sound::kFrontEndTracks) track("sound\\" + std::string(name));
  for (std::string_view name : sound::kArenaTracks) track("sound\\music\\" + std::string(name));
  r.Check(!Resolve("sound\\DORCH02.cds").empty(), "sound/DORCH02.cds: not found");
}

// The archive's phrase ids, or nothing when it does not load.
bool LoadArchive(Report& r, const char* name, std::set<std::uint32_t>* ids) {
  std::vector<std::uint8_t> bytes;
  const std::string path = Resolve(name);
  if (path.empty() || !ReadAll(path, bytes)) {
    r.Check(false, std::string(name) + ": not found");
    return false;
  }
  tympan::AncHeader header;
  std::vector<tympan::AncEntry> table;
  std::string error;
  const bool ok = tympan::anc::ReadIndex(bytes, &header, &table, &error);
  r.Check(ok, std::string(name) + ": refused: " + error);
  if (!ok) return false;
  for (std::size_t i = 0; i < table.size(); ++i) {
    // In a dense archive the id follows from the position: with first at 100, entry 3 must carry
    // 103, and an entry with another id is ignored.
    if (header.dense() && table[i].id != header.first + i) continue;  // an id the archive skips
    // An entry of size 0 has no sound behind it, so its id does not count as held.
    if (table[i].size != 0) ids->insert(table[i].id);
  }
  r.Check(!ids->empty(), std::string(name) + ": holds no phrase");
  return true;
}

// Every phrase the announcer can ask for in a match of the default league: each team's
// names in both sides' calls, both recordings of every player's name, jersey numbers
// 0-99 in both sets, every time m:ss for m 0-59 after both openings, every penalty
// name, every game phase and the fixed line. The ids come from the announcer's own
// AnnouncerPhrases, asked every request those can make.
void CheckSpeech(Report& r, const std::string& data_root) {
  std::set<std::uint32_t> announcer;
  const bool a0 = LoadArchive(r, "sound\\qsann0.anc", &announcer);
  const bool a1 = LoadArchive(r, "sound\\qsann1.anc", &announcer);
  // Both archives are loaded before this test, so a run reports trouble with either one. With only
  // one loaded, every phrase of the other would show up as a false miss.
  if (!a0 || !a1) return;
  ancpack::LeagueNames league;
  std::string error;
  if (!ancpack::ReadLeagueNames(data_root, &league, &error)) {
    r.Check(false, "the league: " + error);
    return;
  }
  // Many requests share phrases; as a set, each id is tested once however often it is asked for.
  std::set<std::uint32_t> asked;
  // Fills the request's words from the front, in the order given, and collects the phrase ids the
  // announcer would play for it. A request that yields no ids adds nothing.
  const auto ask = [&](std::initializer_list<std::uint32_t> words, const sound::AnnouncerContext& context) {
    sound::AnnouncerRequest request;
    std::copy(words.begin(), words.end(), request.words.begin());
    const std::optional<std::vector<std::uint16_t>> ids = sound::AnnouncerPhrases(request, context);
    if (ids) asked.insert(ids->begin(), ids->end());
  };
  const sound::AnnouncerContext plain;
  constexpr std::uint32_t kNoAssist = 255;
  for (std::uint32_t side = 0; side < 2; ++side) {
    for (const ancpack::LeagueText& team : league.teams) {
      for (std::uint32_t type = 0; type < 3; ++type)
        for (const std::uint32_t assist : {0u, kNoAssist}) ask({1, side, team.id, 0, 0, type, 0, assist}, plain);
      ask({3, side, team.id, 0, 0, 0}, plain);
    }
    for (const ancpack::LeagueText& player : league.players) ask({2, side, 0, 0, player.id, 0, player.id}, plain);
    for (std::uint32_t number = 0; number < 100; ++number) ask({2, side, 0, number, 0, number, 1}, plain);
  }
  for (const ancpack::LeagueText& team : league.teams) ask({6, team.id, 0, 0}, plain);
  for (std::uint32_t kind = 0; kind < 16; ++kind) ask({3, 1, 0, 0, 0, kind}, plain);
  // Covers 60 x 60 = 3600 times, each asked four ways: with two tick values and with two counts.
  // That is 14400 requests, which the set reduces to their distinct phrases.
  for (std::uint32_t m = 0; m < 60; ++m) {
    for (std::uint32_t x = 0; x < 60; ++x) {
      for (std::uint32_t ticks = 0; ticks < 2; ++ticks) ask({4, m, x}, {.core_ticks = ticks});
      for (std::uint32_t count = 1; count <= 2; ++count) ask({5, m, x, count}, plain);
    }
  }
  for (std::int32_t period = 0; period <= 8; ++period) {
    ask({11}, {.period = period});
    ask({11}, {.period = period, .season = true});
  }
  ask({8}, plain);
  // The actual comparison: one test per distinct id asked for, against the ids of both archives
  // together.
  for (const std::uint32_t id : asked) r.Check(announcer.count(id) != 0, "announcer phrase " + std::to_string(id));
}

// The colour commentary's script loads through the game's own script host, and the
// script check of the sound layer passes it: every section an event or a topic runs
// holds a remark, and every remark's phrase is in qscom0 and its topic an info box.
void CheckCommentary(Report& r) {
  std::set<std::uint32_t> phrases;
  // Leaves before the script host is set up, so no shutdown is owed on this path.
  if (!LoadArchive(r, "sound\\qscom0.anc", &phrases)) return;
  // The heap is created only if there is none yet, and before the script host starts.
  if (!core::g_CoreHeap) core::CreateCoreHeap();
  qSP_setup(core::CoreQspHost());
  const int script = qSP_addscript(sound::kColourScript, [](int, std::int32_t, int, std::int32_t) { return 0; });
  r.Check(script != 0, std::string(sound::kColourScript) + ": does not load");
  if (script != 0) {
    const std::vector<std::string> faults = sound::CheckCommentaryScript(
        script, [&](std::uint32_t phrase) { return phrases.count(phrase) != 0; }, &present::InfoBoxes::IsBox);
    // The tests counted are the sections run, while each fault adds a line of its own, so the two
    // numbers are not paired here as they are with Check.
    r.checked += static_cast<unsigned>(sound::CommentarySectionsRun().size());
    r.misses.insert(r.misses.end(), faults.begin(), faults.end());
  }
  // Reached whether or not the script loaded, so a setup is always followed by its shutdown.
  qSP_shutdown();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // An argument starting with a dash is taken for an unknown option, not a folder, and ends with
  // code 2, apart from the 1 that reports misses.
  if (argc != 2 || argv[1][0] == '-') {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // The root has to be recorded before anything is opened, since the checks find their files
  // through this locator.
  core::DataFileLocator::RecordStartup("", argv[1]);
  core::InitFileSystem();
  // Held for all the checks. Being declared before the two devices, it is released only after they
  // are destroyed.
  std::unique_lock lock(core::g_SoundLock);

  std::vector<Report> reports;
  SetDevice front_end, arena;
  {
    Report r("sets");
    std::string error;
    r.Check(front_end.Load("sound\\fetym\\qsgio.wap", &error), "sound/fetym/qsgio.wap: " + error);
    r.Check(arena.Load("sound\\arena22kLtym\\qsgio.wap", &error), "sound/arena22kLtym/qsgio.wap: " + error);
    CheckSamples(r, front_end, "front-end", FrontEndWants());
    CheckSamples(r, arena, "arena", ArenaWants());
    reports.push_back(std::move(r));
  }
  // The report is filled in place through back(); the reference stays good because the vector does
  // not grow until the check has returned.
  reports.emplace_back("crowd");
  CheckCrowd(reports.back(), arena);
  reports.emplace_back("clips");
  CheckClips(reports.back());
  reports.emplace_back("music");
  CheckMusic(reports.back());
  reports.emplace_back("speech");
  CheckSpeech(reports.back(), argv[1]);
  reports.emplace_back("commentary");
  CheckCommentary(reports.back());

  std::size_t missing = 0;
  for (const Report& r : reports) {
    std::printf("%s: %u checked, %zu missing\n", r.category.c_str(), r.checked, r.misses.size());
    for (const std::string& miss : r.misses) std::printf("  missing: %s\n", miss.c_str());
    missing += r.misses.size();
  }
  std::printf("missing: %zu\n", missing);
  return missing == 0 ? 0 : 1;
}
