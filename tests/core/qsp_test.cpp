/*
 * Drives the qSP script interpreter through a fake host that keeps files in memory, tracks
 * allocated blocks, scripts the random numbers and records printed text. Tests load a compiled
 * fixture or build a small image byte by byte, register handlers that note what they receive, run
 * a section with qSP_call and compare the notes or the exact messages. The callbacks point back
 * into the fixture's host, so qSP_shutdown runs in TearDown while it still exists, and after it no
 * block may be left.
 */
#include "core/qsp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/byte_io.h"

namespace {

// The host of the tests: files as name -> bytes, a counting allocator, scripted
// Random results and a recording Print.
struct MemoryHost {
  std::map<std::string, std::vector<std::uint8_t>> files;
  std::set<void*> live;
  int allocations = 0;
  bool fail_alloc = false;
  // Results are handed out from the front; once the queue is empty Random returns 0.
  std::deque<int> randoms;
  std::vector<int> random_ids;
  std::string printed;

  qSP_Callbacks Callbacks() {
    qSP_Callbacks cb;
    cb.MemAlloc = [this](std::size_t n) -> void* {
      ++allocations;
      if (fail_alloc) return nullptr;
      void* p = std::malloc(n);
      live.insert(p);
      return p;
    };
    cb.MemFree = [this](void* p) {
      // erase returns 0 for a pointer that was never handed out or was already freed, so a double
      // free fails here.
      EXPECT_EQ(live.erase(p), 1u) << "freeing a block that is not live";
      std::free(p);
    };
    cb.FileSize = [this](const char* name) -> std::int64_t {
      auto it = files.find(name);
      // A missing file has size 0, the same as an empty one, and the loader reports both as too
      // small.
      return it == files.end() ? 0 : std::int64_t(it->second.size());
    };
    cb.FileLoadAt = [this](const char* name, void* dest, std::size_t capacity) -> int {
      auto it = files.find(name);
      // A file larger than the buffer is refused whole instead of being cut off.
      if (it == files.end() || it->second.size() > capacity) return 0;
      std::memcpy(dest, it->second.data(), it->second.size());
      return 1;
    };
    cb.Print = [this](const char* text) { printed += text; };
    cb.Random = [this](int id) {
      random_ids.push_back(id);
      if (randoms.empty()) return 0;
      int r = randoms.front();
      randoms.pop_front();
      return r;
    };
    return cb;
  }
};

struct Call {
  int handler;
  int script;
  std::uint32_t value;
};

// Reads the first four payload bytes, where the test scripts keep the number that tells their
// options apart.
std::uint32_t Value(std::span<const std::uint8_t> payload) {
  core::ByteReader r(payload.data(), payload.size());
  return r.U32();
}

std::vector<std::uint8_t> ReadFixture(const char* name) {
  std::ifstream in(std::string(GLACIER_BINARY_DIR) + "/tests/core_fixtures/" + name, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class QspTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.files["scripts\\cases.gam"] = ReadFixture("qsp_cases.gam");
    // Guards against a missing or empty fixture file; 24 bytes is a length the loader still
    // refuses.
    ASSERT_GT(host.files["scripts\\cases.gam"].size(), 24u);
    qSP_setup(host.Callbacks());
  }
  void TearDown() override {
    qSP_shutdown();
    EXPECT_TRUE(host.live.empty()) << host.live.size() << " blocks not given back";
  }

  // Registers a recording function for each handler id; `result` is what they return.
  void Record(std::initializer_list<int> ids, int result = 1) {
    for (int id : ids) {
      // id and result are captured by value because the handlers run long after Record has
      // returned.
      qSP_sethandler(id, [this, id, result](int script, std::span<const std::uint8_t> payload) {
        calls.push_back({id, script, Value(payload)});
        return result;
      });
    }
  }
  // Empties the record as it returns it, so each check sees just the calls made since the previous
  // one.
  std::vector<std::uint32_t> Taken() {
    std::vector<std::uint32_t> v;
    for (const Call& c : calls) v.push_back(c.value);
    calls.clear();
    return v;
  }
  int Load(qSP_DecisionFn decision = nullptr) { return qSP_addscript("scripts\\cases.gam", std::move(decision)); }

  MemoryHost host;
  std::vector<Call> calls;
};

using Values = std::vector<std::uint32_t>;

TEST_F(QspTest, GroupsByHandlerInCollectionOrder) {
  // The banner comes from the qSP_setup in SetUp, so tests that compare printed text clear it
  // first.
  EXPECT_EQ(host.printed, "\nqSP, Version 1.90 set up.\n");
  Record({3, 5});
  const int script = Load();
  ASSERT_GT(script, 0);
  qSP_call(script, 1, 0);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].handler, 3);
  EXPECT_EQ(calls[0].script, script);
  EXPECT_EQ(calls[1].handler, 5);
  EXPECT_EQ(Taken(), (Values{11, 12}));
}

