// pscc: the play-script assembler and disassembler round trips, the assembler's
// errors, the verifier on damaged images and the tracer's output.
#include "pscc/play_script_source.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "support/read_text.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace {

const std::string kDefaultSource = std::string(GLACIER_TEST_SOURCE_DIR) + "/../../data/scripts/play.pss";

using support::ReadText;

// Binary mode stops platforms that translate line ends from turning a byte of value 10 into two.
// The stream closes on return, so the image is whole on disk before pscc is started on it.
void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Hands back the exit status the tests compare: 0 for success, 1 for a refused source or image, 2
// for a bad situation name.
int RunPscc(const std::string& args, std::string* out) {
  return support::RunProgram(std::string(GLACIER_PSCC) + " " + args, out);
}

// Uses EXPECT because an ASSERT cannot leave a function that returns a value. After a failure the
// caller still gets whatever image came back, and has to check it where that matters.
std::vector<std::uint8_t> AssembleClean(const std::string& text) {
  std::vector<std::string> errors;
  std::vector<std::uint8_t> image = pscc::Assemble(text, "s.pss", errors);
  EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front()) << "\n" << text;
  return image;
}

// Every instruction form, nested blocks, a raw test, a by-role table with its jump,
// numeric targets and bytes the assembler cannot spell otherwise.
constexpr const char* kEveryForm = R"(
start:
  by_possession
    opp a
    default b
  end
a: if zone att_low_m
     if role C
       queue shoot, quick_shot
       pick
     end
     if strategy2 1 else b
     queue_weighted windup:200, attack_pass:7
   end
   by_role
     defence b
     wing b
     centre c
     goalie 0x0000
     other c
   end
b: zones own_low_r, att_end_l
   home -128, 127
   nop 9
   pass_to 11
   pass_to LD, F2
   by_manpower
     short c
     even c
     power c
   end
c: by_count
     four d
     five d
     other d
   end
d: by_zone
     own_end_l..own_low_r e
     att_low_m e
     default stop_here
   end
e: wait_home
   if pressure_behind
     go_home_cover
   end
   if mate_away LONE
     if carrier 9
     end
   end
   go_home
stop_here:
   byte 3, 99, 0x40, 25
   stop
   jump 0x0004
)";

// The source is compared through its image, since its label names and spacing are not kept in the
// bytes. The disassembler's own text is held to more: assembled and disassembled again, it must
// come out letter for letter.
TEST(Pscc, AssembleDisassembleRoundTrips) {
  for (const std::string& source : {ReadText(kDefaultSource), std::string(kEveryForm)}) {
    const std::vector<std::uint8_t> image = AssembleClean(source);
    // Two empty images would compare equal and prove nothing.
    ASSERT_FALSE(image.empty());
    const std::string text = pscc::Disassemble(image);
    const std::vector<std::uint8_t> again = AssembleClean(text);
    EXPECT_EQ(again, image) << text;
    EXPECT_EQ(pscc::Disassemble(again), text);
  }
  // The canonical text keeps blocks as blocks and the by-role jump in its table.
  const std::string text = pscc::Disassemble(AssembleClean(kEveryForm));
  EXPECT_NE(text.find("\n  if role C\n    queue shoot, quick_shot\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  other L"), std::string::npos) << text;
  // The source says "else b" here. That name is not in the image, so the disassembler writes a
  // label of its own that begins with L.
  EXPECT_NE(text.find("if strategy2 1 else L"), std::string::npos) << text;
  EXPECT_NE(text.find("byte 0x03, 0x63"), std::string::npos) << text;
}

