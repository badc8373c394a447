/*
 * Checks how elements look up the words of a property list, change them at once or over time, and
 * hand changes to their children. The helpers encode a list through images, build an element on it
 * and register it in the context, frames apart from other elements. SetProperty takes the
 * property's own words, then a duration and a curve id, and last a mode, where 1 replaces and 2
 * adds. A transition runs on the context's timers, so tests move it with SetTime and read the
 * property back.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gui/screen_container.h"
#include "gui/screen_data.h"
#include "gui/screen_engine.h"
#include "gui/screen_frame.h"
#include "platform/log.h"
#include "support/property_builder.h"
#include "support/recording_container.h"
#include "support/screen_fixture.h"

namespace {

using gui::PlainElement;
using gui::ScreenElement;
using gui_test::PropertyListBuilder;

class Properties : public gui_test::ScreenEngineTest {
 protected:
  PlainElement* Plain(std::uint16_t id, const PropertyListBuilder& list, std::uint16_t screen = 0) {
    auto* element = new PlainElement(id, screen, images.Make(list), 12);
    context->elements.Insert(element, id, screen);
    return element;
  }
  gui::ScreenFrame* Frame(std::uint16_t id, const PropertyListBuilder& list, std::uint16_t screen = 0) {
    auto* frame = new gui::ScreenFrame(id, screen, images.Make(list));
    context->frames.Add(id, screen, frame);
    return frame;
  }
  // Property 101 in the list names the frame this container belongs to. The tests that use one
  // create the frame first.
  gui_test::RecordingContainer* Member(std::uint16_t id, const PropertyListBuilder& list, std::uint16_t screen = 0) {
    auto* element = new gui_test::RecordingContainer(id, screen, images.Make(list), &draws);
    context->elements.Insert(element, id, screen);
    return element;
  }
  // A curve block rising in a straight line from 0 to 4096 over its 127 points.
  void AddLinearCurve(std::uint16_t id, std::uint16_t screen = 0) {
    // The builder serves as a plain word writer here: Add with no values puts down just the header
    // word, and End is left out so that no terminator follows the 127 points.
    PropertyListBuilder words;
    for (int i = 0; i < 127; ++i) words.Add(static_cast<std::uint16_t>(i * 4096 / 126), {});
    images.Keep(words.Bytes());
    gui::AddBlock(id, screen, images.last());
  }
  static std::int32_t Linear(int i) { return i * 4096 / 126; }

  gui_test::PropertyImages images;
  std::vector<gui_test::DrawCall> draws;
};

TEST_F(Properties, ATransitionFollowsItsCurveAndEndsExactlyOnTarget) {
  AddLinearCurve(50);
  PlainElement* e = Plain(1, PropertyListBuilder().Add(13, {0, 0}).End());
  // The return value is the duration of the transition that was started. Negative targets travel
  // as 16-bit words, -501 as 65035, and are read back signed.
  EXPECT_EQ(e->SetProperty(13, std::vector<std::uint16_t>{1000, static_cast<std::uint16_t>(-501), 1000, 50}, 1), 1000);
  EXPECT_EQ(gui::LoadWord(e->properties().FindHeader(13)), 13 | gui::kPropTransitionBit);
  gui::ScreenEngine::SetTime(500);  // index 500 * 128 / 1000 = 64
  // Linear(64) is 2080, so x is 1000 * 2080 >> 12 = 507. For y the shift rounds down to -255,
  // where a division by 4096 would give -254.
  EXPECT_EQ(e->GetProperty(13, 0), (1000 * Linear(64)) >> 12);
  EXPECT_EQ(e->GetProperty(13, 1), (-501 * Linear(64)) >> 12);  // arithmetic shift
  // The index formula would give 217 here, far beyond the curve's 127 points. The value must still
  // land on the target, with the header bit cleared and the timer gone.
  gui::ScreenEngine::SetTime(1700);
  EXPECT_EQ(e->GetProperty(13, 0), 1000);
  EXPECT_EQ(e->GetProperty(13, 1), -501);
  EXPECT_EQ(gui::LoadWord(e->properties().FindHeader(13)), 13);
  EXPECT_EQ(context->timers.Count(), 0);
}

TEST_F(Properties, AMissingOrShortCurveRunsAStraightLine) {
  // Filled with 0xFF so that the values below would come out wrong if the short block were used as
  // a curve.
  images.Keep(std::vector<std::uint8_t>(100, 0xFF));  // 50 words: too short for a curve
  gui::AddBlock(60, 0, images.last());
  // Block 60 exists but is too short; 61 was never added. Both must give the same line.
  for (std::uint16_t curve : {std::uint16_t{60}, std::uint16_t{61}}) {
    PlainElement* e = Plain(curve, PropertyListBuilder().Add(20, {0}).End());
    // The first round leaves the clock at 1000, so it is set back before the second transition
    // starts.
    gui::ScreenEngine::SetTime(0);
    e->SetProperty(20, std::vector<std::uint16_t>{4096, 1000, curve}, 1);
    gui::ScreenEngine::SetTime(250);  // index 32: 32 * 32 = 1024
    EXPECT_EQ(e->GetProperty(20, 0), 1024) << curve;
    gui::ScreenEngine::SetTime(1000);
    EXPECT_EQ(e->GetProperty(20, 0), 4096) << curve;
  }
}

TEST_F(Properties, SettingARunningPropertyFinishesTheOldTransitionInstead) {
  PlainElement* e = Plain(1, PropertyListBuilder().Add(13, {0, 0}).End());
  e->SetProperty(13, std::vector<std::uint16_t>{400, 200, 1000, 0}, 1);
  gui::ScreenEngine::SetTime(100);
  // The new words are dropped and the running transition is cut short: at 101, long before its end
  // at 1000, the property already holds 400 and 200. A caller who wants the new values has to call
  // again afterwards.
  EXPECT_EQ(e->SetProperty(13, std::vector<std::uint16_t>{7, 7, 250, 0}, 1), ScreenElement::kTransitionRunning);
  gui::ScreenEngine::SetTime(101);
  EXPECT_EQ(e->GetProperty(13, 0), 400);  // the old target, not the new values
  EXPECT_EQ(e->GetProperty(13, 1), 200);
  EXPECT_EQ(context->timers.Count(), 0);
  // A second call now sets it.
  EXPECT_EQ(e->SetProperty(13, std::vector<std::uint16_t>{7, 7, 0, 0}, 1), 0);
  EXPECT_EQ(e->GetProperty(13, 0), 7);
}

TEST_F(Properties, ValuesSetAtOnceRelativeAndIn32Bits) {
  PlainElement* e = Plain(1, PropertyListBuilder().Add(13, {100, 100}).Add(22, {0, 0}).Add(19, {1, 2, 3}).End());
  EXPECT_EQ(e->SetProperty(13, std::vector<std::uint16_t>{10, static_cast<std::uint16_t>(-20), 0, 0}, 2), 0);
  EXPECT_EQ(e->GetProperty(13, 0), 110);
  EXPECT_EQ(e->GetProperty(13, 1), 80);
  // Property 22 is one 32-bit value in two words, low first.
  e->SetProperty(22, std::vector<std::uint16_t>{0x5678, 0x1234, 0, 0}, 1);
  EXPECT_EQ(e->GetProperty(22, 0), 0x12345678);
  EXPECT_EQ(gui::LoadWord(e->FindProperty(22, 1)), 0x1234);
  // The addition must carry between the two words. Adding them separately would give 0x12335677.
  e->SetProperty(22, std::vector<std::uint16_t>{0xFFFF, 0xFFFF, 0, 0}, 2);  // + (-1)
  EXPECT_EQ(e->GetProperty(22, 0), 0x12345677);
  // Absent properties read 0 and take nothing; indexes past a property's words are absent.
  EXPECT_EQ(e->SetProperty(20, std::vector<std::uint16_t>{5, 0, 0}, 1), 0);
  EXPECT_EQ(e->GetProperty(20, 0), 0);
  EXPECT_EQ(e->FindProperty(13, 2), nullptr);
  // Two 16-bit words apart, counted in bytes.
  EXPECT_EQ(e->FindProperty(19, 2) - e->FindProperty(19, 0), 4);
  // Missing argument words count as 0.
  e->SetProperty(19, std::vector<std::uint16_t>{9}, 1);
  EXPECT_EQ(e->GetProperty(19, 0), 9);
  EXPECT_EQ(e->GetProperty(19, 1), 0);
}

TEST_F(Properties, ListsAreWalkedWithinTheirRecord) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::uint16_t id;
    bool found;
  };
  // The four values of 129 look like headers of property 13. A walk that took 129 to be shorter
  // would stop on one of them and return the wrong words.
  const std::vector<std::uint8_t> with_corners =
      PropertyListBuilder().Add(129, {13, 13, 13, 13}).Add(13, {5, 6}).Add(12, {1}).End().Bytes();
  std::vector<std::uint8_t> unterminated = PropertyListBuilder().Add(12, {1}).Add(13, {5, 6}).Bytes();
  // The header of 13 and its first word fit, but the second word does not. The whole property
  // counts as absent, so no caller reads past the record.
  std::vector<std::uint8_t> crossing = PropertyListBuilder().Add(12, {1}).Add(13, {5}).Bytes();  // one word short
  std::vector<std::uint8_t> odd = PropertyListBuilder().Add(12, {1}).Bytes();
  // Half a header: the walk needs two bytes left before it may load a word.
  odd.push_back(0x0D);
  const Case cases[] = {
      {"properties after a four-word 129 are found", with_corners, 13, true},
      {"a header after 129 is not one of its ids", with_corners, 12, true},
      {"an unterminated list ends at the record's end", unterminated, 13, true},
      {"past the end there is nothing", unterminated, 20, false},
      {"a property crossing the end is absent", crossing, 13, false},
      {"an odd byte at the end is no header", odd, 13, false},
      {"an empty list", {}, 12, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gui::PropertyList list = images.Keep(c.bytes);
    EXPECT_EQ(list.FindHeader(c.id) != nullptr, c.found);
  }
  gui::PropertyList corners = images.Keep(with_corners);
  // This element is never inserted into the context, so it can live on the stack.
  PlainElement reader(9, 0, corners, 12);
  EXPECT_EQ(reader.GetProperty(13, 1), 6);
  EXPECT_EQ(reader.GetProperty(129, 3), 13);
  EXPECT_EQ(reader.GetProperty(12, 0), 1);
}

TEST_F(Properties, ConstructionClearsHeaderFlags) {
  // The flags sit in the top four bits, above the id. They are cleared in the list itself, as the
  // headers read back as bare ids.
  PlainElement* e = Plain(1, PropertyListBuilder().Add(0x3000 | 13, {1, 2}).Add(0xF000 | 12, {1}).End());
  EXPECT_EQ(gui::LoadWord(e->properties().FindHeader(13)), 13);
  EXPECT_EQ(gui::LoadWord(e->properties().FindHeader(12)), 12);
}

TEST_F(Properties, ContainersShowColourAnchorEdgesAndDepth) {
  Frame(2, PropertyListBuilder().Add(13, {0, 0}).End(), 1);
  auto* c = Member(3,
                   PropertyListBuilder()
                       .Add(101, {2})
                       .Add(104, {5})
                       .Add(13, {0, 0})
                       .Add(111, {200})
                       .Add(112, {100})
                       .Add(19, {127, 128, 64})
                       .End(),
                   1);
  // Colour values are doubled and capped at 255: 127 gives 254, 128 would give 256 and becomes
  // 255, and 64 gives 128.
  EXPECT_EQ(c->red(), 254);
  EXPECT_EQ(c->green(), 255);
  EXPECT_EQ(c->blue(), 128);
  // Position is the centre and y grows upwards, so 200 by 100 around the origin spans -100 to 100
  // across and 50 down to -50.
  EXPECT_EQ(c->GetLeftEdge(), -100);
  EXPECT_EQ(c->GetRightEdge(), 100);
  EXPECT_EQ(c->GetTopEdge(), 50);
  EXPECT_EQ(c->GetBottomEdge(), -50);
  EXPECT_EQ(c->GetLeft(), -100);
  EXPECT_EQ(c->GetTop(), 50);
  // Slightly less than the orphan's depth below, 0.989997 against 0.989999; the larger value lies
  // further back.
  EXPECT_FLOAT_EQ(c->depth(), 0.98f + 0.009997f);
  EXPECT_EQ(c->group(), context->frames.Find(2, 1));
  // The argument fills the low 12 bits, below the id and the screen.
  EXPECT_EQ(c->MakeKey(3), ((1u * 65536u + 3u) * 4096u) | 3u);
  // A container naming no frame counts from the design origin, behind every group.
  auto* orphan = Member(4, PropertyListBuilder().Add(101, {77}).Add(13, {10, 20}).End(), 1);
  EXPECT_EQ(orphan->group(), nullptr);
  EXPECT_EQ(orphan->GetX(), 10);
  EXPECT_FLOAT_EQ(orphan->depth(), 0.98f + 0.009999f);
}

TEST_F(Properties, HidingAFrameHidesEveryMember) {
  // The frame's own list has no property 12, yet setting it still reaches the members.
  gui::ScreenFrame* frame = Frame(1, PropertyListBuilder().End());
  auto* a = Member(2, PropertyListBuilder().Add(101, {1}).Add(12, {0}).End());
  auto* b = Member(3, PropertyListBuilder().Add(101, {1}).Add(12, {0}).End());
  frame->SetProperty(12, std::vector<std::uint16_t>{1, 0, 0}, 1);
  EXPECT_EQ(a->GetProperty(12, 0), 1);
  EXPECT_EQ(b->GetProperty(12, 0), 1);
  // SetProperty changes the word in the list; hidden() is read after SyncProperties has brought it
  // up to date.
  a->SyncProperties();
  EXPECT_EQ(a->hidden(), 1);
  // Links that make the children cyclic stop at the depth limit with one warning.
  PlainElement* p = Plain(4, PropertyListBuilder().Add(12, {0}).End());
  PlainElement* q = Plain(5, PropertyListBuilder().Add(12, {0}).End());
  p->AddChild(q);
  // Now p and q are each other's child, so a change would pass between them without end if depth
  // were not limited.
  q->AddChild(p);
  platform::LogCapture log;
  p->SetProperty(12, std::vector<std::uint16_t>{1, 0, 0}, 1);
  EXPECT_EQ(q->GetProperty(12, 0), 1);
  EXPECT_EQ(log.CountContaining("cycle"), 1);
}

}  // namespace