TEST_F(QspTest, WeightedPickUsesTheRandomMagnitude) {
  Record({1});
  const int script = Load();
  // The results fit weights of 3 and 1: the magnitude modulo 4 picks 21 for 0 to 2 and 22 for 3.
  // So 7 gives 3 and picks 22, -3 also picks 22, and INT32_MIN, with magnitude 2^31, gives 0 and
  // picks 21.
  const std::pair<int, std::uint32_t> picks[] = {
      {0, 21}, {1, 21}, {2, 21}, {3, 22}, {4, 21}, {7, 22}, {-1, 21}, {-3, 22}, {INT32_MIN, 21}};
  for (auto [random, expected] : picks) {
    host.randoms = {random};
    qSP_call(script, 2, 0);
    EXPECT_EQ(Taken(), (Values{expected})) << "Random " << random;
  }
  EXPECT_EQ(host.random_ids.back(), 1);  // Random is asked with the handler id

  // Without a Random callback every group takes its first candidate.
  qSP_Callbacks cb = host.Callbacks();
  cb.Random = nullptr;
  // A second setup swaps the callbacks but keeps loaded scripts and handlers, which the call below
  // relies on.
  qSP_setup(cb);
  qSP_call(script, 2, 0);
  EXPECT_EQ(Taken(), (Values{21}));
}

TEST_F(QspTest, UseCountsGateOnceLimitedRequiresAndExcludes) {
  int result = 0;
  for (int id : {1, 6, 7, 8}) {
    // result is captured by reference, so changing the local later changes what all four handlers
    // return.
    qSP_sethandler(id, [this, id, &result](int script, std::span<const std::uint8_t> payload) {
      calls.push_back({id, script, Value(payload)});
      return result;
    });
  }
  const int script = Load();

  // A once option stays available while its handler reports it unused.
  qSP_call(script, 3, 0);
  EXPECT_EQ(Taken(), (Values{31}));
  result = 1;
  // This call still collects 31, and its handler's return of 1 is what counts the use; the next
  // call finds the option spent.
  qSP_call(script, 3, 0);
  EXPECT_EQ(Taken(), (Values{31}));
  qSP_call(script, 3, 0);
  EXPECT_EQ(Taken(), (Values{}));

  // limited max=2: collected twice.
  for (int i = 0; i < 3; ++i) qSP_call(script, 4, 0);
  EXPECT_EQ(Taken(), (Values{41, 41}));

  // Option 1 requires option 0, option 2 excludes it; both are decided at
  // collection, before option 0 counts its first use.
  qSP_call(script, 5, 0);
  EXPECT_EQ(Taken(), (Values{50, 52}));
  qSP_call(script, 5, 0);
  // Option 0 now has a use from the first call, so option 1 is let in and option 2 is shut out.
  EXPECT_EQ(Taken(), (Values{50, 51}));

  // Keyed on the data value.
  qSP_call(script, 6, 6);
  qSP_call(script, 6, 7);
  // Of the two calls, with data 6 and 7, just one collects the option.
  EXPECT_EQ(Taken(), (Values{61}));

  // Use counts live in the loaded image: reloading gives a new handle and zeros.
  qSP_delscript(script);
  EXPECT_EQ(qSP_findscript(script), nullptr);
  const int again = Load();
  // Handles grow and are not reused here, so the old handle cannot come to mean the reloaded
  // script.
  EXPECT_GT(again, script);
  qSP_call(again, 3, 0);
  EXPECT_EQ(Taken(), (Values{31}));
}

