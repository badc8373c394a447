// simrun: plays a headless match with stub teams and prints one line per frame.
#include <cstdio>
#include <iostream>
#include <string>

#include "support/match_runner.h"

int main(int argc, char** argv) {
  support::RunnerOptions options;
  std::string error;
  if (!support::ParseRunnerOptions(argc, argv, options, error)) {
    std::fprintf(stderr,
                 "simrun: %s\nusage: simrun [--frames N] [--period-minutes M] [--goal FRAME:SIDE]... "
                 "[--ties-allowed] [--short-overtime] [--client] [--check] [--events FILE]\n",
                 error.c_str());
    return 2;
  }
  support::MatchRunner runner(options);
  return runner.Run(&std::cout);
}
