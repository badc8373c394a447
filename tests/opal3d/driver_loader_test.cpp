/*
 * Checks which driver names are accepted, how a driver module is opened, and how the engine
 * starts, restarts and fails with it. The name tests use DriverLibrary directly. The others call
 * InitRenderDriver and observe it through the recorder inside the loaded module, reached by a
 * handle of their own. That handle has to stay open until the last look at the recorder, even
 * after the engine has shut its driver down.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "opal3d/render_state.h"
#include "platform/driver_library.h"
#include "platform/error_box.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "recorder/recorder.h"

using platform::DriverLibrary;

TEST(DriverLoader, AcceptedNamesResolveInsideTheOddiFolder) {
  struct Case {
    const char* name;
    const char* base;  // "" = refused
  } cases[] = {
      {"oddirec", "oddirec"},
      {"oddi\\oddirec", "oddirec"},
      {"oddi/oddirec", "oddirec"},
      {"oddi\\oddirec.dll", "oddirec"},
      {"oddirec.so", "oddirec"},
      {"oddi\\oddisftd", "oddisftr"},  // the default driver's other name
      {"oddi/oddiglr", "oddiglr"},
      {"", ""},
      {"/tmp/oddirec.so", ""},
      {"../oddirec", ""},
      {"oddi/../oddirec", ""},
      {"other/oddirec", ""},
      {"libc.so.6", ""},
      {"oddi", ""},
      {"oddiRec", ""},
      {"oddi/sub/oddirec", ""},
      {"oddiabcdefghijklm", ""},  // 17 characters
      {"oddirec.so.so", ""},
      {"oddi\\oddirec\n", ""},
  };
  // Both functions must agree: an accepted name gives its base and a path in the oddi folder
  // beside the executable, and a refused one gives two empty strings.
  for (const Case& c : cases) {
    EXPECT_EQ(DriverLibrary::ResolveName(c.name), c.base) << c.name;
    std::string path = DriverLibrary::PathFor(c.name);
    if (*c.base) EXPECT_EQ(path, platform::ExecutableDirectory() + "/oddi/" + c.base + ".so");
    else EXPECT_EQ(path, "");
  }
}

TEST(DriverLoader, OpensOnlyAcceptedNames) {
  DriverLibrary lib;
  EXPECT_TRUE(lib.Open("oddi\\oddirec.dll")) << lib.LastError();
  EXPECT_NE(lib.Symbol("oddiCreate"), nullptr);
  EXPECT_NE(lib.Symbol("oddirecControl"), nullptr);
  // This is the mangled name of oddirec::Instance(), which exists in the module but is not visible
  // from outside.
  EXPECT_EQ(lib.Symbol("_ZN7oddirec8InstanceEv"), nullptr);  // nothing else is exported
  // The file exists, so only the name check can stop it, and LastError tells this refusal apart
  // from a load that failed.
  EXPECT_FALSE(lib.Open("/proc/self/exe"));
  EXPECT_EQ(lib.LastError(), "refused driver name");
  EXPECT_FALSE(lib.Open("oddinone"));  // accepted form, no such file
}

namespace {

// Opening a module that is already loaded yields the same copy with one more reference, so the
// recorder returned is the one the engine will drive. The caller owns the handle, must close it,
// and must not use the recorder afterwards. Returns null if the module or its control function is
// not found.
oddirec::Recorder* ModuleRecorder(void** handle) {
  *handle = dlopen(DriverLibrary::PathFor("oddirec").c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!*handle) return nullptr;
  auto control = reinterpret_cast<OddirecControlFn>(dlsym(*handle, "oddirecControl"));
  return control ? control() : nullptr;
}

}  // namespace

TEST(DriverLoader, InitRenderDriverDrivesTheRecorderModule) {
  platform::SetLogQuiet(true);
  void* handle = nullptr;
  oddirec::Recorder* rec = ModuleRecorder(&handle);
  ASSERT_NE(rec, nullptr);
  ASSERT_NE(rec, &oddirec::Instance());  // the module's own copy, not the linked one
  rec->Reset();
  opal3d::tDisplayParams params;
  params.driver = "oddi/oddirec";
  opal3d::InitRenderDriver(params);
  EXPECT_TRUE(opal3d::IsRenderDriverReady());
  EXPECT_EQ(rec->Count("oddiCreate 11 2"), 1);
  EXPECT_EQ(rec->Count("Device.NewRenderContext"), 1);
  opal3d::BeginFrame();
  EXPECT_EQ(rec->Count("Context.BeginFrame"), 1);
  opal3d::ShutdownRenderDriver();
  EXPECT_EQ(rec->liveObjects, 0);
  dlclose(handle);
  platform::SetLogQuiet(false);
}

TEST(DriverLoader, SecondStartReleasesTheLiveDriverBeforeReloading) {
  platform::SetLogQuiet(true);
  void* handle = nullptr;
  oddirec::Recorder* rec = ModuleRecorder(&handle);
  ASSERT_NE(rec, nullptr);
  rec->Reset();
  opal3d::tDisplayParams params;
  params.driver = "oddirec";
  opal3d::InitRenderDriver(params);
  // Drops the first start from the log, so the lines read next begin with what the second start
  // does.
  rec->ClearLog();
  opal3d::InitRenderDriver(params);
  auto lines = rec->Lines();
  // Only the first four calls matter here: the three releases, then the new create. A shorter log
  // is padded with empty strings and fails the comparison.
  lines.resize(4);
  std::vector<std::string> expect = {"Context.Release", "Device.Release", "Display.Release", "oddiCreate 11 2"};
  EXPECT_EQ(lines, expect);
  EXPECT_TRUE(opal3d::IsRenderDriverReady());
  opal3d::ShutdownRenderDriver();
  EXPECT_EQ(rec->liveObjects, 0);
  dlclose(handle);
  platform::SetLogQuiet(false);
}

TEST(DriverLoader, WrongVersionAndRefusedNamesReport) {
  platform::SetLogQuiet(true);
  void* handle = nullptr;
  oddirec::Recorder* rec = ModuleRecorder(&handle);
  ASSERT_NE(rec, nullptr);
  rec->Reset();
  rec->script.createResult = kOddiCreateBadVersion;
  std::vector<std::string> texts;
  auto previous = platform::SetErrorBoxHandler([&](const std::string&, const std::string& text) {
    texts.push_back(text);
    return platform::ErrorBoxAnswer::kOk;
  });
  opal3d::tDisplayParams params;
  params.driver = "oddirec";
  opal3d::InitRenderDriver(params);
  // A result code other than the bad version one leads to the general message.
  rec->script.createResult = 7;
  opal3d::InitRenderDriver(params);
  // This name is refused before any module is opened, so the scripted result plays no part in the
  // third text.
  params.driver = "../../oddirec";
  opal3d::InitRenderDriver(params);
  platform::SetErrorBoxHandler(previous);
  std::vector<std::string> expect = {"Cannot initialize ODDI library due to an incorrect version",
                                     "Cannot initialize ODDI library, unknown error.", "Can't load ODDI library"};
  EXPECT_EQ(texts, expect);
  EXPECT_FALSE(opal3d::IsRenderDriverReady());
  opal3d::ShutdownRenderDriver();
  rec->Reset();
  dlclose(handle);
  platform::SetLogQuiet(false);
}

TEST(DriverLoaderDeathTest, CancelOnWrongVersionExits251) {
  // The block runs in a child process, so the handler and the scripted result do not leak into
  // other tests. The exit status keeps only the low eight bits, which turns -5 into 256 - 5 = 251.
  EXPECT_EXIT(
      {
        platform::SetErrorBoxHandler([](const std::string&, const std::string&) {
          return platform::ErrorBoxAnswer::kCancel;
        });
        void* handle = nullptr;
        oddirec::Recorder* rec = ModuleRecorder(&handle);
        if (rec) rec->script.createResult = kOddiCreateBadVersion;
        opal3d::tDisplayParams params;
        params.driver = "oddirec";
        opal3d::InitRenderDriver(params);
      },
      testing::ExitedWithCode(251), "");
}
