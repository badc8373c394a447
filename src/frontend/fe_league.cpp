/*
 * Answers the front end's questions about teams, the match just played, saves and competitions
 * from the league database, and passes its orders on to the league manager. One DatabaseLeague
 * does the work unless SetFeLeague has installed another FeLeague, and GetFeLeague picks between
 * them. The database is looked up again in each call that needs it, so a missing database, league,
 * table or record ends in an empty, zero, -1, false or kDbNotOpen answer. The object's own state
 * is the team texts, read at the first team card that needs them.
 */
#include "frontend/fe_league.h"

#include "core/data_files.h"
#include "core/game_setup.h"
#include "frontend/fe_selection.h"
#include "frontend/frontend_main.h"
#include "league/league.h"
#include "league/league_database.h"
#include "league/league_manager.h"
#include "league/record_table.h"
#include "league/team_texts.h"
#include "platform/log.h"

namespace frontend {

namespace {

// The team records of the database the game runs on.
class DatabaseLeague : public FeLeague {
 public:
  std::string TeamPlaceName(int team) override { return Field(team, league::TeamRecord::cityName); }
  std::string TeamNickname(int team) override { return Field(team, league::TeamRecord::nickname); }
  FeTeamCard TeamCard(int team) override {
    FeTeamCard card;
    league::League* l = league::g_LeagueDatabase ? league::g_LeagueDatabase->GetLeague() : nullptr;
    auto* teams = l ? l->Get<league::TeamTable>(league::slot::kTeams) : nullptr;
    const league::TeamRecord* record = teams ? teams->FindByTeam(team) : nullptr;
    // The card goes back with its defaults: present is false and start_time stays -1.
    if (!record) return card;
    using T = league::TeamRecord;
    card.present = true;
    card.id = record->Get(T::teamId);
    card.place = record->Text(T::cityName);
    card.nickname = record->Text(T::nickname);
    card.abbreviation = record->Text(T::abbreviation);
    // The fixed name comes from the team texts file and not from the team record.
    card.fixed_name = FixedName(team);
    card.tie_break = record->Get(T::tieBreakValue);
    card.value3 = record->Get(T::teamValue3);
    card.value4 = record->Get(T::teamValue4);
    // Arena, division and conference are looked up separately, so a team that lacks one still
    // gives a present card with those fields left at their defaults.
    if (const league::LocationRecord* arena = l->GetTeamLocation(team)) {
      card.arena = arena->Text(league::LocationRecord::arenaName);
      card.arena_city = arena->Text(league::LocationRecord::arenaCity);
      card.region_label = arena->Text(league::LocationRecord::regionLabel);
      card.start_time = arena->Get(league::LocationRecord::startTime);
    }
    if (const league::DivisionDef* division = l->GetTeamDivision(team))
      card.division = division->Text(league::DivisionDef::name);
    if (const league::ConferenceDef* conference = l->GetTeamConference(team))
      card.conference = conference->Text(league::ConferenceDef::name);
    return card;
  }
  int MatchGoals(int side) override {
    league::League* l = league::g_LeagueDatabase ? league::g_LeagueDatabase->GetLeague() : nullptr;
    auto* stats = l ? l->Get<league::TeamGameStatsTable>(league::slot::kTeamGameStats) : nullptr;
    const league::TeamGameStats* record = stats ? stats->GetSide(side) : nullptr;
    // -1 keeps a missing record apart from a side that really scored 0.
    return record ? static_cast<int>(record->Get(league::TeamGameStats::goals)) : -1;
  }
  int MatchPeriods() override {
    league::League* l = league::g_LeagueDatabase ? league::g_LeagueDatabase->GetLeague() : nullptr;
    auto* headers = l ? l->Get<league::GameHeaderTable>(league::slot::kGameHeader) : nullptr;
    // The count is tested first because record 0 is read as the match's header without a further
    // check.
    if (!headers || headers->GetCount() < 1) return 0;
    return static_cast<int>(headers->GetRecord(0)->Get(league::GameHeader::period));
  }
  FeStar MatchStar(int side) override {
    FeStar star;
    league::League* l = league::g_LeagueDatabase ? league::g_LeagueDatabase->GetLeague() : nullptr;
    // The choice below tests only for side 0, so without this check a side of 2 would get the home
    // star.
    if (!l || side < 0 || side > 1) return star;
    league::GameStar away, home;
    l->SideStars(away, home);
    const league::GameStar& chosen = side == 0 ? away : home;
    // The goalie is tested first, so he wins if a side has both a goalie and a skater set.
    if (chosen.goalie) {
      const int id = chosen.goalie->Get(league::GameGoalie::playerId);
      Name(*chosen.goalie, star);
      star.goalie = true;
      auto* lines = l->Get<league::GoalieGameLineTable>(league::slot::kGoalieGameLines);
      // The name comes from the game's player record and the numbers from the line table, joined
      // by player id. Without a line the star is still present, with zeros.
      if (const league::GoalieGameLine* line = lines ? lines->FindByGoalie(id) : nullptr) {
        star.saves = line->Saves();
        star.goals_against = line->Get(league::GoalieGameLine::goalsAgainst);
      }
    } else if (chosen.skater) {
      const int id = chosen.skater->Get(league::GameSkater::playerId);
      Name(*chosen.skater, star);
      auto* lines = l->Get<league::SkaterGameLineTable>(league::slot::kSkaterGameLines);
      if (const league::SkaterGameLine* line = lines ? lines->FindByPlayer(id) : nullptr) {
        star.goals = line->Goals();
        star.assists = line->Assists();
      }
    }
    return star;
  }
  // One mode has its own finish in the manager; the others take Step(0), the step that
  // EndCompetition uses too.
  void FinishAfterGame() override {
    league::LeagueManager* manager = Manager();
    if (!manager) return;
    // A competition's game goes back to its competition; an exhibition's to the database.
    if (manager->league().mode == league::LeagueMode::kAfterSeasonMatch)
      manager->FinishAfterGame();
    else
      manager->Step(0);
  }
  bool RandomRivalry(int* team_a, int* team_b) override {
    league::LeagueDatabase* root = league::g_LeagueDatabase;
    league::League* l = root ? root->GetLeague() : nullptr;
    // A non-null l means root is non-null as well, so seeds() needs no second test.
    const league::RivalryRecord* r = l ? l->PickRandomRivalry(root->seeds()) : nullptr;
    // The two outputs are left unwritten here, so a caller must look at the result before using
    // them.
    if (!r) return false;
    *team_a = static_cast<int>(r->Get(league::RivalryRecord::teamA));
    *team_b = static_cast<int>(r->Get(league::RivalryRecord::teamB));
    return true;
  }
  league::League* Records() override {
    return league::g_LeagueDatabase ? league::g_LeagueDatabase->GetLeague() : nullptr;
  }
  bool ReloadRosters() override {
    league::LeagueManager* manager = league::g_LeagueDatabase ? league::g_LeagueDatabase->GetManager() : nullptr;
    if (!manager) return false;
    const int status = manager->ReloadDatabaseRosters();
    if (status != league::kDbOk) platform::LogF("Front end: the rosters did not reload (%d)", status);
    return status == league::kDbOk;
  }
  int ListSaves(std::span<league::SaveEntry> out, int listing_kind) override {
    league::LeagueDatabase* root = league::g_LeagueDatabase;
    return root ? league::ListSaves(root->paths(), out, listing_kind) : 0;
  }
  int Save(int kind, const std::string& name) override {
    league::LeagueManager* manager = Manager();
    if (!manager) return league::kDbNotOpen;
    // The folder is made before the kind is looked at, so it is there for whichever save follows.
    league::EnsureSavesFolder(league::g_LeagueDatabase->paths());
    if (kind >= 0 && kind <= 3) return manager->SaveSeason(name);
    if (kind == 4) return manager->SaveRoster(name);
    if (kind == 5) return core::g_GameSetup ? manager->WriteSettingsSave(name, *core::g_GameSetup) : league::kDbNotOpen;
    // Whatever is left lands here, negative kinds included.
    return manager->SaveUsers(name);
  }
  int LoadSave(int kind, const std::string& file_name) override {
    league::LeagueManager* manager = Manager();
    if (!manager) return league::kDbNotOpen;
    // A roster save is loaded without the Step(0) that a competition save gets first.
    if (kind == 4) return manager->LoadRoster(file_name);
    manager->Step(0);
    return manager->LoadSeasonSave(file_name);
  }
  int DeleteSave(const std::string& file_name) override {
    league::LeagueManager* manager = Manager();
    return manager ? manager->DeleteSave(file_name) : league::kDbNotOpen;
  }
  FeCompetition Competition() override {
    FeCompetition c;
    league::League* l = Records();
    const league::SeasonHeader* header = l ? l->GetSeasonHeader() : nullptr;
    if (!header) return c;
    c.game_type = static_cast<int>(header->Get(league::SeasonHeader::gameType));
    c.length = static_cast<int>(header->Get(league::SeasonHeader::seriesLength));
    // Whether it is over comes from FeSeasonOver and not from the season header.
    c.over = FeSeasonOver();
    return c;
  }
  int StartCompetition(int game_type, int length, std::span<const std::int32_t, 33> list) override {
    league::LeagueManager* manager = Manager();
    if (!manager) return league::kDbNotOpen;
    // Runs before Step(1) so that a season in play is left first; in another mode it does nothing.
    EndCompetition();
    return manager->Step(1, game_type, length, list);
  }
  bool PickSeeds(bool clubs, std::span<std::int32_t, 32> out) override {
    league::LeagueDatabase* root = league::g_LeagueDatabase;
    league::League* l = root ? root->GetLeague() : nullptr;
    // A negative answer is the failure; 0 and up count as drawn.
    return l && l->PickRandomTeams(clubs, out, root->seeds()) >= 0;
  }
  int SimulateCompetition(int last_day) override {
    league::LeagueManager* manager = Manager();
    const core::GameSetup* setup = core::g_GameSetup;
    // Period length and line changes come from the live game setup, so without one no game is
    // simulated.
    if (!manager || !setup) return 0;
    return manager->SimulateToDay(last_day, setup->period_length, setup->line_change != 0);
  }
  int NextRound() override {
    league::LeagueManager* manager = Manager();
    return manager ? manager->RegenerateSchedule() : 0;
  }
  int StartPlayoffs(int length) override {
    league::LeagueManager* manager = Manager();
    if (!manager) return league::kDbNotOpen;
    // The start phase of a season in play is its playoff; the teams come from the
    // standings, so the list is empty.
    return manager->Step(1, 1, length, {});
  }
  void EndCompetition() override {
    league::LeagueManager* manager = Manager();
    // The mode test keeps Step(0) from a league that has no season in play.
    if (manager && manager->league().mode == league::LeagueMode::kSeason) manager->Step(0);
  }
  void ShowSimulationProgress(bool on) override {
    // Without a database the request is dropped and not remembered, so it has to be made again
    // once there is one.
    if (league::LeagueDatabase* root = league::g_LeagueDatabase)
      root->SetProgressCallback(on ? Progress : nullptr, nullptr);
  }

