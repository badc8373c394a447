#pragma once
// The sound-set manifest and the files built from it.
//
//   output channels 2 rate 22050 bits 16 flags 0     -> qsgio.wap
//   bank set 0xFFFFFF                                 the set id, one selector byte per level
//   level 0                                           starts a level's bank, K%07x.tym
//   sample ID SOURCE [loop] [flags 3d|hardware] [refdist F] [class N]
//                    [envelope 2 A D R S] [nonresident]
//
// A source is wav "file.wav" (PCM, 8 or 16 bits, mono or stereo, any rate) or a
// placeholder made at the output rate as 16-bit mono: tone HZ MS, click MS,
// noise MS, silence MS. Ids are indices in the level's table; a gap is filled
// with a 10 ms silent sample and reported.
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "platform/sound/wave_format.h"
#include "tympan/sample_record_file.h"

namespace tymbank {

enum class SourceKind { kWav, kTone, kClick, kNoise, kSilence };

struct SampleSpec {
  std::uint32_t id = 0;
  SourceKind kind = SourceKind::kSilence;
  std::string wav;  // kWav: the file, relative to the manifest
  double hz = 0;    // kTone
  std::uint32_t ms = 0;
  bool loop = false;
  std::uint32_t flags = 0;
  float reference_distance = 1.0f;
  std::uint8_t sample_class = 0;
  std::uint8_t envelope_mode = 0;
  std::uint8_t attack = 0;
  std::uint8_t decay = 0;
  std::uint16_t release = 0;
  std::uint16_t sustain = 0;
  bool not_resident = false;
  int line = 0;
};

struct LevelSpec {
  std::uint32_t level = 0;
  std::vector<SampleSpec> samples;  // in id order, gaps filled
};

struct Manifest {
  bool has_output = false;
  tympan::OutputFormatRecord output;
  bool has_set = false;
  std::uint32_t set_id = 0;
  std::vector<LevelSpec> levels;
};

// Parses a manifest; errors read "file:line: message". Gaps are filled and
// reported in warnings, as are samples flagged for hardware voices.
bool ParseManifest(const std::string& text, const std::string& file_name, Manifest* manifest,
                   std::vector<std::string>* warnings, std::string* error);

// Sound data of one sample.
struct SampleData {
  platform::WaveFormat format;
  std::vector<std::uint8_t> pcm;
};

// Makes a placeholder's data at the rate, or reads a WAVE through the audio
// library's file service (the file system must be set up to find it).
bool MakeSampleData(const SampleSpec& spec, std::uint32_t rate, const std::string& file_name, SampleData* data,
                    std::string* error);

// The bank file of one level: header, bank header, one sample chunk holding two
// descriptors, the sample table and the samples' data.
std::vector<std::uint8_t> BuildBankFile(const LevelSpec& level, const std::vector<SampleData>& data);
std::vector<std::uint8_t> BuildOutputFormatFile(const tympan::OutputFormatRecord& record);

// Every file of the set, by name (qsgio.wap and the banks).
bool BuildSoundSet(const Manifest& manifest, const std::string& file_name,
                   std::map<std::string, std::vector<std::uint8_t>>* files, std::vector<std::string>* wav_sources,
                   std::string* error);

// The canonical manifest of built files (qsgio.wap, K%07x.tym). Each sample's
// source is a WAVE named after its bank and id; with a wav folder those files
// are written there, so the manifest builds the same bytes again.
bool DumpFiles(const std::vector<std::string>& paths, const std::string& wav_dir, std::string* text,
               std::string* error);

}  // namespace tymbank
