// Game start's once-per-run animation binding.
#include "app/app_modes.h"

#include <gtest/gtest.h>

#include <string>

#include "game/action_codes.h"
#include "game/anim_library.h"

namespace app {
namespace {

// The engine's clips, of which it holds one.
class OneClip : public game::ClipLookup {
 public:
  bool Find(std::string_view name, game::ClipBinding& binding) const override {
    // Only the name at table entry 3 is found. For another name the lookup fails, which makes
    // BindAnimations fall back on the name table.
    if (name != game::AnimClipNameTable[3]) return false;
    binding.index = 3;
    binding.clip = this;
    return true;
  }
};

TEST(GameStartAnimations, EveryRecordIsBoundToTheEngineClipOrByTheNameTable) {
  game::AnimLibrary library;
  library.AllocLists();
  const auto add = [&](int action, std::string_view clip) {
    game::AnimRecord record;
    record.code = static_cast<game::ActionCode>(action);
    record.clip_name = std::string(clip);
    library.Add(record);
  };
  add(0, game::AnimClipNameTable[3]);  // action 0 is never bound
  add(1, game::AnimClipNameTable[3]);
  add(1, game::AnimClipNameTable[5]);
  add(160, game::AnimClipNameTable[7]);
  const OneClip clips;
  const BoundAnimations bound = BindAnimations(library, &clips);
  // Four records were added, but the one under action 0 is left out of the count, which gives 3.
  EXPECT_EQ(bound.records, 3);
  EXPECT_EQ(bound.engine, 1);
  EXPECT_EQ(library.NodeAt(1, 0)->record.clip, &clips);
  // The lookup does not know entry 5, so this record has no clip pointer and takes index 5 from
  // its name's place in the table.
  EXPECT_EQ(library.NodeAt(1, 1)->record.clip, nullptr);
  EXPECT_EQ(library.NodeAt(1, 1)->record.clip_index, 5);
  EXPECT_EQ(library.NodeAt(160, 0)->record.clip_index, 7);
  EXPECT_EQ(library.NodeAt(0, 0)->record.clip_index, game::kAnimClipNone);
  // Without the engine every record takes its index from the table.
  EXPECT_EQ(BindAnimations(library, nullptr).engine, 0);
  // The same library is bound a second time, so the pointer stored by the first binding must be
  // cleared, not merely left alone.
  EXPECT_EQ(library.NodeAt(1, 0)->record.clip, nullptr);
  EXPECT_EQ(library.NodeAt(1, 0)->record.clip_index, 3);
}

}  // namespace
}  // namespace app
