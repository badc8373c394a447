#pragma once
// netmsg: decodes network messages written as text lines, "up" or "down" and then the
// message's bytes in hex ("down 19 01 00 ..."), into one line per field, or the reason
// the message is refused. Blank lines and lines starting with '#' are skipped.
#include <string>
#include <string_view>

namespace netmsg {

// The report for a whole source text; false when a line is not "up|down hex...".
bool DescribeLines(std::string_view text, std::string* out, std::string* error);

}  // namespace netmsg
