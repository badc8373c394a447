// netmsg FILE: prints each network message of FILE (hex lines) field by field.
#include <cstdio>
#include <string>

#include "netmsg.h"
#include "textsrc/command_line.h"
#include "textsrc/text_source.h"

namespace {

const char kUsage[] =
    "usage: netmsg FILE\n"
    "       netmsg --help\n";
const char kHelp[] =
    "\n"
    "Decodes network messages, one per line: \"up\" or \"down\", then the message's bytes\n"
    "in hex (\"down 15 03 01 ...\"). Prints each field on a line of its own, or why the\n"
    "message is refused. Blank lines and lines starting with '#' are skipped.\n";

}  // namespace

int main(int argc, char** argv) {
  textsrc::CompilerCommandLine line;
  std::string error;
  // The shared parser also accepts a dump and an output option, which have no use here. They leave
  // error empty, hence the fallback message.
  if (!textsrc::ParseCompilerCommandLine(argc, argv, {}, &line, &error) || line.dump || !line.output.empty()) {
    std::fprintf(stderr, "netmsg: %s\n%s", error.empty() ? "unexpected option" : error.c_str(), kUsage);
    return 2;
  }
  if (line.help) {
    std::printf("%s%s", kUsage, kHelp);
    return 0;
  }
  std::string text, report;
  // The report is printed only after the whole text has been read, so one bad line means no output
  // and status 1.
  if (!textsrc::ReadFile(line.input, &text, &error) || !netmsg::DescribeLines(text, &report, &error)) {
    std::fprintf(stderr, "netmsg: %s\n", error.c_str());
    return 1;
  }
  // fputs, because the report may contain percent signs.
  std::fputs(report.c_str(), stdout);
  return 0;
}