 private:
  static league::LeagueManager* Manager() {
    return league::g_LeagueDatabase ? league::g_LeagueDatabase->GetManager() : nullptr;
  }
  // Static, so that it fits a plain callback; the user pointer is registered as null and ignored
  // here.
  static void Progress(void*, int team_a, int team_b, int goals_a, int goals_b) {
    FeDatabaseProgress(team_a, team_b, goals_a, goals_b);
  }

  std::vector<league::TeamText> texts_;
  bool texts_read_ = false;

  // The fixed names of the teams' texts, read once (none when the file does not read).
  const std::string& FixedName(int team) {
    // The flag is set before the read, so a failed read is logged once and not tried again for
    // each card.
    if (!texts_read_) {
      texts_read_ = true;
      std::string path, error;
      if (core::DataFileLocator::ResolvePath(std::string(league::kTeamTextsFile).c_str(), path) != 1 ||
          !league::ReadTeamTexts(path, texts_, error))
        platform::LogF("Front end: no team texts (%s)", error.empty() ? "missing" : error.c_str());
    }
    // The result is a reference into texts_ or to this static string. It stays valid because
    // texts_ is not touched after the first read.
    static const std::string kNone;
    for (const league::TeamText& t : texts_)
      if (t.teamId == team) return t.fixedName;
    return kNone;
  }

  // Works for goalies and skaters alike, as long as the type has firstName and lastName fields and
  // a Text method.
  template <class Player>
  static void Name(const Player& player, FeStar& star) {
    star.present = true;
    star.first_name = player.Text(Player::firstName);
    star.last_name = player.Text(Player::lastName);
  }
  static std::string Field(int team, league::TeamRecord::Field field) {
    league::League* l = league::g_LeagueDatabase ? league::g_LeagueDatabase->GetLeague() : nullptr;
    auto* teams = l ? l->Get<league::TeamTable>(league::slot::kTeams) : nullptr;
    const league::TeamRecord* record = teams ? teams->FindByTeam(team) : nullptr;
    return record ? std::string(record->Text(field)) : std::string();
  }
};

DatabaseLeague g_database_league;
// Null stands for the database league. The pointer is not owned, so an installed league must
// outlive its use.
FeLeague* g_league = nullptr;

}  // namespace

FeLeague& GetFeLeague() { return g_league ? *g_league : g_database_league; }

// Returns null when the database league was active, so handing the result back in restores the
// earlier state either way.
FeLeague* SetFeLeague(FeLeague* league) {
  FeLeague* old = g_league;
  g_league = league;
  return old;
}

}  // namespace frontend