TEST_F(QspTest, DecisionsChooseTheBranchWalked) {
  Record({1});
  std::vector<std::vector<int>> asked;
  bool answer = true;
  // The lambda holds references to asked and answer, which lets the test flip the answer without
  // loading the script again.
  const int script = Load([&](int handle, std::int32_t section, int decision, std::int32_t data) {
    asked.push_back({handle, section, decision, data});
    return answer ? 1 : 0;
  });
  qSP_call(script, 7, 42);  // yes with no yes branch: nothing below
  EXPECT_EQ(Taken(), (Values{}));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], (std::vector<int>{script, 7, 70, 42}));

  answer = false;
  qSP_call(script, 7, 0);
  EXPECT_EQ(Taken(), (Values{71}));
  // Decision 71 was not asked when 70 was answered yes, so it sits behind the no branch of 70.
  EXPECT_EQ(asked.back()[2], 71);

  // A script without a decision callback takes no branch.
  const int plain = Load();
  qSP_call(plain, 7, 0);
  EXPECT_EQ(Taken(), (Values{}));
}

TEST_F(QspTest, UnhandledIdsGoToTheDefaultHandler) {
  const int script = Load();
  host.printed.clear();
  qSP_call(script, 8, 0);
  // For a text option nodedata is the first four characters read low byte first: 'h' 0x68, 'i'
  // 0x69, space 0x20, 't' 0x74 make 0x74206968.
  EXPECT_EQ(host.printed,
            "QSP Default Handler - script=" + std::to_string(script) + " nodedata=77 data=5\n"
            "QSP Default Handler - script=" + std::to_string(script) + " nodedata=" + std::to_string(0x74206968) + " data=6\n"  // "hi t"
            " [hi there]\n");
  // Nothing counted the once option as used.
  qSP_Callbacks cb = host.Callbacks();
  cb.Print = nullptr;
  qSP_setup(cb);
  Record({9});
  qSP_call(script, 8, 0);
  // This is the number the default handler printed as data, so a handler finds it at the start of
  // its payload.
  EXPECT_EQ(Taken(), (Values{5}));
}

TEST_F(QspTest, CallsAllocateNothing) {
  Record({1, 3, 5, 6, 7, 8});
  const int script = Load([](int, std::int32_t, int, std::int32_t) { return 0; });
  // Taken after loading and registering, which do allocate, so the comparison covers the calls
  // alone.
  const int before = host.allocations;
  for (int section = 0; section <= 10; ++section) qSP_call(script, section, 7);
  EXPECT_EQ(host.allocations, before);
}

