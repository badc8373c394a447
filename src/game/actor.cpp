/*
 * Moves actors over the rink in 16.16 fixed point and keeps them inside the boards. Movement
 * changes x, y and z from heading, speed and vertical speed; CheckBoards then turns the position
 * it finds into a contact, a flight over the boards or nothing. A contact is left in the contact
 * fields before OnCollision is called, so an override can read it there. Actors out of play go to
 * one handler shared by the whole program.
 */
#include "game/actor.h"

#include "core/event_catalogue.h"
#include "core/fixed_math.h"
#include "game/sim_events.h"

namespace game {

namespace {
OutOfPlayHandler g_OutOfPlayHandler = nullptr;

constexpr std::int32_t kFriction = 16824;       // about 0.257 units per tick per tick
constexpr std::int32_t kGravity = 145945;       // about 2.227 units per tick per tick
constexpr std::int32_t kHalfGravity = 72972;
constexpr std::int32_t kGlassHeight = ToFixed(1200);

// Heading units run 256 to a quarter turn, so the cosine is the sine taken 256 further on. Entry 0
// of the inner arc lies at about x 2100 + 2400 = 4500, y 7200, where the side board contact for
// radius 400 (4900 - 400) ends, so the two join without a step.
CornerArcTables BuildCornerArcs() {
  CornerArcTables t{};
  for (int i = 0; i < 256; ++i) {
    const auto h = static_cast<std::int16_t>(i);
    const auto cos_h = static_cast<std::int16_t>(i + 256);
    t.inner_x[i] = static_cast<std::int16_t>(QuarterUpToWholeUnits(SinTimes(cos_h, 2400)) + 2100);
    t.inner_y[i] = static_cast<std::int16_t>(QuarterUpToWholeUnits(SinTimes(h, 2400)) + 7200);
    t.outer_x[i] = static_cast<std::int16_t>(QuarterUpToWholeUnits(SinTimes(cos_h, 2720)) + 2100);
    t.outer_y[i] = static_cast<std::int16_t>(QuarterUpToWholeUnits(SinTimes(h, 2720)) + 7200);
  }
  return t;
}

}  // namespace

OutOfPlayHandler SetOutOfPlayHandler(OutOfPlayHandler handler) {
  OutOfPlayHandler previous = g_OutOfPlayHandler;
  g_OutOfPlayHandler = handler;
  return previous;
}

const CornerArcTables& GetCornerArcTables() {
  static const CornerArcTables tables = BuildCornerArcs();
  return tables;
}

Actor::Actor(std::uint16_t kind_in) : kind(kind_in) { GetCornerArcTables(); }

void Actor::SetPosition(std::int32_t px, std::int32_t py, std::int32_t pz) {
  x = prev_x = px;
  y = prev_y = py;
  z = prev_z = pz;
}

void Actor::SetHeading(std::int32_t h) {
  heading = desired_heading = facing = target_facing = MaskHeading(h);
}

void Actor::Think() {
  if (behaviour != nullptr && snapshot != nullptr && snapshot->figure != 0) behaviour(*this);
}

void Actor::Step() {
  const RinkVector d = PolarVector(heading, speed);
  x += d.x;
  y += d.y;
}

// Uses the speed from the start of the move for the height and takes off gravity afterwards: 10
// units per tick over one tick rises about 10 - 1.113 = 8.887 and leaves a speed of about 7.773.
void Actor::MoveVertically(std::int32_t t) {
  if (vertical_speed != 0) {
    z += (vertical_speed - kHalfGravity * t) * t;
    if (z < 0) {
      z = 0;
      // The event carries the whole units of the speed before it is cleared. With z back at 0 the
      // gravity below is skipped, so the actor rests.
      GameEvent* event = PostGameEvent(core::kEvtActorLanded, 0, this, static_cast<std::uint16_t>(vertical_speed >> 16));
      if (kind == kKindPlayer) SetEventControllers(event, this, nullptr);
      vertical_speed = 0;
    }
  }
  if (z != 0) vertical_speed -= kGravity * t;
}

void Actor::ApplyFriction(std::int32_t ticks) {
  if (z != 0) return;
  speed -= kFriction * ticks;
  if (speed < 0) speed = 0;
}

// One tick's vector is multiplied out in a straight line; friction, gravity and boards are left
// out, so a long prediction overshoots for a slowing actor.
void Actor::PredictPosition(RinkVector& out, std::int32_t ticks) const {
  const RinkVector d = PolarVector(heading, speed);
  out.x = x + d.x * ticks;
  out.y = y + d.y * ticks;
}

bool Actor::CornerContact(std::int32_t mx, std::int32_t my, std::int32_t board_radius, std::int32_t& arc_index) {
  const std::int32_t dx = mx - 2100;
  const std::int32_t dy = my - 7200;
  std::int32_t a = HeadingFromAngle16(core::FixedAtan2(dx, dy));
  if (a > 255) a = 255;
  arc_index = a;
  // arc_index is already written when this returns false. The distance uses the actor's own
  // radius; board_radius only picks the table, 80 for the outer arc and anything else for the
  // inner.
  if (core::FastLength2D(dx, dy) < 2800 - radius) {
    board_contact = 0;
    return false;
  }
  const CornerArcTables& arcs = GetCornerArcTables();
  contact_x = board_radius == 80 ? arcs.outer_x[a] : arcs.inner_x[a];
  contact_y = board_radius == 80 ? arcs.outer_y[a] : arcs.inner_y[a];
  board_tangent = static_cast<std::uint16_t>(a);
  board_contact = 1;
  return true;
}

std::int32_t Actor::CheckBoards(std::int32_t board_radius) {
  const std::int32_t r = board_radius;
  int_x = static_cast<std::int16_t>(QuarterUpToWholeUnits(x));
  int_y = static_cast<std::int16_t>(QuarterUpToWholeUnits(y));
  const std::int32_t bx = int_x;
  const std::int32_t by = int_y;

  if (out_of_play != 0) {
    // Still high enough above the wider area: wait. Otherwise the handler is called, and again on
    // every later check while out_of_play stays set.
    if (z >= ToFixed(300) && Abs(bx) <= 6400 && Abs(by) <= 11500) return 0;
    if (g_OutOfPlayHandler != nullptr) g_OutOfPlayHandler(*this);
    return 0;
  }

  // Open ice, where nearly everybody is nearly always: between the corners' ends and
  // clear of both side boards by the radius. None of the tests below would touch.
  if (by > -7200 && by < 7200 && bx >= r - 4900 && bx <= 4900 - r) {
    board_contact = 0;
    return 0;
  }

  const auto go_over = [this]() {
    board_contact = 0;
    out_of_play = 1;
  };
  const auto touch = [this](std::int32_t cx, std::int32_t cy, std::uint16_t tangent) {
    contact_x = static_cast<std::int16_t>(cx);
    contact_y = static_cast<std::int16_t>(cy);
    board_tangent = tangent;
    board_contact = 1;
  };

  // The corners: sx and sy are the signs of the corner's x and y.
  const auto corner = [&](int sx, int sy) {
    // Reflects the heading into the (+x, +y) corner so one arc test serves four corners. In the
    // (-x, +y) corner heading 400 becomes 112, in (-x, -y) 600 becomes 88, in (+x, -y) 1000
    // becomes 24.
    const std::int32_t h = heading & kHeadingMask;
    bool moving_away;
    std::int32_t mirrored;
    if (sx > 0 && sy > 0) {
      moving_away = h >= 512 && h <= 768;
      mirrored = h;
    } else if (sx < 0 && sy > 0) {
      moving_away = h >= 768;
      mirrored = (-512 - h) & kHeadingMask;
    } else if (sx < 0) {
      moving_away = h <= 256;
      mirrored = (h - 512) & kHeadingMask;
    } else {
      moving_away = h >= 256 && h <= 512;
      mirrored = (-h) & kHeadingMask;
    }
    std::int32_t a = 0;
    const std::int16_t saved_x = contact_x, saved_y = contact_y;
    const std::uint16_t saved_tangent = board_tangent;
    if (moving_away) {
      // Heading away from the corner there is no bounce. An actor pushed past the arc
      // (a skater pressed into the corner by another keeps facing out of it) is still
      // set back on it, or he would stay outside the boards for as long as he faces away.
      const bool beyond = core::FastLength2D(sx * bx - 2100, sy * by - 7200) > 2800 - radius;
      if (beyond && z < kGlassHeight && CornerContact(sx * bx, sy * by, r, a)) {
        x = ToFixed(sx * contact_x);
        y = ToFixed(sy * contact_y);
        int_x = static_cast<std::int16_t>(sx * contact_x);
        int_y = static_cast<std::int16_t>(sy * contact_y);
      }
      // CornerContact may have written mirrored values; the last real contact is put back, and
      // board_contact 0 keeps OnCollision from running.
      contact_x = saved_x;
      contact_y = saved_y;
      board_tangent = saved_tangent;
      board_contact = 0;
      return;
    }
    incoming_heading = static_cast<std::uint16_t>(mirrored);
    if (!CornerContact(sx * bx, sy * by, r, a)) return;
    if (z >= kGlassHeight) {
      contact_x = saved_x;
      contact_y = saved_y;
      board_tangent = saved_tangent;
      go_over();
      return;
    }
    contact_x = static_cast<std::int16_t>(sx * contact_x);
    contact_y = static_cast<std::int16_t>(sy * contact_y);
    // The tangent is the radius direction plus a quarter turn, mirrored back. For a = 64 it is 320
    // in the two corners where the signs agree and 192 in the other two.
    board_tangent = MaskHeading(sx * sy > 0 ? a + 256 : 256 - a);
  };

  if (by >= 7200 || by <= -7200) {
    const int sy = by >= 7200 ? 1 : -1;
    if (bx < -2099) {
      corner(-1, sy);
    } else if (bx >= 2100) {
      corner(1, sy);
    } else if (sy * by <= 10000 - r) {  // end boards
      board_contact = 0;
    } else if (z >= kGlassHeight) {
      go_over();
    } else {
      touch(bx, sy * (10000 - r), 0);
    }
  } else if (bx < -2099) {
    if (bx >= r - 4900) {
      board_contact = 0;
    } else {
      // The -x boards are low in front of the benches.
      const std::int32_t ay = Abs(by);
      const std::int32_t height = ay < 3948 ? ToFixed(336) : (ay < 5700 ? ToFixed(800) : kGlassHeight);
      // Players are held in at this side whatever their height, while the +x side below lets them
      // over.
      if (z >= height && kind != kKindPlayer) go_over();
      else touch(r - 4900, by, 256);
    }
  } else if (bx >= 2100) {
    if (bx <= 4900 - r) {
      board_contact = 0;
    } else {
      const std::int32_t height = Abs(by) < 5700 ? ToFixed(800) : kGlassHeight;
      if (z >= height) go_over();
      else touch(4900 - r, by, 256);
    }
  } else {
    board_contact = 0;
  }

  if (board_contact != 0) return OnCollision();
  return 0;
}

MovingFigure::MovingFigure(std::uint16_t kind_in, std::int32_t start_x, std::int32_t start_y)
    : Actor(kind_in), target_x(start_x), target_y(start_y) {
  SetPosition(start_x, start_y, 0);
}

bool MovingFigure::NearTarget() const {
  // A test per axis, not a distance: 299 units off on both axes is near although about 423 units
  // away.
  return Abs(target_x - x) < ToFixed(300) && Abs(target_y - y) < ToFixed(300);
}

bool MovingFigure::NearTargetWide() const {
  return Abs(target_x - x) < ToFixed(600) && Abs(target_y - y) < ToFixed(600);
}

bool MovingFigure::NearSecondTarget() const {
  return Abs(second_target_x - x) < ToFixed(300) && Abs(second_target_y - y) < ToFixed(300);
}

}  // namespace game
