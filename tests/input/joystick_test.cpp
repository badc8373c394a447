// Joysticks: directions from the axes, default button maps, unplug and replug, and
// joysticks with more buttons than raw positions.
#include "input/joystick_controller.h"

#include <gtest/gtest.h>

#include "support/fake_joystick_service.h"

namespace input {
namespace {

using testing::FakeJoystickService;

// Exercises JoystickController on its own over a fake service: a test plugs a device, sets its
// axes or pressed mask, calls Update and reads the result. Two numberings meet here. Physical
// button n sits at raw position n + 6 in the held and edge arrays, and the map gives the raw
// position for each logical button, which is the order PackButtons uses. With 32 positions,
// physical buttons 0 to 25 have a place. The button count and default map are read at construction
// and again when a device returns to the slot.
TEST(Joystick, AxisThresholds) {
  struct Row {
    uint32_t x, y;
    uint32_t word;  // directions held
  };
  constexpr uint32_t U = 1u << kButtonUp, D = 1u << kButtonDown, L = 1u << kButtonLeft, R = 1u << kButtonRight;
  // The rest zone is 32768 plus or minus 12000 with both ends included: 20768 and 44768 hold
  // nothing, 20767 is left and 44769 is right. Small y is up.
  const Row rows[] = {
      {32768, 32768, 0}, {20768, 32768, 0}, {20767, 32768, L}, {44768, 32768, 0}, {44769, 32768, R},
      {32768, 20768, 0}, {32768, 20767, U}, {32768, 44768, 0}, {32768, 44769, D},
      {0, 0, U | L},     {65535, 65535, D | R}, {0, 65535, D | L},
  };
  FakeJoystickService service;
  // One controller serves all rows, so a direction left over from the previous row would also fail
  // the comparison.
  service.Plug(0, 4);
  JoystickController joystick(0, service);
  for (const Row& r : rows) {
    service.device(0).x = r.x;
    service.device(0).y = r.y;
    joystick.Update();
    EXPECT_EQ(joystick.PackButtons() & 0xF, r.word) << "x " << r.x << " y " << r.y;
  }
}

TEST(Joystick, DefaultMapsByButtonCount) {
  struct Row {
    uint32_t buttons;
    std::vector<std::pair<int, int>> changed;  // entries that differ from the identity
  };
  // There are three maps, for 2 to 3, 4 to 6, and 7 or more buttons; the rows sit on the edges of
  // these ranges. With 7 or more, entry 7 names raw 6, so physical button 0 acts as logical 7.
  const Row rows[] = {
      {2, {{7, 8}}},
      {3, {{7, 8}}},
      {4, {{6, 7}, {7, 9}, {8, 8}, {9, 6}}},
      {6, {{6, 7}, {7, 9}, {8, 8}, {9, 6}}},
      {7, {{4, 15}, {5, 14}, {6, 8}, {7, 6}, {8, 7}, {9, 9}, {10, 12}, {11, 13}, {12, 11}, {13, 10}}},
      {32, {{4, 15}, {5, 14}, {6, 8}, {7, 6}, {8, 7}, {9, 9}, {10, 12}, {11, 13}, {12, 11}, {13, 10}}},
  };
  for (const Row& r : rows) {
    FakeJoystickService service;
    service.Plug(2, r.buttons);
    JoystickController joystick(2, service);
    EXPECT_EQ(joystick.button_count, r.buttons);
    uint8_t expected[kButtonCount];
    // Start from the identity and then overwrite the listed entries, so unlisted entries are
    // checked too.
    for (uint32_t i = 0; i < kButtonCount; ++i) expected[i] = static_cast<uint8_t>(i);
    for (auto [entry, raw] : r.changed) expected[entry] = static_cast<uint8_t>(raw);
    EXPECT_TRUE(std::equal(expected, expected + kButtonCount, joystick.GetButtonMap())) << r.buttons << " buttons";
  }
}

TEST(Joystick, NameNumberAndMissingDevice) {
  FakeJoystickService service;
  JoystickController joystick(5, service);
  EXPECT_STREQ(joystick.name, "JP5");
  // The three keyboard players take numbers 0 to 2, so joystick index 5 is number 8.
  EXPECT_EQ(joystick.number, 8u);
  EXPECT_EQ(joystick.active, 0u);
  EXPECT_EQ(joystick.button_count, 0u);
  joystick.Update();
  EXPECT_EQ(joystick.active, 0u);
}

TEST(Joystick, UnplugClearsAndReplugReadsCapabilitiesAnew) {
  FakeJoystickService service;
  service.Plug(1, 4);
  JoystickController joystick(1, service);
  service.device(1).pressed = 0x3;
  service.device(1).x = 0;
  joystick.Update();
  ASSERT_EQ(joystick.held[6], 1);
  // The stick is also held left, but only the two physical buttons count.
  EXPECT_EQ(joystick.GetPressedCount(), 2);
  EXPECT_EQ(joystick.last_buttons(), 0x3u);

  service.Unplug(1);
  joystick.Update();
  EXPECT_EQ(joystick.active, 0u);
  EXPECT_EQ(joystick.PackButtons(), 0u);
  EXPECT_EQ(joystick.GetPressedCount(), 0);
  EXPECT_EQ(joystick.last_buttons(), 0u);
  for (uint32_t i = 0; i < kButtonCount; ++i) {
    // An unplug clears the edges too: the buttons that were held raise no went_up.
    EXPECT_EQ(joystick.went_down[i] | joystick.went_up[i] | joystick.previous[i], 0) << i;
  }

  // A different device in the same slot: eight buttons, button 7 already down.
  service.Plug(1, 8);
  service.device(1).pressed = 1u << 7;
  joystick.Update();
  EXPECT_EQ(joystick.active, 1u);
  EXPECT_EQ(joystick.button_count, 8u);
  EXPECT_EQ(joystick.held[13], 1);
  // The previous state was cleared on unplug, so a button already down at replug counts as a new
  // press. Button 7 is raw 13.
  EXPECT_EQ(joystick.went_down[13], 1);
}

TEST(Joystick, ThirtyTwoButtonsStayInBounds) {
  FakeJoystickService service;
  service.Plug(0, 32);
  JoystickController joystick(0, service);
  EXPECT_EQ(joystick.button_count, 32u);
  service.device(0).pressed = 1u << 26;
  joystick.Update();
  // Button 26 would land on 32, one past the array, so it is dropped.
  EXPECT_EQ(joystick.PackButtons(), 0u);
  EXPECT_FALSE(joystick.AnyButtonPressed());
  service.device(0).pressed = 0xFC000000u | (1u << 25);  // 25 is the last with a position
  joystick.Update();
  EXPECT_EQ(joystick.held[31], 1);
  EXPECT_TRUE(joystick.AnyButtonPressed());
}

TEST(Joystick, MapEntriesOutsideTheArrayAreRefused) {
  FakeJoystickService service;
  service.Plug(0, 8);
  JoystickController joystick(0, service);
  const uint8_t before = joystick.GetButtonMap()[7];
  // 32 is the first raw position outside the array; a refused call must leave the entry as it was.
  EXPECT_FALSE(joystick.SetButtonMapEntry(7, 32));
  EXPECT_FALSE(joystick.SetButtonMapEntry(7, 255));
  EXPECT_FALSE(joystick.SetButtonMapEntry(32, 6));
  EXPECT_EQ(joystick.GetButtonMap()[7], before);
  EXPECT_TRUE(joystick.SetButtonMapEntry(7, 31));
  EXPECT_EQ(joystick.GetButtonMap()[7], 31);
}

TEST(Joystick, FirstPressedButtonByMap) {
  FakeJoystickService service;
  service.Plug(0, 32);
  JoystickController joystick(0, service);
  joystick.Update();
  // The answer is a logical number: the map is searched for the entry that names the raw position.
  EXPECT_EQ(joystick.GetFirstPressedButton(), 7);  // nothing held: raw 6, mapped by entry 7
  service.device(0).pressed = (1u << 2) | (1u << 5);
  joystick.Update();
  // Buttons 2 and 5 are raw 8 and 11; the lowest wins, and entry 6 of this map names raw 8.
  EXPECT_EQ(joystick.GetFirstPressedButton(), 6);  // raw 8 is the slap shot's
  service.device(0).pressed = 1u << 25;  // raw 31
  joystick.Update();
  EXPECT_EQ(joystick.GetFirstPressedButton(), 31);
  ASSERT_TRUE(joystick.SetButtonMapEntry(31, 6));  // now no entry names raw 31
  // Entries 7 and 31 both name raw 6 now, so the 6 returned is a fallback and not a map entry. The
  // map is read at the call, so no Update is needed.
  EXPECT_EQ(joystick.GetFirstPressedButton(), 6);
}

}  // namespace
}  // namespace input