TEST_F(QspTest, RemovingHandlersKeepsOrderAndFreesTrailingBlocks) {
  std::vector<std::string> order;
  auto add = [&](int id, const char* name) {
    // order is captured by reference and name by value; the names are string literals and outlive
    // the lambdas.
    qSP_sethandler(id, [&order, name](int, std::span<const std::uint8_t>) {
      order.push_back(name);
      return 1;
    });
  };
  const int script = Load();
  const int before = host.allocations;
  add(2, "2a");
  add(9, "x1");
  add(3, "3a");
  add(9, "x2");
  add(4, "4a");
  add(2, "2b");
  add(9, "x3");
  add(4, "4b");
  add(9, "x4");  // ninth pair: a third block
  // Blocks hold four pairs and the first is built in, so nine pairs need two allocated ones.
  EXPECT_EQ(host.allocations - before, 2);
  EXPECT_EQ(host.live.size(), 4u);  // script, candidates, two blocks

  qSP_call(script, 9, 0);
  // Handlers with the same id run in the order they were registered, even though other ids were
  // added between them.
  EXPECT_EQ(order, (std::vector<std::string>{"2a", "2b", "3a", "4a", "4b"}));

  qSP_sethandler(9, nullptr);  // five pairs left: the third block goes
  // Removing the four interleaved pairs of id 9 leaves gaps in each block; the five survivors must
  // move together, into the built-in block and one allocated block, before the last can be freed.
  EXPECT_EQ(host.live.size(), 3u);
  qSP_sethandler(4, nullptr);  // three pairs left: only the built-in block
  EXPECT_EQ(host.live.size(), 2u);
  // This is the fourth pair and fills the built-in block without a new allocation.
  add(4, "4c");
  order.clear();
  qSP_call(script, 9, 0);
  EXPECT_EQ(order, (std::vector<std::string>{"2a", "2b", "3a", "4c"}));
  EXPECT_EQ(host.printed.find("FAILED"), std::string::npos);
}

TEST_F(QspTest, CallAndDeleteReportBadHandles) {
  host.printed.clear();
  // This has to come before Load, because with no script loaded a delete reports that instead of
  // judging the handle.
  qSP_delscript(1);
  const int script = Load();
  qSP_delscript(0);
  qSP_delscript(script + 100);
  qSP_call(script + 100, 1, 0);
  // The handle is good here but the section does not exist, which qSP_call reports as "Script not
  // found".
  qSP_call(script, 12345, 0);
  EXPECT_EQ(host.printed,
            "\n** qSP_delscript FAILED: No Scripts loaded.\n"
            "\n** qSP_delscript FAILED: Script handle invalid.\n"
            "\n** qSP_delscript FAILED: Script handle not found.\n"
            "\n** qSP_call FAILED: Bad Script handle.\n"
            "\n** qSP_call FAILED: Script not found.\n");
  EXPECT_EQ(qSP_findscript(0), nullptr);
  EXPECT_EQ(qSP_findscript(-1), nullptr);
  ASSERT_NE(qSP_findscript(script), nullptr);
  EXPECT_EQ(qSP_findscript(script)->handle, script);
}

// ---------------------------------------------------------------------------
// Load failures.

// Small images written field by field.
void PutU16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) {
  // The low byte goes first, the byte order in which the image fields are read.
  b[at] = std::uint8_t(v);
  b[at + 1] = std::uint8_t(v >> 8);
}
void PutU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
}

