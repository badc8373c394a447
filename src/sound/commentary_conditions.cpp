// The colour commentary's questions: for each section of the script, the condition
// ids it answers and what they test. Everything is read from the saved event and
// payload, the game values and the league; a player or team that cannot be found
// answers no.
#include <algorithm>
#include <cstdlib>

#include "core/event_catalogue.h"
#include "core/game_setup.h"
#include "league/league.h"
#include "league/record_layout.h"
#include "league/record_table.h"
#include "sound/colour_commentary.h"

namespace sound {
namespace {

// Reads the record as raw 32-bit words, for bit fields that are taken without a named accessor.
// The index counts words, not bytes: n = 5 reads from byte 20. Nothing checks n against the
// record's size, so the caller must keep it inside R.
template <class R>
std::uint32_t RawWord(const R& record, int n) {
  return league::LoadWord(reinterpret_cast<const std::uint8_t*>(&record) + 4 * n);
}
// The count must stay below 32, since shifting 1u by 32 is undefined. Bits(w, 27, 4) gives bits 27
// to 30 as a number from 0 to 15 and leaves bit 31 out.
constexpr std::uint32_t Bits(std::uint32_t word, int first, int count) {
  return (word >> first) & ((1u << count) - 1u);
}

using C = CommentaryContext;

// The league's tables of the match, each null when absent. The two sides' team
// statistics are looked up once per call of the script and kept in the context.
const league::TeamGameStats* TeamStats(const C& c, int side) {
  // The side test also protects the index into the two-entry cache below.
  if (!c.league || (side != 0 && side != 1)) return nullptr;
  // The flag marks the lookup as done, whatever it found, so a missing table is remembered as null
  // too. The pointers stay until ForgetLookups() clears the flag; Decide does not clear it, so the
  // caller must do so before it runs the script again.
  if (!c.team_stats_known) {
    auto* t = c.league->Get<league::TeamGameStatsTable>(league::slot::kTeamGameStats);
    // The cache is indexed by match side, while the table is asked by the league's side, hence the
    // conversion through LeagueSide.
    for (int s = 0; s < 2; ++s) c.team_stats[s] = t ? t->GetSide(core::LeagueSide(s)) : nullptr;
    c.team_stats_known = true;
  }
  return c.team_stats[side];
}
// A side without statistics counts as 0 goals. Without a league the score therefore reads 0-0, and
// questions that ask for a tie are answered yes.
int G(const C& c, int side) {
  const league::TeamGameStats* s = TeamStats(c, side);
  return s ? s->Get(league::TeamGameStats::goals) : 0;
}
int Shots(const C& c, int side) {
  const league::TeamGameStats* s = TeamStats(c, side);
  return s ? s->Shots() : 0;
}
// The game header is record 0 of its table; an empty table gives null just as a missing league
// does.
league::GameHeader* Header(const C& c) {
  auto* t = c.league ? c.league->Get<league::GameHeaderTable>(league::slot::kGameHeader) : nullptr;
  return t && t->GetCount() > 0 ? t->GetRecord(0) : nullptr;
}
// Without a header the word is 0, so every bit field cut from it is 0 as well. A caller for whom 0
// is a real value has to ask Header itself.
std::uint32_t HeaderWord(const C& c, int n) {
  const league::GameHeader* h = Header(c);
  return h ? RawWord(*h, n) : 0;
}
// Without a season header the result is -1, which keeps a missing header apart from type 0, a
// value the questions test for.
int GameType(const C& c) {
  const league::SeasonHeader* h = c.league ? c.league->GetSeasonHeader() : nullptr;
  return h ? h->Get(league::SeasonHeader::gameType) : -1;
}
// True implies that the league exists, so the code behind it may use c.league directly. The rank
// questions use it to choose between the league's own ranking and the ranks stored in the game
// history.
bool HasSeasonStats(const C& c) { return c.league && !c.league->NoSeasonStatsForGame(); }
// The id test turns away the -1 that RosterPlayer gives for an empty slot, so callers can chain
// the two and check just the final pointer.
league::SkaterGameLine* SkaterLine(const C& c, int id) {
  auto* t = c.league ? c.league->Get<league::SkaterGameLineTable>(league::slot::kSkaterGameLines) : nullptr;
  return t && id > 0 ? t->FindByPlayer(id) : nullptr;
}
league::GoalieGameLine* GoalieLine(const C& c, int id) {
  auto* t = c.league ? c.league->Get<league::GoalieGameLineTable>(league::slot::kGoalieGameLines) : nullptr;
  return t && id > 0 ? t->FindByGoalie(id) : nullptr;
}
league::GoalLogTable* GoalLog(const C& c) {
  return c.league ? c.league->Get<league::GoalLogTable>(league::slot::kGoalLog) : nullptr;
}
int GameWordMode(const C& c) { return c.setup ? c.setup->game_kind : 0; }

// The match side a home flag names; -1 for a word that is not 0 or 1.
int OwnSide(std::uint32_t home_flag) {
  // The payload names a team by home flag, while scores are kept by match side. If HomeFlag(0) is
  // 1, a flag of 1 gives side 0 and a flag of 0 gives side 1.
  if (home_flag > 1) return -1;
  return core::HomeFlag(0) == home_flag ? 0 : 1;
}
// Positive when the side is ahead. Callers must rule out side -1 first: G would return 0 for both
// -1 and 2, and the lead of 0 would pass for a tie.
int Lead(const C& c, int side) { return G(c, side) - G(c, 1 - side); }
int Margin(const C& c) { return std::abs(G(c, 0) - G(c, 1)); }
// Seconds of the period still to play and already played.
int RemainingSeconds(const C& c) { return c.game.clock_minutes * 60 + c.game.clock_seconds; }
// The clock counts down, so the time played is the period length less what is left: in a 20-minute
// period with 18:30 showing, 1200 - 1110 = 90 seconds.
int ElapsedSeconds(const C& c) { return c.game.period_minutes * 60 - RemainingSeconds(c); }
// This and ShortFor test opposite signs of adv for the same side word, so they never both hold.
// With adv at 0, or a side word above 1, both say no.
bool AdvFor(std::uint32_t side_word, int adv) {  // "24": P = 0 with adv < 0, or P = 1 with adv >= 1
  return (side_word == 0 && adv < 0) || (side_word == 1 && adv >= 1);
}
bool ShortFor(std::uint32_t side_word, int adv) {  // "30"
  return (side_word == 0 && adv > 0) || (side_word == 1 && adv < 0);
}
bool Bit(std::uint32_t word, int bit) { return (word >> bit) & 1u; }
bool SaveRateAtLeast90(const league::GoalieGameLine& line) {
  const int shots = line.Get(league::GoalieGameLine::shotsFaced);
  const int goals = line.Get(league::GoalieGameLine::goalsAgainst);
  if (shots <= 0) return false;  // the rate is 0
  return static_cast<double>(shots - goals) / shots >= 0.9;
}
// Multiplying out avoids a division, so no attempts at all is harmless. Four won and two lost pass
// (400 against 360); four won and three lost fail (400 against 420); three wins out of three fail
// because six attempts are required.
bool FaceoffSixAt60(int won, int lost) { return won + lost >= 6 && won * 100 >= 60 * (won + lost); }

// A roster slot of a match team as a player id, or -1 (slot 255, out of range, no entry).
int RosterPlayer(const C& c, int side, std::uint32_t slot) {
  // The slot is unsigned, so one comparison covers the 255 marker and every larger value. The side
  // is tested first because it indexes the outer array.
  if ((side != 0 && side != 1) || slot >= kCommentaryRosterSlots) return -1;
  return c.roster_ids[side][slot];
}

std::uint32_t Section1(const C& c, int k) {
  // A non-zero word 3 answers no to the whole section, whatever words 1 and 2 hold.
  if (c.P(3) != 0) return 0;
  const std::uint32_t p1 = c.P(1), p2 = c.P(2);
  switch (k) {
    case 7:
      return p1 == 8;
    case 8:
      return p1 == 9;
    case 9:
      return p1 == 10;
    case 10:
      // The range takes in 11 to 14; 15 belongs to question 14.
      return p1 >= 11 && p1 < 15;
    case 13:
      return p1 == 6 || p1 == 7;
    case 14:
      return p1 == 15;
    case 15:
      return p1 == 16;
    case 16:
      return p2 == 0;
    case 17:
      return p2 == 1;
    case 517:
      return p2 == 2;
    default:
      return 0;
  }
}

std::uint32_t Section3(const C& c, int k) {
  // Each question stands for one value of word 3, so at most one of them is yes; 0 or a value
  // above 5 answers no to them all.
  switch (k) {
    case 19:
      return c.P(3) == 3;
    case 20:
      return c.P(3) == 1;
    case 21:
      return c.P(3) == 5;
    case 22:
      return c.P(3) == 2;
    case 23:
      return c.P(3) == 4;
    default:
      return 0;
  }
}

std::uint32_t Section13(const C& c, int k) {
  const std::uint32_t t = c.type;
  // For a dump-in, word 0 is compared as a side number (question 532); for the other events it is
  // tested as flag bits. The questions on flags and later words therefore exclude the dump-in
  // first, or they would read its payload by the wrong layout.
  const bool dump = t == core::kEvtDumpIn;
  switch (k) {
    case 45:
      return !dump && Bit(c.P(0), 3);
    case 46:
      return t == 6;
    case 47:
      return t == 7;
    case 48:
      return dump;
    case 49:
      return t == 9;
    case 50:
      return !dump && c.Ps(7) > 95;
    case 530:
      return !dump && c.P(10) == 1;
    case 531:
      return !dump && c.P(11) == 1;
    case 532:
      return dump && ((c.P(0) == 0 && c.game.adv < 0) || (c.P(0) == 1 && c.game.adv > 0));
    default:
      return 0;
  }
}

std::uint32_t Section14(const C& c, int k) {
  // The low three bits form one number, of which the questions know 0 to 3, while bits 3, 4, 6 and
  // 7 are separate flags. With f = 0x13 the number is 3 and bit 4 is set, so 52 and 55 say yes and
  // 51, 57 and 58 say no.
  const std::uint32_t f = c.P(0);
  const int own = OwnSide(c.P(1));
  switch (k) {
    case 51:
      return (f & 7) == 1;
    case 52:
      return (f & 7) == 3;
    case 55:
      return Bit(f, 4);
    case 57:
      return (f & 7) == 2;
    case 58:
      return (f & 7) == 0;
    case 62:
      return Bit(f, 6);
    case 63:
      return Bit(f, 3);
    case 64:
      return Bit(f, 7);
    case 65:
      return c.P(5) == 0;
    case 513:
      return c.P(13) == 3 && c.Ps(14) < 1;
    case 514:
      // An invalid home flag leaves own at -1, and the test in front keeps that from being read as
      // a tied score.
      return own >= 0 && Lead(c, own) == 1;
    case 515:
      return own >= 0 && Lead(c, own) == 0;
    case 516:
      return own >= 0 && Lead(c, own) == -1;
    default:
      return 0;
  }
}

std::uint32_t Section15(const C& c, int k) {
  const std::uint32_t f = c.P(0);
  // Just the score questions depend on own, so an invalid home flag does not silence the rest of
  // the section, unlike in Section20 and Section30.
  const int own = OwnSide(c.P(1));
  switch (k) {
    case 75:
      return c.P(7) == 3;
    case 78:
      return c.P(7) == 1;
    case 79:
      return c.P(7) == 5;
    case 80:
      return c.P(7) == 2;
    case 81:
      return c.P(7) == 4;
    case 82:
      // Word 6 is read as signed, so a negative value fails this test and passes the one for below
      // 60.
      return c.Ps(6) > 100;
    case 83:
      return c.Ps(6) < 60;
    case 84:
      return Bit(f, 4);
    case 85:
      return Bit(f, 3);
    case 86:
      return Bit(f, 0);
    case 87:
      return Bit(f, 8);
    case 88:
      return Bit(f, 7);
    case 90:
      // The clock shows time remaining, so fewer than two minutes means 1:59 or less. Periods
      // after the third count as well.
      return c.game.period >= 3 && c.game.clock_minutes < 2;
    case 91:
      return own >= 0 && Lead(c, own) == 1;
    case 92:
      return own >= 0 && Lead(c, own) == 0;
    case 93:
      return own >= 0 && Lead(c, own) == -1;
    case 97:
      // The shots of both sides are added, so this holds just while the game's total stands at
      // one.
      return Shots(c, 0) + Shots(c, 1) == 1;
    case 524:
      return Bit(f, 2);
    case 525:
      return Bit(f, 1);
    case 526:
      return c.game.period >= 3;
    case 527: {
      const league::GoalieGameLine* line = GoalieLine(c, c.Ps(2));
      // A goalie whose line is missing answers no, the same as one whose rate is too low.
      return line && SaveRateAtLeast90(*line);
    }
    case 528:
      return own >= 0 && Lead(c, own) > 0;
    case 529:
      return own >= 0 && Lead(c, own) < 0;
    case 544:
      return 1;
    case 545:
      return c.P(7) == 0;
    default:
      return 0;
  }
}

std::uint32_t Section16(const C& c, int k) {
  const std::uint32_t f = c.P(0);
  switch (k) {
    case 108:
      return Bit(f, 2);
    case 109:
      return c.type == 11;
    case 110:
      return c.type == 12;
    case 111:
    // Two question ids share this flag, so the script can ask the same thing under either number.
    case 112:
      return Bit(f, 6);
    case 113:
      return Bit(f, 0);
    case 114:
      return c.P(8) == 1;
    case 115:
      return Bit(f, 1);
    case 117:
      return Bit(f, 5);
    case 499:
    case 500:
      return 1;
    default:
      return 0;
  }
}

std::uint32_t Section17(const C& c, int k) {
  switch (k) {
    case 119:
      return c.game.period > 3;
    case 124: {
      // The chain runs from the event's side and first slot to a player id and on to his line for
      // this game. A miss at either step ends in a null line, which answers no.
      const league::SkaterGameLine* line = SkaterLine(c, RosterPlayer(c, c.side(), c.slots[0]));
      // Scored and missed breakaways are added, so one of either kind is enough.
      return line &&
             line->Get(league::SkaterGameLine::breakawayGoals) + line->Get(league::SkaterGameLine::breakawaysMissed) >
                 0;
    }
    case 125:
      return AdvFor(static_cast<std::uint32_t>(c.side()), c.game.adv);
    case 497: {
      const league::TeamGameStats* a = TeamStats(c, 0);
      const league::TeamGameStats* b = TeamStats(c, 1);
      // A side without statistics adds 0 here, so the other side's total can still answer yes.
      return (a ? a->PairTotalB() : 0) + (b ? b->PairTotalB() : 0) > 0;
    }
    default:
      return 0;
  }
}

// Goals of the scorer this game: a goalie's from his goalie line, a skater's from his.
int ScorerGoals(const C& c) {
  // Word 10 holds the player id, and word 12 says which table it belongs to: 1 looks in the goalie
  // lines, anything else in the skater lines. No line counts as 0 goals.
  const int id = c.Ps(10);
  if (c.P(12) == 1) {
    const league::GoalieGameLine* line = GoalieLine(c, id);
    return line ? line->Get(league::GoalieGameLine::goals) : 0;
  }
  const league::SkaterGameLine* line = SkaterLine(c, id);
  return line ? line->Goals() : 0;
}

// The series count of a side in the game header's word 2.
int SeriesCount(const C& c, int side) {
  // Side 1's count is in bits 27 to 30 and side 0's in bits 23 to 26, so each runs from 0 to 15. A
  // word holding 4 << 23 gives 4 for side 0 and 0 for side 1.
  const std::uint32_t w = HeaderWord(c, 2);
  return side == 1 ? Bits(w, 27, 4) : Bits(w, 23, 4);
}

std::uint32_t Section20(const C& c, int k) {
  const std::uint32_t f = c.P(0);
  const int own = OwnSide(c.P(9));
  // Nearly every question below is about the scoring side, so an unusable home flag says no to the
  // whole section, even to 543, which is otherwise a plain yes.
  if (own < 0) return 0;
  const std::uint32_t home = c.P(9);
  const int s6 = c.Ps(6);
  // Word 2 is taken off the set period length, both in minutes. With 20-minute periods and word 2
  // at 18 this gives 2, which passes the limit of question 143 but not the tighter one of 153.
  const int left = c.game.setup_minutes - c.Ps(2);
  const bool test165 = (home == 0 && c.Ps(4) > 0) || (home == 1 && c.Ps(5) > 0);
  switch (k) {
    case 131: {
      const league::GoalLogTable* log = GoalLog(c);
      return log && log->CountQuickGoals() == 2;
    }
    case 132:
      // The test is for exactly two, and the next one for exactly three, so a scorer's fourth goal
      // answers no to both.
      return ScorerGoals(c) == 2;
    case 133:
      return ScorerGoals(c) == 3;
    case 134:
      return Bit(f, 6);
    case 135:
      // Three or more share this answer, while 2, 1, 0 and -1 have exact questions of their own. A
      // side still two or more behind gets no from all five.
      return Lead(c, own) >= 3;
    case 136:
      return Bit(f, 4);
    case 140:
      return c.game.period > 3;
    case 142:
      return SeriesCount(c, own) == 4;
    case 143:
      return c.P(1) == 3 && left < 3;
    case 144:
      return Lead(c, own) == 2;
    case 145:
      return Lead(c, own) == 1;
    case 146:
      return Lead(c, own) == 0;
    case 147:
      return Lead(c, own) == -1;
    case 151:
      // Both sides' goals add up to one, which makes this the game's first goal once the
      // statistics include it.
      return G(c, 0) + G(c, 1) == 1;
    case 152:
      return Bit(f, 10);
    case 153:
      return c.P(1) < 3 && left < 2;
    case 155:
      // Bit 5 has its own question, 164; here and in 510 it overrules the other test, so neither
      // can be yes together with 164.
      return Bit(f, 2) && !Bit(f, 5);
    case 156:
      return Bit(f, 3);
    case 157:
    case 507:
      return Bit(f, 7);
    case 158:
      return c.Ps(8) > 100;
    case 159:
      return (home == 0 && s6 < 0) || (home == 1 && s6 > 0);
    case 160:
      return (home == 0 && s6 == -1) || (home == 1 && s6 > 1);
    case 161:
      return (home == 0 && s6 == -2) || (home == 1 && s6 >= 3);
    case 164:
      return Bit(f, 5);
    case 165:
      return test165;
    case 166:
      return Bit(f, 12) && test165;
    case 167:
      return Bit(f, 8);
    case 169:
      return c.P(12) == 1;
    case 506:
      return (home == 0 && s6 > 0) || (home == 1 && s6 < 0);
    case 508:
      return c.P(1) == 3 && G(c, own) == 1;
    case 509:
      return G(c, own) == 10;
    case 510:
      return c.P(7) != 0 && !Bit(f, 5);
    case 543:
      return 1;
    default:
      return 0;
  }
}

// The penalty-list sections read entries of 10 bytes at byte 0 and byte 30.
std::uint32_t Section24(const C& c, int k) {
  // Words 15 and 16, at bytes 60 and 64, count the entries of the two lists, which take 30 bytes
  // each before them. A field of the second list's first entry lies 30 bytes after its twin in the
  // first, so P16(6) pairs with P16(36).
  const std::uint32_t a = c.P(15), b = c.P(16);
  const int p17 = c.Ps(17), p18 = c.Ps(18);
  const int g01 = G(c, 0) - G(c, 1);
  switch (k) {
    case 189:
      // One list must hold exactly one entry and the other none. Testing the counts first matters,
      // because the bytes of an unused entry should not be taken for a penalty.
      return (a == 1 && b == 0 && c.P16(6) < 10) || (b == 1 && a == 0 && c.P16(36) < 10);
    case 190:
      return a == 1 && c.P16(6) < 10 && b == 1 && c.P16(36) < 10;
    case 192:
      return (a == 2 && b == 0) || (b == 2 && a == 0);
    case 193:
      return c.Ps(19) > 3;
    case 194:
    case 201:
      // Zero counts as either sign in word 17 but not in word 18; question 198 has it the other
      // way round. With 17 at 0 and 18 at 1, this says yes and 198 no; with 17 at 1 and 18 at 0,
      // the answers swap.
      return (p17 >= 0 && p18 < 0) || (p17 <= 0 && p18 > 0);
    case 195: {
      auto* lines = c.league ? c.league->Get<league::SkaterGameLineTable>(league::slot::kSkaterGameLines) : nullptr;
      if (!lines) return 0;
      // A list has room for three entries. Without the cap, a larger count would make the first
      // list's loop run on into the second list.
      const std::uint32_t counts[2] = {std::min<std::uint32_t>(a, 3), std::min<std::uint32_t>(b, 3)};
      for (int list = 0; list < 2; ++list) {
        for (std::uint32_t i = 0; i < counts[list]; ++i) {
          const std::size_t entry = core::PenaltiesEvent::kListBytes[list] + i * core::PenaltiesEvent::kEntryBytes;
          // Goalies are passed over because the ids are looked up among the skater lines.
          if (c.P16(entry + core::PenaltiesEvent::kIsGoalie) != 0) continue;
          const league::SkaterGameLine* line = lines->FindByPlayer(c.P16(entry));
          // The first player found above three penalty minutes settles the question; a player
          // without a line is skipped.
          if (line && line->PenaltyMinutes() > 3) return 1;
        }
      }
      return 0;
    }
    case 196:
      return (a == 1 && b == 0 && c.P16(8) != 0) || (b == 1 && a == 0 && c.P16(38) != 0);
    case 197: {
      // The id stays at -1 unless one list has a single entry, the other is empty and the entry's
      // field at byte 4 is 0. The two conditions exclude each other, so the second cannot
      // overwrite the first, and -1 stops the lookup below.
      int id = -1;
      if (a == 1 && b == 0 && c.P16(4) == 0) id = c.P16(0);
      if (b == 1 && a == 0 && c.P16(34) == 0) id = c.P16(30);
      auto* roster = c.league ? c.league->Get<league::GameSkaterTable>(league::slot::kGameSkaters) : nullptr;
      const league::GameSkater* entry = roster && id > 0 ? roster->FindByPlayer(id) : nullptr;
      return entry && Bit(RawWord(*entry, 2), 8);
    }
    case 198:
      return (p17 > 0 && p18 < 1) || (p17 < 0 && p18 >= 0);
    case 199:
      return (p17 == 1 && p18 == 2) || (p17 == -1 && p18 == -2);
    case 200:
      return c.Ps(19) == 3 && c.Ps(20) < 2;
    case 202:
      return (p18 > 0 && g01 == -1) || (p18 < 0 && g01 == 1);
    case 203:
      return g01 == 0;
    case 204:
      return (p18 > 0 && g01 == 1) || (p18 < 0 && g01 == -1);
    case 518: {
      const league::TeamGameStats* s0 = TeamStats(c, 0);
      const league::TeamGameStats* s1 = TeamStats(c, 1);
      // A missing record counts as no penalty minutes here, so the answer is yes without a league
      // as well.
      return (s0 ? s0->PenaltyMinutes() : 0) == 0 && (s1 ? s1->PenaltyMinutes() : 0) == 0;
    }
    case 519:
      // The same minutes-left sum as in Section20, here from word 20: a 20-minute period with that
      // word at 18 leaves 2, which is below 3.
      return c.Ps(19) == 1 && c.game.setup_minutes - c.Ps(20) < 3;
    case 520: {
      const league::TeamGameStats* s0 = TeamStats(c, 0);
      const league::TeamGameStats* s1 = TeamStats(c, 1);
      return (s0 ? s0->Get(league::TeamGameStats::minorPenalties) : 0) +
                 (s1 ? s1->Get(league::TeamGameStats::minorPenalties) : 0) >=
             6;
    }
    case 556:
      return a == 1 && b == 1 && c.P16(6) == 10 && c.P16(36) == 10;
    default:
      return 0;
  }
}

std::uint32_t Section26(const C& c, int k) {
  // The flag is just the low half of param5, so the upper 16 bits must not reach the comparisons.
  // All three questions also need the team parameter to be 0.
  const std::uint32_t q = c.team, f = c.param5 & 0xFFFFu;
  switch (k) {
    case 210:
      return q == 0 && f == 1;
    case 211:
      return q == 0 && f == 0;
    case 511:
      return q == 0 && f == 2;
    default:
      return 0;
  }
}

std::uint32_t Section30(const C& c, int k) {
  const std::uint32_t f = c.P(0), home = c.P(9);
  const int own = OwnSide(home);
  // As in Section20, an unusable home flag answers no to the whole section, including the flag
  // questions that do not use the side.
  if (own < 0) return 0;
  switch (k) {
    case 215:
      return Bit(f, 3);
    case 216:
      return c.Ps(8) > 100;
    case 217:
      return Bit(f, 2);
    case 218:
      return (home == 0 && c.Ps(6) < 0) || (home == 1 && c.Ps(6) > 0);
    case 219:
      return c.P(1) == 3 && c.P(40) == 0 && Lead(c, own) > 1;
    case 493:
      return c.P(1) == 3 && c.game.setup_minutes - c.Ps(2) < 3;
    case 494:
      return Lead(c, own) == 1;
    case 495:
      return Lead(c, own) == 0;
    case 496:
      return Lead(c, own) == -1;
    default:
      return 0;
  }
}

std::uint32_t Section35(const C& c, int k) {
  const int s = c.side();
  switch (k) {
    case 222:
      return c.game.period > 3;
    case 223:
      return c.game.clock_minutes < 2;
    case 225:
      return G(c, 0) == G(c, 1);
    case 226:
      return Lead(c, s) == 1;
    case 231:
      return c.game.adv == 2 || c.game.adv == -2;
    case 558: {
      const league::TeamGameStats* other = TeamStats(c, 1 - s);
      // Unlike the score questions, this one needs the record itself: a missing one says no
      // instead of passing for zero.
      return other && other->Get(league::TeamGameStats::powerPlayOpportunities) == 0;
    }
    default:
      return 0;
  }
}

std::uint32_t Section36(const C& c, int k) {
  const int s = c.side();
  switch (k) {
    case 232:
      return c.game.period > 3;
    case 233:
      // This asks for the third period exactly, so late overtime says no; question 232 covers the
      // periods after it.
      return c.game.period == 3 && c.game.clock_minutes < 2;
    case 234:
      // The opponent one goal ahead is the same as the event's side one goal behind; question 236
      // is the reverse case.
      return Lead(c, 1 - s) == 1;
    case 235:
      return G(c, 0) == G(c, 1);
    case 236:
      return Lead(c, s) == 1;
    case 237: {
      const league::TeamGameStats* other = TeamStats(c, 1 - s);
      return other && other->Get(league::TeamGameStats::currentPowerPlayShots) == 0;
    }
    default:
      return 0;
  }
}

std::uint32_t Section37(const C& c, int k) {
  const league::TeamGameStats* side0 = TeamStats(c, 0);
  // The count comes from side 0 alone. The default of -1 matches none of the three questions, so a
  // missing record answers no to each.
  const int majors = side0 ? side0->Get(league::TeamGameStats::majorPenalties) : -1;
  switch (k) {
    case 241:
      return majors == 2;
    case 243:
      return majors == 3;
    case 533:
      return majors == 1;
    case 242:
      return c.league && c.league->IsRivalry(-1, -1);
    case 244: {
      auto* roster = c.league ? c.league->Get<league::GameSkaterTable>(league::slot::kGameSkaters) : nullptr;
      if (!roster) return 0;
      const int a = RosterPlayer(c, 0, c.slots[0]), b = RosterPlayer(c, 1, c.slots[1]);
      const league::GameSkater* ra = a > 0 ? roster->FindByPlayer(a) : nullptr;
      const league::GameSkater* rb = b > 0 ? roster->FindByPlayer(b) : nullptr;
      // Both players must be found and both must reach 60 in the seven-bit field at bit 12 of word
      // 16; one missing entry is enough for a no.
      return ra && rb && Bits(RawWord(*ra, 16), 12, 7) >= 60 && Bits(RawWord(*rb, 16), 12, 7) >= 60;
    }
    case 534:
      return Margin(c) == 1 || Margin(c) == 2;
    case 535: {
      const league::GoalLogTable* log = GoalLog(c);
      // An empty log has to leave here, because the next line takes the record at the count less
      // one.
      if (!log || log->GetCount() == 0) return 0;
      const league::GoalLogEntry& last = *log->GetRecord(log->GetCount() - 1);
      // The log stores the period one lower than the controller counts it, so 0 there is period 1.
      // A goal from an earlier period ends the question, since its time cannot be compared with
      // this period's clock.
      if (last.Get(league::GoalLogEntry::periodBits) + 1 != c.game.period) return 0;
      const int at = last.Get(league::GoalLogEntry::minute) * 60 + last.Get(league::GoalLogEntry::second);
      // The goal's time counts up from the start of the period, so it is set against the time
      // played. With 12:10 left of 20 minutes, 470 seconds are gone; a goal at 7:20 is 440, so it
      // was 30 seconds ago and passes. Zero and 60 seconds both fail.
      const int ago = ElapsedSeconds(c) - at;
      return ago >= 1 && ago <= 59;
    }
    case 536:
      return Margin(c) >= 3;
    default:
      return 0;
  }
}

std::uint32_t Section42(const C& c, int k) {
  switch (k) {
    case 255:
      return c.team == 1;
    case 256:
      return c.team == 2;
    case 261:
      return c.team == 3;
    default:
      return 0;
  }
}

// A team of the season's user teams that has played no season game.
bool NewUserTeam(const C& c, int team) {
  const league::SeasonHeader* h = c.league ? c.league->GetSeasonHeader() : nullptr;
  auto* stats = c.league ? c.league->Get<league::TeamSeasonStatsTable>(league::slot::kStandings) : nullptr;
  const league::TeamSeasonStats* s = stats ? stats->FindByTeam(team) : nullptr;
  // The statistics record must exist: a team missing from the standings is not taken for one that
  // has yet to play.
  return h && h->IsUserTeam(team) && s && s->GamesPlayed() == 0;
}
bool PlayedNoSeasonGame(const C& c, int team) {
  auto* stats = c.league ? c.league->Get<league::TeamSeasonStatsTable>(league::slot::kStandings) : nullptr;
  const league::TeamSeasonStats* s = stats ? stats->FindByTeam(team) : nullptr;
  return s && s->GamesPlayed() == 0;
}

std::uint32_t Section44(const C& c, int k) {
  const int type = GameType(c);
  const std::uint32_t w0 = HeaderWord(c, 0), w1 = HeaderWord(c, 1), w2 = HeaderWord(c, 2);
  const int first = static_cast<int>(Bits(w0, 24, 6)), second = static_cast<int>(Bits(w1, 24, 6));
  // These are the counts SeriesCount reads: a is side 1's and b is side 0's. Without a header both
  // are 0.
  const int a = static_cast<int>(Bits(w2, 27, 4)), b = static_cast<int>(Bits(w2, 23, 4));
  const int mode = GameWordMode(c);
  const bool exhibition = (mode & 0x4000) != 0;
  // Either team's two-bit field being 1 is enough. Question 262 needs both to be 0, so for a pair
  // such as 0 and 2 neither it nor 263 says yes.
  const bool top01 = Bits(w0, 30, 2) == 1 || Bits(w1, 30, 2) == 1;
  switch (k) {
    case 262:
      return exhibition && Bits(w0, 30, 2) == 0 && Bits(w1, 30, 2) == 0;
    case 263:
      return exhibition && top01;
    case 264:
      return (mode & 0x2000) != 0;
    case 265:
      return (mode & 0x800) != 0;
    case 267:
      return (mode & 0x400) != 0;
    case 269:
      return (mode & 0x1000) != 0;
    case 266:
      // The lower limit keeps out 0-0, which is also what a missing header looks like.
      return type == 1 && a == b && a >= 1 && a <= 4;
    case 268:
      return type == 0 && (NewUserTeam(c, first) || NewUserTeam(c, second));
    case 270:
      return type == 2 && (NewUserTeam(c, first) || NewUserTeam(c, second));
    case 271:
      return type == 2 && a == 8 && b == 8;
    case 272:
      return type == 3;
    case 273:
      return type == 3 && a == 9 && b == 9;
    case 521:
      return type == 3 && PlayedNoSeasonGame(c, first);
    case 522:
      return type == 3 && top01;
    default:
      return 0;
  }
}

std::uint32_t Section48(const C& c, int k) {
  if (k != 546) return 0;
  static constexpr int kTeams[] = {32, 35, 36, 38, 39, 40, 41, 42, 44, 46};
  const auto listed = [](int t) { return std::find(std::begin(kTeams), std::end(kTeams), t) != std::end(kTeams); };
  const int first = static_cast<int>(Bits(HeaderWord(c, 0), 24, 6));
  int second = static_cast<int>(Bits(HeaderWord(c, 1), 24, 6));
  // The replacement must come before the list test, since 60 is not listed. A first index of 35
  // with a second of 60 is tested as 35 and 35, and says yes.
  if (second == 60) second = first;  // the second team's index 60 stands for the first's
  return Header(c) && listed(first) && listed(second);
}

std::uint32_t Section50(const C& c, int k) {
  const int p = c.game.period;
  switch (k) {
    case 291:
      return p == 1;
    case 292:
      return p == 2;
    case 293:
      return p == 3;
    case 303:
      return p == 4;
    case 537:
      return p == 5;
    case 304:
      // Period 6 and later share one answer; a period of 0 matches none of the questions.
      return p >= 6;
    default:
      return 0;
  }
}

std::uint32_t Section51(const C& c, int k) {
  const int p = c.game.period;
  const std::uint32_t w2 = HeaderWord(c, 2);
  const int c0 = static_cast<int>(Bits(w2, 23, 4)), c1 = static_cast<int>(Bits(w2, 27, 4));
  const int g0 = G(c, 0), g1 = G(c, 1);
  // Tests the count of whichever side leads, from the third period on; a tied score says no
  // whatever the counts are. With period 3, a 3-2 score and c0 at 4, question 501 says yes, and c1
  // is not looked at.
  const auto leader_count = [&](auto in) { return p >= 3 && ((g0 > g1 && in(c0)) || (g1 > g0 && in(c1))); };
  switch (k) {
    case 312:
      return p == 1;
    case 313:
      return p == 2;
    case 314:
      return p == 3 && g0 != g1;
    case 315:
      return p == 3 && g0 == g1;
    case 316:
      return p >= 4 && g0 == g1 && GameType(c) == 0;
    case 317:
      // A missing season header gives type -1, so it falls under this question and not under 316.
      return p >= 4 && g0 == g1 && GameType(c) != 0;
    case 318:
      return g0 + g1 == 0;
    case 321:
      return Margin(c) == 1;
    case 501:
      return leader_count([](int n) { return n == 4; });
    case 502:
      return leader_count([](int n) { return n >= 1 && n <= 3; });
    case 503:
      return leader_count([](int n) { return n == 8; });
    case 504:
      return leader_count([](int n) { return n >= 5 && n <= 7; });
    case 505:
      return leader_count([](int n) { return n == 9; });
    default:
      return 0;
  }
}

// A goalie's game-history rank field for the statistics whose rank the history keeps.
int GoalieHistoryRank(const league::GameGoalieHistory& h, int statistic) {
  // A result of 0 means that no rank is known. The caller accepts ranks from 1 up, so statistics
  // without a case here answer no.
  switch (statistic) {
    case 45:
      return h.Get(league::GameGoalieHistory::goalsAgainstAverageRank);
    case 46:
      return static_cast<int>(Bits(RawWord(h, 5), 12, 12));  // save percentage
    default:
      return 0;
  }
}

std::uint32_t Section52(const C& c, int k) {
  const int s = c.side();
  // The parameter packs one slot per side, side 0's in the low byte and side 1's in the high byte.
  // With 0x0C05, side 0 has slot 5 and side 1 has slot 12.
  const int id = RosterPlayer(c, s, s == 0 ? c.param3 & 0xFF : c.param3 >> 8);
  const league::GoalieGameLine* line = GoalieLine(c, id);
  if (!line) return 0;  // not a goalie
  const int lead = Lead(c, s);
  const auto ranked = [&](int statistic) -> std::uint32_t {
    if (HasSeasonStats(c)) return c.league->GoalieRank(id, statistic) <= 10;
    // The league is known to exist here although HasSeasonStats said no, because the goalie line
    // found above came from it. The early return on a missing line must therefore stay ahead of
    // any call of this helper.
    auto* t = c.league->Get<league::GameGoalieHistoryTable>(league::slot::kGameGoalieHistory);
    const league::GameGoalieHistory* h = t ? t->FindByGoalie(id) : nullptr;
    const int rank = h ? GoalieHistoryRank(*h, statistic) : 0;
    return rank >= 1 && rank <= 10;
  };
  switch (k) {
    case 334:
      return ranked(45);
    case 335:
      return ranked(37);
    case 336:
      return ranked(43);
    case 337:
      return ranked(46);
    case 338:
      return c.game.period == 3;
    case 339:
      return lead <= -2;
    case 342:
      return lead == -1;
    case 343:
      return lead == 0;
    case 344:
      return lead == 1;
    case 345:
      return lead >= 2;
    case 340:
    case 346:
    case 348:
    case 350:
    case 352:
      return SaveRateAtLeast90(*line);
    case 341:
    case 347:
    case 349:
    case 351:
    case 353:
      // The exact opposite of the group above, so a goalie who has faced no shot yet answers yes
      // here.
      return !SaveRateAtLeast90(*line);
    case 354: {
      // Header word 1 carries a 12-bit goalie id for each side: side 0's in bits 12 to 23 and side
      // 1's in bits 0 to 11.
      const std::uint32_t named = s == 0 ? Bits(HeaderWord(c, 1), 12, 12) : Bits(HeaderWord(c, 1), 0, 12);
      return line->Get(league::GoalieGameLine::goalsAgainst) == 0 && static_cast<int>(named) == id && G(c, s) == 0;
    }
    case 356:
      return c.game.period >= 2;
    default:
      return 0;
  }
}

int SkaterHistoryRank(const league::GameSkaterHistory& h, int statistic) {
  using H = league::GameSkaterHistory;
  switch (statistic) {
    case 22:
      return h.Get(H::goalsRank);
    case 23:
      return h.Get(H::assistsRank);
    case 24:
      return h.Get(H::pointsRank);
    case 27:
      return h.Get(H::pointsPerGameRank);
    case 29:
      return h.Get(H::shootingPercentRank);
    default:
      return 0;  // the history keeps no rank of it
  }
}

// A skater's numbers of this game, for the skater and the game-star sections.
std::uint32_t SkaterGameCondition(const league::SkaterGameLine& line, int what) {
  using L = league::SkaterGameLine;
  // Section53 and Section54 share these tests under question ids of their own: code 4, two
  // assists, is 378 in one and 397 in the other. A changed threshold therefore changes both
  // sections.
  switch (what) {
    case 0:
      return line.Goals() >= 1;
    case 1:
      return line.Points() >= 2;
    case 2:
      return line.Get(L::shots) >= 2;
    case 3:
      return FaceoffSixAt60(line.Get(L::faceoffsWon), line.Get(L::faceoffsLost));
    case 4:
      return line.Assists() >= 2;
    case 5:
      return line.Fights() >= 1;
    case 6:
      return line.Get(L::minorPenalties) >= 2;
    default:
      return 0;
  }
}

std::uint32_t Section53(const C& c, int k) {
  const int id = RosterPlayer(c, c.side(), c.slots[0]);
  const league::SkaterGameLine* line = SkaterLine(c, id);
  if (!line) return 0;
  const auto ranked = [&](int statistic) -> std::uint32_t {
    // The two sources share the limit of 25. The stored history knows just the ranks in
    // SkaterHistoryRank, so statistics 15, 17 and 20 answer no when the game has no season
    // statistics.
    if (HasSeasonStats(c)) return c.league->SkaterRank(id, statistic) <= 25;
    auto* t = c.league->Get<league::GameSkaterHistoryTable>(league::slot::kGameSkaterHistory);
    const league::GameSkaterHistory* h = t ? t->FindByPlayer(id) : nullptr;
    const int rank = h ? SkaterHistoryRank(*h, statistic) : 0;
    return rank >= 1 && rank <= 25;
  };
  switch (k) {
    case 357:
      return ranked(24);
    case 358:
      return ranked(22);
    case 359:
      return ranked(27);
    case 360:
      return ranked(15);
    case 361:
      return ranked(17);
    case 363:
      return ranked(20);
    case 364:
      return ranked(29);
    case 486:
      return ranked(23);
    case 366:
      // This goes straight to the league's ranking, without the history as a second source.
      // HasSeasonStats must come first, as it guards the call.
      return HasSeasonStats(c) && c.league->SkaterRank(id, 21) <= 25;
    case 365:
      return (GameWordMode(c) & 0x400) != 0;
    case 371:
      return SkaterGameCondition(*line, 0);
    case 372:
      return SkaterGameCondition(*line, 1);
    case 373:
      return SkaterGameCondition(*line, 2);
    case 374: {
      if (!HasSeasonStats(c)) return 0;
      auto* t = c.league->Get<league::SkaterSeasonLineTable>(league::slot::kSkaterSeasonLines);
      const league::SkaterSeasonLine* season = t ? t->FindByPlayer(id) : nullptr;
      return season && season->PointsPerGame() >= 1.0f;
    }
    case 377:
      return SkaterGameCondition(*line, 3);
    case 378:
      return SkaterGameCondition(*line, 4);
    case 379:
      return SkaterGameCondition(*line, 5);
    case 380:
      return SkaterGameCondition(*line, 6);
    case 487: {
      const league::GoalLogTable* log = GoalLog(c);
      const league::GoalLogEntry* g = log ? log->GameWinningGoal() : nullptr;
      // The id is above 0 here, since a line was found for it, so an empty scorer field of 0
      // cannot match.
      return g && g->Get(league::GoalLogEntry::scorerId) == id;
    }
    case 488: {
      const league::GoalLogTable* log = GoalLog(c);
      return log && log->IsTyingGoalBy(id);
    }
    case 538:
      // Doubling the remaining time tests for the second half of the period without a division: of
      // 20 minutes, 599 seconds left pass (1198 against 1200) and 600 do not.
      return c.game.period == 2 && 2 * RemainingSeconds(c) < c.game.period_minutes * 60;
    case 539:
      return line->Points() == 0;
    default:
      return 0;
  }
}

std::uint32_t Section54(const C& c, int k) {
  if (!c.league) return 0;
  // The star is chosen afresh for each question, so the answers follow the statistics as they
  // stand at that moment. A result without a skater says no to the whole section.
  const league::GameStar star = c.league->ChooseGameStar(nullptr, nullptr, nullptr, false);
  if (!star.skater) return 0;
  const league::SkaterGameLine* line = SkaterLine(c, star.skater->Get(league::GameSkater::playerId));
  if (!line) return 0;
  switch (k) {
    case 396:
      return SkaterGameCondition(*line, 0);
    case 397:
      return SkaterGameCondition(*line, 4);
    case 398:
      return SkaterGameCondition(*line, 1);
    case 401:
      return SkaterGameCondition(*line, 3);
    case 402:
      return SkaterGameCondition(*line, 5);
    case 403:
      return SkaterGameCondition(*line, 6);
    case 489:
      // The limit is three shots here against two in the shared test, so this question does not go
      // through SkaterGameCondition.
      return line->Get(league::SkaterGameLine::shots) >= 3;
    case 540:
      return line->Goals() == 1 && line->Assists() == 1;
    default:
      return 0;
  }
}

std::uint32_t Section56(const C& c, int k) {
  // The section speaks of the side opposite the event's, so own is the other team and other is the
  // event's own side.
  const int own = 1 - c.side(), other = c.side();
  const league::TeamGameStats* o = TeamStats(c, own);
  const league::TeamGameStats* t = TeamStats(c, other);
  // Both records are needed because the comparisons below use them without further checks.
  if (!o || !t) return 0;
  using S = league::TeamGameStats;
  switch (k) {
    case 404:
      // The minimum of ten keeps early figures such as 2 to 0 from counting as dominance. Twelve
      // shots against six pass; twelve against seven do not.
      return o->Shots() >= 10 && o->Shots() >= 2 * t->Shots();
    case 405:
      return o->Get(S::hits) >= 10 && o->Get(S::hits) >= 2 * t->Get(S::hits);
    case 407:
      return o->Get(S::majorPenalties) >= 2;
    case 408:
      return FaceoffSixAt60(o->Get(S::faceoffsWon), o->Get(S::faceoffsLost));
    default:
      return 0;
  }
}

std::uint32_t Section79(const C& c, int k) {
  const int p = c.game.period;
  switch (k) {
    case 547:
      return G(c, 0) == G(c, 1);
    case 548:
      return Margin(c) == 1;
    case 549:
      return Margin(c) == 2;
    case 550:
      // The first two minutes of the game. Question 551 says yes during them as well, so the
      // answers of this section overlap.
      return p == 1 && ElapsedSeconds(c) < 120;
    case 551:
      return p == 1;
    case 552:
      return p == 2;
    case 553:
    case 555:
      return p == 3;
    case 554:
      return p == 3 && c.game.clock_minutes < 2;
    default:
      return 0;
  }
}

}  // namespace

// Picks the section's own function, or answers on the spot where there are just one or two
// questions. A section listed here says no to an id it does not know, while an unlisted section
// says yes to any id, so adding a case changes the answer for ids it leaves out.
std::uint32_t Decide(const CommentaryContext& c, std::int32_t section, std::int32_t k) {
  const int adv = c.game.adv;
  switch (section) {
    case 1:
      return Section1(c, k);
    case 3:
      return Section3(c, k);
    case 5:
      // Question 498 is a plain yes; 24 depends on the side in word 0 and on adv.
      return k == 24 ? AdvFor(c.P(0), adv) : k == 498;
    case 7:
      return k == 30 && ShortFor(c.P(0), adv);
    case 10:
      return k == 40 && AdvFor(c.P(0), adv);
    case 11:
      return k == 42 || (k == 542 && ShortFor(c.P(0), adv));
    case 13:
      return Section13(c, k);
    case 14:
      return Section14(c, k);
    case 15:
      return Section15(c, k);
    case 16:
      return Section16(c, k);
    case 17:
      return Section17(c, k);
    case 19:
      // The same sign test as ShortFor, but the side comes from the event's team parameter and not
      // from the payload.
      return k == 557 && ((c.team == 0 && adv > 0) || (c.team == 1 && adv < 0));
    case 20:
      return Section20(c, k);
    case 24:
      return Section24(c, k);
    case 26:
      return Section26(c, k);
    case 29:
      return k == 492 && c.type == core::kEvtGoal;
    case 30:
      return Section30(c, k);
    case 34:
      return k == 221 && c.game.period < 3;
    case 35:
      return Section35(c, k);
    case 36:
      return Section36(c, k);
    case 37:
      return Section37(c, k);
    case 38:
    case 81:
      // These two are listed so that they say no; without the cases they would fall to the default
      // and say yes.
      return 0;
    case 42:
      return Section42(c, k);
    case 44:
      return Section44(c, k);
    case 48:
      return Section48(c, k);
    case 50:
      return Section50(c, k);
    case 51:
      return Section51(c, k);
    case 52:
      return Section52(c, k);
    case 53:
      return Section53(c, k);
    case 54:
      return Section54(c, k);
    case 56:
      return Section56(c, k);
    case 66:
      return k == 274 && Margin(c) == 1;
    case 79:
      return Section79(c, k);
    default:
      return 1;  // a section without questions of its own says yes
  }
}

}  // namespace sound