TEST(Pscc, AnyImageDisassemblesToTextThatAssemblesBack) {
  // Damaged images included: whatever the disassembler cannot spell as an instruction
  // it writes as bytes.
  // A list may run as long as the image: the fuzz target found a list of 90 zones.
  std::vector<std::uint8_t> long_list(1, 7);
  // The high bit marks the last entry of a list. Opcode 7 is followed by 89 zeros and then 0x80,
  // which is zone 0 with that mark, so the list holds 90 zones; the final 0 lies after it.
  long_list.insert(long_list.end(), 90, 0);
  long_list.back() = 0x80;
  long_list.push_back(0);
  std::vector<std::string> long_errors;
  EXPECT_EQ(pscc::Assemble(pscc::Disassemble(long_list), "l.pss", long_errors), long_list);
  EXPECT_TRUE(long_errors.empty());
  // The standard fixes the generator's sequence for a given seed, and no distribution sits on top
  // of it, so a failing image turns up again at the same n on every platform.
  std::mt19937 random(1234);
  for (int n = 0; n < 300; ++n) {
    std::vector<std::uint8_t> image(1 + random() % 120);
    // Even rounds keep bytes below 40, where they hit known opcodes and valid operands more often;
    // odd rounds keep the low eight bits of each draw and so cover the full byte range.
    for (std::uint8_t& b : image) b = static_cast<std::uint8_t>(n % 2 == 0 ? random() % 40 : random());
    const std::string text = pscc::Disassemble(image);
    std::vector<std::string> errors;
    const std::vector<std::uint8_t> again = pscc::Assemble(text, "d.pss", errors);
    ASSERT_TRUE(errors.empty()) << errors.front() << "\n" << text;
    ASSERT_EQ(again, image) << text;
  }
}