// One section (id 1) whose root node has the given option records and one
// decision (id 9) whose yes branch is an empty node.
//   12 section header | 20 node | 24 options... | decision | empty node
std::vector<std::uint8_t> Image(const std::vector<std::vector<std::uint8_t>>& options, std::uint32_t version = qSP_kVersion) {
  core::ByteWriter w;
  w.Bytes("QSP\0", 4);
  w.U32(version);
  w.I32(1);
  const std::size_t section = w.size();
  // Placeholder for the section size, patched once the end of the section is known.
  w.U32(0);
  w.U32(1);
  std::size_t option_bytes = 0;
  for (const auto& o : options) option_bytes += o.size();
  w.U8(std::uint8_t(options.size()));
  w.U8(1);
  // Offset of the decisions from the start of the node: its 4-byte header plus the options. Two
  // plain options give 4 + 32 = 36, so the decision record starts at 20 + 36 = 56.
  w.U16(std::uint16_t(4 + option_bytes));
  for (const auto& o : options) w.Bytes(o.data(), o.size());
  w.U16(8);
  w.U16(9);
  w.U16(8);  // yes: the node right behind the record
  w.U16(0);
  w.U32(0);  // empty node
  // The size includes its own field but not the zeros added next. With two plain options the
  // section runs from 12 to 68, so 56 is stored.
  w.PatchU32(section, std::uint32_t(w.size() - section));
  // Eight zero bytes per option follow the last section.
  w.Zeros(8 * options.size());
  return w.Take();
}
std::vector<std::uint8_t> PlainOption(std::uint8_t handler) {
  core::ByteWriter w;
  // The record size counts the whole record, this field included: 4 + 4 + 4 + 4 = 16.
  w.U16(16);
  w.U8(0);
  w.U8(0);
  w.U32(7);                  // value
  w.Bytes("\0\0", 2);        // b4 b5
  w.U8(handler);
  w.U8(0);
  w.U32(0);                  // data
  return w.Take();
}
std::vector<std::uint8_t> RequiresOption(std::uint16_t index) {
  core::ByteWriter w;
  // Eight bytes more than a plain option: the weight and requires fields sit between the flags and
  // the last 12 bytes.
  w.U16(24);
  w.U8(0x08);
  w.U8(0);
  w.U8(1);  // weight
  w.U8(255);
  w.U8(1);  // one requires entry
  w.U8(0);
  w.U16(index);
  w.U16(0);
  w.Zeros(12);
  return w.Take();
}
std::vector<std::uint8_t> TextOption(const char* text, std::size_t room) {
  core::ByteWriter w;
  w.U16(std::uint16_t(12 + room));
  w.U8(0);
  w.U8(0);
  w.U32(0);
  w.Bytes("\0\0", 2);
  w.U8(1);
  w.U8(1);  // text flag
  std::string field(text, std::strlen(text) + 1);
  // Cuts or pads the text to exactly room bytes. "abcd" in 4 loses its NUL, "abc" in 4 just keeps
  // it, and longer room is filled with 'x' behind the NUL.
  field.resize(room, 'x');
  w.Bytes(field.data(), room);
  return w.Take();
}

// A chain of nodes, each with one decision whose yes branch is the next node;
// the last node holds one option.
std::vector<std::uint8_t> Chain(int depth) {
  core::ByteWriter w;
  w.Bytes("QSP\0", 4);
  w.U32(qSP_kVersion);
  w.I32(1);
  w.U32(0);
  w.U32(1);
  // Each level takes 12 bytes, a 4-byte node header and an 8-byte decision record, so a chain of
  // 60000 stays small but would need very deep recursion to walk.
  for (int i = 0; i < depth; ++i) {
    w.U8(0);
    w.U8(1);
    // With no options the decision record follows directly behind the 4-byte header.
    w.U16(4);
    w.U16(8);
    w.U16(std::uint16_t(i));
    // Counted from the start of the record, 8 lands on the next node.
    w.U16(8);
    w.U16(0);
  }
  w.U8(1);
  w.U8(0);
  // One plain option of 16 bytes behind the 4-byte header; there are no decisions to find at this
  // offset.
  w.U16(20);
  auto option = PlainOption(1);
  w.Bytes(option.data(), option.size());
  w.PatchU32(12, std::uint32_t(w.size() - 12));
  w.Zeros(8);
  return w.Take();
}

