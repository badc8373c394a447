// The clips statement: the players' animation table and one clip for every name the
// game plays, made by the motion generators.
//   clips table "anim_table.txt" motions "clips.txt" {
//     rig skater skater_pose pelvis X Y Z thigh T calf C
//     rig referee referee_pose ...
//   }
// The table chunk comes first, written from the table source by the game's record
// writer; then, for each of the game's clip names in order, a clip of its motion line
// long enough for every record that plays it (to its last and end frames), looping
// when a record loops it, and with its event at the first record's event frame. Goalie
// clips use the skater rig: goalies share its joints.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>

#include "animtab/anim_table_source.h"
#include "core/byte_io.h"
#include "game/action_codes.h"
#include "game/anim_library.h"
#include "o3d/procedural/motion.h"
#include "o3d/procedural/procedural.h"
#include "o3d/recipe_extensions.h"

namespace o3d::procedural {

namespace {

struct RigTarget {
  std::string target;
  RigMeasures measures;
  bool given = false;
};

bool ReadText(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

uint16_t ToAngle(float degrees) {
  const double turn = std::round(static_cast<double>(degrees) * 65536.0 / 360.0);
  const int64_t v = static_cast<int64_t>(std::fmod(turn, 65536.0));
  return static_cast<uint16_t>(((v % 65536) + 65536) % 65536);
}

// The clip's frames as channels: joints whose angles change get a key a frame, the
// others one constant; the root's position is keyed likewise.
AnimationRecord ClipRecord(const std::string& name, const std::string& target, const std::vector<JointSpec>& joints,
                           const std::vector<PoseFrame>& frames) {
  AnimationRecord clip;
  clip.name = name;
  clip.target = target;
  clip.targetKind = 1;
  clip.frameCount = static_cast<uint32_t>(frames.size() - 1);
  for (size_t j = 0; j < joints.size(); ++j) {
    ChannelRecord c;
    c.name = joints[j].name;
    c.joint = static_cast<uint32_t>(j);
    bool varies = false;
    for (const PoseFrame& f : frames)
      for (int a = 0; a < 3; ++a) varies |= ToAngle(f.angles[j][a]) != ToAngle(frames[0].angles[j][a]);
    if (varies) {
      c.kind = ChannelKind::kShortVector;
      for (size_t f = 0; f < frames.size(); ++f) {
        c.frames.push_back(static_cast<uint16_t>(f));
        for (int a = 0; a < 3; ++a) c.shorts.push_back(ToAngle(frames[f].angles[j][a]));
      }
    } else {
      c.kind = ChannelKind::kConstantShort;
      for (int a = 0; a < 3; ++a) c.shorts.push_back(ToAngle(frames[0].angles[j][a]));
    }
    clip.rotations.push_back(std::move(c));
  }
  ChannelRecord root;
  root.name = joints[0].name;
  root.joint = 0;
  bool moves = false;
  for (const PoseFrame& f : frames) moves |= f.root != frames[0].root;
  if (moves) {
    root.kind = ChannelKind::kVector;
    for (size_t f = 0; f < frames.size(); ++f) {
      root.frames.push_back(static_cast<uint16_t>(f));
      root.vectors.push_back(frames[f].root);
    }
  } else {
    root.kind = ChannelKind::kConstantFloat;
    root.vectors.push_back(frames[0].root);
  }
  clip.positions.push_back(std::move(root));
  return clip;
}

// The clip's length and segments from the records that play it: a segment per range
// of frames, the first record of a range giving its event; a range overlapping one
// kept before is left to that one. Any record looping a range makes it loop.
ClipTiming Timing(const std::vector<animtab::TableEntry>& entries, std::string_view clip_name) {
  ClipTiming timing;
  for (const animtab::TableEntry& e : entries) {
    if (e.fields.clip_name != clip_name) continue;
    const game::AnimRecordFields& r = e.fields;
    timing.frames =
        std::max({timing.frames, static_cast<int>(r.first), static_cast<int>(r.last), static_cast<int>(r.end)});
    const int first = std::min(r.first, r.last), last = std::max(r.first, r.last);
    bool kept = false;
    for (ClipSegment& s : timing.segments) {
      if (s.first == first && s.last == last) {
        s.loop |= r.divisor != 0;
        kept = true;
      } else if (first < s.last && s.first < last) {
        kept = true;
      }
    }
    if (!kept) timing.segments.push_back({first, std::max(last, first + 1), r.event, r.divisor != 0});
  }
  std::sort(timing.segments.begin(), timing.segments.end(),
            [](const ClipSegment& a, const ClipSegment& b) { return a.first < b.first; });
  return timing;
}

void ClipsStatement(recipe::RecipeReader& r, ChunkWriter& body, recipe::ObjectTable&) {
  std::string table_path, motions_path;
  while (r.Ok() && !r.AtLineEnd() && r.Peek() != "{") {
    const std::string opt = r.Next().text;
    std::string* path = opt == "table" ? &table_path : opt == "motions" ? &motions_path : nullptr;
    if (!path) return r.Fail("unknown clips option '" + opt + "' (table or motions)");
    const std::string named = r.Next().text;
    if (!r.Path(named, path)) return;
  }
  if (!r.Ok()) return;
  if (table_path.empty() || motions_path.empty()) {
    r.Next();
    return r.Fail("clips needs 'table FILE' and 'motions FILE' before '{'");
  }
  if (r.Next().text != "{") return r.Fail("expected '{'");
  std::map<Family, RigTarget> rigs;
  for (;;) {
    if (!r.SkipNewlines()) return r.Fail("missing '}' of clips");
    const std::string word = r.Next().text;
    if (word == "}") break;
    if (word != "rig") return r.Fail("unknown clips statement '" + word + "' (rig)");
    const std::string family_name = r.Next().text;
    Family family;
    if (!FamilyFromName(family_name, &family) || family == Family::kGoalie)
      return r.Fail("rig family '" + family_name + "' (skater or referee: goalies play on the skater rig)");
    RigTarget& rig = rigs[family];
    rig.given = true;
    rig.target = r.Name("target skeleton name");
    while (r.Ok() && !r.AtLineEnd()) {
      const std::string m = r.Next().text;
      if (m == "pelvis") {
        for (float& v : rig.measures.pelvis) v = r.Float("pelvis position");
      } else if (m == "thigh") {
        rig.measures.thigh = r.Float("thigh length");
      } else if (m == "calf") {
        rig.measures.calf = r.Float("calf length");
      } else {
        return r.Fail("unknown rig measure '" + m + "' (pelvis, thigh or calf)");
      }
    }
    if (!r.Ok()) return;
  }
  for (Family f : {Family::kSkater, Family::kReferee})
    if (!rigs[f].given)
      return r.Fail(std::string("clips needs a rig for the ") + (f == Family::kSkater ? "skater" : "referee"));

  std::string text, error;
  if (!ReadText(table_path, &text)) return r.Fail("cannot read '" + table_path + "'");
  std::vector<std::string> errors;
  const std::vector<animtab::TableEntry> entries = animtab::ParseTable(text, table_path, errors);
  animtab::CheckEntries(entries, errors);
  if (!errors.empty()) return r.Fail(errors.front());
  if (!ReadText(motions_path, &text)) return r.Fail("cannot read '" + motions_path + "'");
  std::vector<MotionSpec> motions;
  if (!ParseMotions(text, motions_path, &motions, &error)) return r.Fail(error);

  // The table chunk, by the game's one record writer.
  core::ByteWriter records;
  for (const animtab::TableEntry& e : entries) game::WriteAnimRecord(records, e.fields);
  body.BeginChunk(static_cast<uint16_t>(game::kAnimTableChunkId));
  body.Bytes(records.bytes().data(), records.bytes().size());
  body.EndChunk();

  for (const MotionSpec& m : motions)
    if (game::AnimClipIndexFromName(m.clip) == game::kAnimClipNone)
      return r.Fail(m.where + ": '" + m.clip + "' is not a clip the game plays");
  for (std::string_view clip_name : game::AnimClipNameTable) {
    const auto motion =
        std::find_if(motions.begin(), motions.end(), [&](const MotionSpec& m) { return m.clip == clip_name; });
    if (motion == motions.end()) return r.Fail(motions_path + ": no motion for '" + std::string(clip_name) + "'");
    ClipTiming timing = Timing(entries, clip_name);
    const Family rig_family = motion->family == Family::kReferee ? Family::kReferee : Family::kSkater;
    const RigTarget& rig = rigs[rig_family];
    const std::vector<JointSpec>& joints = FamilyJoints(rig_family);
    const std::vector<PoseFrame> frames = GenerateClip(*motion, timing, joints, rig.measures);
    if (!WriteAnimationChunk(body, ClipRecord(std::string(clip_name), rig.target, joints, frames), &error))
      return r.Fail(std::string(clip_name) + ": " + error);
  }
}

}  // namespace

void RegisterStatements() {
  recipe::RegisterStatement("clips", ClipsStatement);
  RegisterArenaStatements();
  RegisterFillStatement();
  RegisterFigureStatement();
}

}  // namespace o3d::procedural