TEST(Pscc, MalformedSourcesFailWithFileAndLine) {
  std::string long_block = "if zone 3\n";
  // At two bytes each the 130 nops make 260, and the reported length of 261 counts one byte more.
  // Either is too much for a one-byte length.
  for (int i = 0; i < 130; ++i) long_block += "  nop 1\n";
  long_block += "end\n";
  struct Case {
    std::string source;
    const char* error;
  };
  // The line named is where the fault starts: the "if" of a block left open, the use of an
  // undefined label, the second of two equal labels. Codes 15, 24 and 12 are each one past the
  // highest valid value. Table entries count from 0, so a by_count table that gives only "four"
  // lacks entry 1.
  const Case cases[] = {
      {"stop\nfly 3\n", "s.pss:2: unknown mnemonic 'fly'"},
      {"jump nowhere\n", "s.pss:1: undefined label 'nowhere'"},
      {"a: stop\n\na: pick\n", "s.pss:3: duplicate label 'a'"},
      {long_block, "s.pss:1: if block is 261 bytes long"},
      {"queue shoot, 15\n", "s.pss:1: behaviour code 15 is out of range"},
      {"zones 24\n", "s.pss:1: zone 24 is out of range"},
      {"if zone own_moon\nend\n", "s.pss:1: unknown zone 'own_moon'"},
      {"pass_to 12\n", "s.pss:1: role 12 is out of range"},
      {"if mate_away 40\nend\n", "s.pss:1: role 40 is out of range"},
      {"if zone 3\nstop\n", "s.pss:1: if block without end"},
      {"by_count\n four a\nend\na: stop\n", "s.pss:1: table entry 1 has no target"},
      {"if zone 3 else far\nnop 1\nfar: stop\n", ""},
      {"if guess 3\nend\n", "s.pss:1: unknown test 'guess'"},
      {"home 200, 0\n", "s.pss:1: home takes two values"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> errors;
    pscc::Assemble(c.source, "s.pss", errors);
    // An empty message marks a source that must assemble: an "if" with "else" and a label needs no
    // "end".
    if (*c.error == '\0') {
      EXPECT_TRUE(errors.empty()) << c.source;
      continue;
    }
    ASSERT_FALSE(errors.empty()) << c.source;
    // Searching backwards from position 0 can only match at the start, so this is a prefix test of
    // the first error; later errors are left open.
    EXPECT_EQ(errors.front().rfind(c.error, 0), 0u) << errors.front();
  }

  // The program says so and writes nothing.
  support::ScratchDir dir;
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before pscc reads it.
  std::ofstream(dir / "bad.pss") << "stop\nfly 3\n";
  std::string out;
  EXPECT_EQ(RunPscc("asm " + (dir / "bad.pss").string() + " -o " + (dir / "bad.bin").string(), &out), 1);
  EXPECT_NE(out.find("bad.pss:2: unknown mnemonic 'fly'"), std::string::npos) << out;
  EXPECT_FALSE(std::filesystem::exists(dir / "bad.bin"));
}

TEST(Pscc, VerifyPrintsOneLinePerProblem) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> image;
    bool strict;
    const char* problem;
  };
  // Targets are stored low byte first, so 0x10, 0 is 0x0010, outside an image of three bytes. 0x8F
  // is a closing mark plus code 15. In "cycle" the jump at offset 2 leads back to 0x0000.
  const Case cases[] = {
      {"target", {1, 0x10, 0}, false, "target 0x0010 is outside the image"},
      {"truncated", {3, 5}, false, "reads past the end"},
      {"list", {4, 1, 2}, false, "has no closing byte"},
      {"code", {4, 0x8F, 0}, false, "behaviour code 15 is above 14"},
      {"zone", {3, 5, 24, 1, 0}, false, "zone 24 is above 23"},
      {"role", {22, 0x8C, 0}, false, "role 12 is above 11"},
      {"falls off", {20, 1}, false, "execution runs past the end of the image"},
      {"cycle", {20, 0, 1, 0, 0}, true, "a path loops back to 0x0000"},
      {"unknown", {0x40}, true, "unknown opcode 64"},
  };
  support::ScratchDir dir;
  for (const Case& c : cases) {
    const auto path = dir / "damaged.bin";
    WriteBytes(path, c.image);
    std::string out;
    EXPECT_EQ(RunPscc(std::string("verify ") + (c.strict ? "--strict " : "") + path.string(), &out), 1) << c.name;
    // Counting newlines over the whole output also rules out a summary line or a second complaint
    // that follows from the first.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << c.name << ": " << out;
    EXPECT_NE(out.find(c.problem), std::string::npos) << c.name << ": " << out;
    if (c.strict) {
      EXPECT_EQ(RunPscc("verify " + path.string(), &out), 0) << c.name << ": only the strict level refuses it";
    }
  }
  // The default image passes strictly within 64 opcodes on any path.
  std::string out;
  ASSERT_EQ(RunPscc("verify --strict " + std::string(GLACIER_DATA_DIR) + "/scripts/SCRIPTS.bin", &out), 0) << out;
  // The number starts 13 characters on, the length of the searched words, and stoi stops at the
  // first character that is not a digit. Without the check for npos the offset would be
  // meaningless.
  const auto at = out.find("longest path ");
  ASSERT_NE(at, std::string::npos) << out;
  EXPECT_LT(std::stoi(out.substr(at + 13)), 64) << out;
}

TEST(Pscc, RunPrintsAStableTrace) {
  // The seed is part of the situation, so two runs with the same arguments must print the same
  // text.
  const std::string args = "run " + std::string(GLACIER_DATA_DIR) +
                           "/scripts/SCRIPTS.bin --situation possession=own carrier=1 puck_free=0 role=RW "
                           "zone=att_low_m pos=0,7300 seed=7";
  std::string first, second;
  ASSERT_EQ(RunPscc(args, &first), 0) << first;
  ASSERT_EQ(RunPscc(args, &second), 0);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first.rfind("0x0000  by_possession opp 0x", 0), 0u) << first;
  // The newline in front ties each word to the start of a line, so a mention inside a traced
  // instruction does not count.
  EXPECT_NE(first.find("\nresult "), std::string::npos) << first;
  EXPECT_NE(first.find("\nhome "), std::string::npos) << first;
  EXPECT_NE(first.find("\nqueue "), std::string::npos) << first;

  std::string out;
  EXPECT_EQ(RunPscc("run " + std::string(GLACIER_DATA_DIR) + "/scripts/SCRIPTS.bin --situation nonsense=1", &out), 2);
}

}  // namespace