TEST_F(QspTest, DamagedScriptsAreRefusedOrRunClean) {
  const auto good = Image({PlainOption(1), PlainOption(2)});
  // Works on a copy of the good image, so each case carries a single kind of damage.
  auto edit = [&](auto change) {
    auto b = good;
    change(b);
    return b;
  };
  const std::string invalid = "Script structure invalid";
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::string message;  // empty: loads
    // False for a script that loads but offers nothing to run.
    bool collects = true;
  };
  // Offsets in the good image: 8 section count, 12 section size, 20 option count, 22 decision
  // offset, 24 first option size, 56 decision record size, 60 yes branch, 62 no branch. An option
  // that requires index 0 while being option 0 itself loads but is never collected, since its own
  // first use would have to come first.
  const Case cases[] = {
      {"good", good, ""},
      {"24 bytes", std::vector<std::uint8_t>(good.begin(), good.begin() + 24), "File Size invalid"},
      {"wrong version", Image({PlainOption(1)}, 0x00029000), "(was 2.90, should be 1.90)"},
      {"0 sections", edit([](auto& b) { PutU32(b, 8, 0); }), "No Sections in file"},
      {"negative sections", edit([](auto& b) { PutU32(b, 8, 0xFFFFFFFFu); }), invalid},
      {"two sections, one present", edit([](auto& b) { PutU32(b, 8, 2); }), invalid},
      {"section size past the end", edit([&](auto& b) { PutU32(b, 12, std::uint32_t(b.size())); }), invalid},
      {"section size below 8", edit([](auto& b) { PutU32(b, 12, 4); }), invalid},
      {"option size 0", edit([](auto& b) { PutU16(b, 24, 0); }), invalid},
      {"option size without payload", edit([](auto& b) { PutU16(b, 24, 8); }), invalid},
      {"decision offset past the section", edit([](auto& b) { PutU16(b, 22, 0xFFF0); }), invalid},
      {"yes branch past the section", edit([](auto& b) { PutU16(b, 60, 0x4000); }), invalid},
      {"decision record size 0", edit([](auto& b) { PutU16(b, 56, 0); }), invalid},
      // Records may not overlap: use counts written at run time could rewrite them.
      {"yes branch into its own record", edit([](auto& b) { PutU16(b, 60, 2); }), invalid},
      {"yes and no share a node", edit([](auto& b) { PutU16(b, 62, 8); }), invalid},
      {"decisions inside the options", edit([](auto& b) { PutU16(b, 22, 8); }), invalid},
      {"requires index = count", Image({RequiresOption(1)}), invalid},
      {"requires index in range", Image({RequiresOption(0)}), "", false},
      {"text without NUL", Image({TextOption("abcd", 4)}), invalid},
      {"text with NUL", Image({TextOption("abc", 4)}), ""},
      {"255 options in 40 bytes", edit([](auto& b) { b[20] = 255; }), invalid},
      {"60000-deep chain", Chain(60000), invalid},
      {"chain at the depth limit", Chain(qSP_kMaxDepth), ""},
  };
  Record({1, 2});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.files["bad.gam"] = c.bytes;
    host.printed.clear();
    // Answering yes each time leads down the whole chain to the option in its last node.
    const int handle = qSP_addscript("bad.gam", [](int, std::int32_t, int, std::int32_t) { return 1; });
    if (c.message.empty()) {
      ASSERT_GT(handle, 0) << host.printed;
      qSP_call(handle, 1, 0);
      EXPECT_EQ(!calls.empty(), c.collects);
      calls.clear();
      qSP_delscript(handle);
    } else {
      EXPECT_EQ(handle, 0);
      EXPECT_NE(host.printed.find(c.message), std::string::npos) << host.printed;
    }
    // Holds for a refused image as well as a deleted one; the two recorded handlers fit in the
    // built-in block and take no memory.
    EXPECT_EQ(host.live.size(), 0u);
  }
}

