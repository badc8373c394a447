/*
 * Checks the startup options from both sides: as script variables, read by name and set by script
 * text, and as numbered rows, read and set through free functions. A value set on one side must
 * show on the other, once the fixture has registered the options on its scripter.
 */
#include "core/startup_options.h"

#include <gtest/gtest.h>

#include "core/object_scripter.h"

namespace core {
namespace {

class StartupOptions : public ::testing::Test {
 protected:
  void SetUp() override { RegisterStartupOptions(scripter); }
  tObjectScripter scripter;
};

TEST_F(StartupOptions, DefaultsAndValueNames) {
  EXPECT_EQ(scripter.GetInt("FRONTEND"), 1);
  EXPECT_EQ(scripter.GetInt("TCP/IP"), 1);
  EXPECT_EQ(scripter.GetInt("GOALIEMASK"), 9);
  EXPECT_EQ(GetStartupOption(1, kOptProtocol), 1);
  EXPECT_EQ(GetStartupOption(1, kOptOverlays), 1);
  // A number with no row behind it reads as 0.
  EXPECT_EQ(GetStartupOption(1, 13), 0);
  EXPECT_EQ(GetStartupOption(1, 5000), 0);
  EXPECT_EQ(StartupScripter(), &scripter);
}

TEST_F(StartupOptions, LinesSetOptionsWithNumbersOrWords) {
  scripter.ExecuteText("NETTYPE 1");
  EXPECT_EQ(GetStartupOption(1, kOptNetType), 1);
  scripter.ExecuteText("NETTYPE SERVER");
  EXPECT_EQ(GetStartupOption(1, kOptNetType), 1);
  // Two statements in one text, split by a semicolon; the word MODEM is stored as 2.
  scripter.ExecuteText("PROTOCOL MODEM; RPLAYERS 4");
  EXPECT_EQ(GetStartupOption(1, kOptProtocol), 2);
  EXPECT_EQ(GetStartupOption(1, kOptRemotePlayers), 4);
  SetStartupOption(1, kOptFrontEnd, 0);
  EXPECT_EQ(scripter.GetInt("FRONTEND"), 0);
}

TEST_F(StartupOptions, UnnamedRowIsFixed) {
  EXPECT_EQ(GetStartupOption(1, kOptReplayClip), 1);
  EXPECT_FALSE(FindStartupOption(kOptReplayClip)->defined);
  EXPECT_EQ(scripter.FindVariable(""), nullptr);
  SetStartupOption(1, 5000, 3);  // ignored, no crash
}

TEST_F(StartupOptions, LongNamesAreCut) {
  // Of 40 letters 32 are kept, and the scripter knows the option by that cut name.
  const std::string name(40, 'N');
  RegisterStartupOption(13, name, 6);
  EXPECT_STREQ(FindStartupOption(13)->name, std::string(32, 'N').c_str());
  EXPECT_EQ(scripter.GetInt(std::string(32, 'N')), 6);
  EXPECT_TRUE(IsStartupOptionName(std::string(32, 'N')));
  EXPECT_FALSE(IsStartupOptionName("YES"));
}

}  // namespace
}  // namespace core
