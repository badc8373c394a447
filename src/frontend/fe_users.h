#pragma once
// The users' tables: the stored user records (screen 33), three pages of columns with the
// question before a user's records are deleted, and the users' lines of the match just
// played for the away or the home side (screen 38). Each is the user's name and five
// columns that scroll sideways.
#include <cstdint>

namespace frontend {

class FrontEndManager;

inline constexpr std::uint16_t kUserRecordsScreen = 33, kMatchUsersScreen = 38;

// The window state of each (zeroed as its screen is prepared): the first row and column
// shown, and the page (records) or the side (match users: 0 away, 1 home).
struct UserTableView {
  std::uint32_t first_row = 0, first_column = 0, page = 0, side = 0;
};
UserTableView& UserRecordsView();
UserTableView& MatchUsersView();

void RegisterUserHandlers();
void PrepareUserRecords(FrontEndManager& manager);
void EnterUserRecords(FrontEndManager& manager);
void PrepareMatchUsers(FrontEndManager& manager);
void EnterMatchUsers(FrontEndManager& manager);
void LeaveUserTable(FrontEndManager& manager);

}  // namespace frontend