TEST_F(QspTest, LoadFailuresReportInOrder) {
  const std::vector<std::uint8_t> script = host.files["scripts\\cases.gam"];
  host.files["short.gam"] = std::vector<std::uint8_t>(script.begin(), script.begin() + 24);
  host.files["nomagic.gam"] = script;
  host.files["nomagic.gam"][0] = 'X';
  // Starts from the full set of callbacks and takes away or replaces one before setting up again.
  auto without = [&](auto remove) {
    qSP_Callbacks cb = host.Callbacks();
    remove(cb);
    qSP_setup(cb);
  };
  struct Case {
    const char* name;
    std::function<void()> prepare;
    const char* file;
    const char* message;
  };
  // A named string because the case table keeps just its pointer.
  const std::string long_name(129, 'a');
  // The cases without a callback name a file that does not exist, so their messages also show that
  // callbacks are checked before the file is looked for.
  const Case cases[] = {
      {"null name", [] {}, nullptr, "\n** qSP_addscript FAILED: Bad Pointer passed for file name\n"},
      {"long name", [] {}, long_name.c_str(), "\n** qSP_addscript FAILED: Bad Pointer passed for file name\n"},
      {"no FileSize", [&] { without([](auto& cb) { cb.FileSize = nullptr; }); }, "x",
       "\n** qSP_addscript FAILED: FileSize Callback is null.\n"},
      {"no FileLoadAt", [&] { without([](auto& cb) { cb.FileLoadAt = nullptr; }); }, "x",
       "\n** qSP_addscript FAILED: FileLoadAt Callback is null.\n"},
      {"no MemAlloc", [&] { without([](auto& cb) { cb.MemAlloc = nullptr; }); }, "x",
       "\n** qSP_addscript FAILED: MemAlloc Callback is null.\n"},
      {"no MemFree", [&] { without([](auto& cb) { cb.MemFree = nullptr; }); }, "x",
       "\n** qSP_addscript FAILED: MemFree Callback is null.\n"},
      {"missing file", [] {}, "missing.gam",
       "\n** qSP_addscript FAILED: File Size invalid or too small to be a script.\n"},
      {"24 bytes", [] {}, "short.gam",
       "\n** qSP_addscript FAILED: File Size invalid or too small to be a script.\n"},
      {"MemAlloc null", [&] { host.fail_alloc = true; }, "scripts\\cases.gam",
       "\n** qSP_addscript FAILED: MemAlloc callback failed (returned NULL).\n"},
      {"FileLoadAt 0", [&] { without([](auto& cb) { cb.FileLoadAt = [](const char*, void*, std::size_t) { return 0; }; }); },
       "scripts\\cases.gam", "\n** qSP_addscript FAILED: FileLoadAt Callback Failed (returned 0).\n"},
      {"not QSP", [] {}, "nomagic.gam", "\n** qSP_addscript FAILED: File loaded is not an QSP file.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case may have left a callback out or allocation failing, so both are restored
    // before prepare runs.
    qSP_setup(host.Callbacks());
    host.fail_alloc = false;
    c.prepare();
    // Both setups print the banner, so the text is cleared after prepare and just before the call.
    host.printed.clear();
    EXPECT_EQ(qSP_addscript(c.file, nullptr), 0);
    EXPECT_EQ(host.printed, c.message);
    // A load that fails after its buffer was allocated must give that buffer back, as in the last
    // two cases.
    EXPECT_TRUE(host.live.empty());
  }
  host.fail_alloc = false;
  qSP_setup(host.Callbacks());
  host.printed.clear();
  // Removing a handler that was never registered is silent.
  qSP_sethandler(1, nullptr);
  EXPECT_EQ(host.printed, "");
  without([](auto& cb) { cb.MemAlloc = nullptr; });
  host.printed.clear();
  // The same removal now reports an error: MemAlloc is checked first, though removing needs no
  // memory.
  qSP_sethandler(1, nullptr);
  EXPECT_EQ(host.printed, "\n** qSP_sethandler FAILED: MemAlloc callback is NULL.\n");
}

TEST_F(QspTest, HandlersCannotReenterOrUnloadDuringACall) {
  const int script = Load();
  // Each of the three calls tries to change state in use by the running call: it would start
  // another walk, unload the image being walked or remove the handler that is executing. Each must
  // be refused with its own message.
  qSP_sethandler(1, [&](int, std::span<const std::uint8_t>) {
    qSP_call(script, 3, 0);
    qSP_delscript(script);
    qSP_sethandler(1, nullptr);
    return 1;
  });
  host.printed.clear();
  qSP_call(script, 3, 0);
  EXPECT_EQ(host.printed,
            "\n** qSP_call FAILED: Called during qSP_call.\n"
            "\n** qSP_delscript FAILED: Called during qSP_call.\n"
            "\n** qSP_sethandler FAILED: Called during qSP_call.\n");
  // The refused delete left the script loaded after the call ended, so it was dropped and not
  // merely postponed.
  EXPECT_NE(qSP_findscript(script), nullptr);
}

}  // namespace
