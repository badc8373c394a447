#include "frontend/fe_league.h"

#include "league/league.h"
#include "league/league_database.h"
#include "league/league_manager.h"
#include "league/record_table.h"

namespace frontend {

namespace {

// The team records of the database the game runs on.
class DatabaseLeague : public FeLeague {
 public:
  std::string TeamPlaceName(int team) override { return Field(team, league::TeamRecord::cityName); }
  std::string TeamNickname(int team) override { return Field(team, league::TeamRecord::nickname); }
  int MatchGoals(int side) override {
    league::League* l = league::g_LeagueDatabase ? league::g_LeagueDatabase->GetLeague() : nullptr;
    auto* stats = l ? l->Get<league::TeamGameStatsTable>(league::slot::kTeamGameStats) : nullptr;
    const league::TeamGameStats* record = stats ? stats->GetSide(side) : nullptr;
    return record ? static_cast<int>(record->Get(league::TeamGameStats::goals)) : -1;
  }
  int MatchPeriods() override {
    league::League* l = league::g_LeagueDatabase ? league::g_LeagueDatabase->GetLeague() : nullptr;
    auto* headers = l ? l->Get<league::GameHeaderTable>(league::slot::kGameHeader) : nullptr;
    if (!headers || headers->GetCount() < 1) return 0;
    return static_cast<int>(headers->GetRecord(0)->Get(league::GameHeader::period));
  }
  void FinishAfterGame() override {
    if (league::LeagueManager* manager = league::g_LeagueDatabase ? league::g_LeagueDatabase->GetManager() : nullptr)
      manager->Step(0);
  }

 private:
  static std::string Field(int team, league::TeamRecord::Field field) {
    league::League* l = league::g_LeagueDatabase ? league::g_LeagueDatabase->GetLeague() : nullptr;
    auto* teams = l ? l->Get<league::TeamTable>(league::slot::kTeams) : nullptr;
    const league::TeamRecord* record = teams ? teams->FindByTeam(team) : nullptr;
    return record ? std::string(record->Text(field)) : std::string();
  }
};

DatabaseLeague g_database_league;
FeLeague* g_league = nullptr;

}  // namespace

FeLeague& GetFeLeague() { return g_league ? *g_league : g_database_league; }

FeLeague* SetFeLeague(FeLeague* league) {
  FeLeague* old = g_league;
  g_league = league;
  return old;
}

}  // namespace frontend
