/*
 * Builds the objects of one screen from its compiled file image and takes them down again. The
 * reader's constructor copies the image and calls Read, which walks the records; ReadRecord checks
 * a record, registers the table it carries, then calls the constructor the engine context holds
 * for its type. The result says whether an object was made or its class is missing, and drives the
 * counters and log lines. Property lists and tables are used in place in the copy, so the reader
 * must outlive the objects. RegisterRecordTypes has to fill the context before a file is read.
 */
#include "gui/screen_file_reader.h"

#include <cstring>
#include <new>

#include "core/block_heap.h"
#include "core/core_file.h"
#include "gui/button_nodes.h"
#include "gui/keyboard_nodes.h"
#include "gui/logic_nodes.h"
#include "gui/pointer_nodes.h"
#include "gui/property_table_node.h"
#include "gui/screen_data.h"
#include "gui/screen_engine.h"
#include "gui/screen_frame.h"
#include "gui/screen_node.h"
#include "gui/screen_variables.h"
#include "platform/log.h"

namespace gui {

namespace {

// The element type a record creates through the element registry's factories.
std::uint16_t ElementTypeOf(std::uint16_t record_type) {
  // Several record types share one element type: 4 to 8 all give 1, and 35 and 182 both give 6.
  // The cases match the list RegisterRecordTypes binds to MakeElement; a type added only there
  // would ask for a factory of element type 0.
  switch (record_type) {
    case 2:
      return 3;
    case 3:
      return 4;
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
      return 1;
    case 28:
      return 5;
    case 35:
    case 182:
      return 6;
    case 36:
      return 8;
    case 37:
      return 9;
    case 143:
      return 14;
    case 144:
      return 12;
    case 145:
      return 13;
    case 146:
      return 15;
    case 171:
      return 16;
    case 173:
      return 17;
    default:
      return 0;
  }
}

// A missing factory is reported as a missing class, not as a failed creation, so ReadRecord logs
// it once per type. An item that is not a ScreenNode still counts as created, but its null object
// keeps it from getting the inactive message.
ScreenRecordResult MakeElement(const ScreenRecord& record) {
  ScreenElementRegistry& elements = g_ScreenContext->elements;
  const std::uint16_t type = ElementTypeOf(record.type);
  if (!elements.HasFactory(type)) return {nullptr, false, true};
  ScreenKeyedItem* item = elements.Create(record.id, record.screen, type, record.Properties());
  return {dynamic_cast<ScreenNode*>(item), item != nullptr, false};
}

// Fonts go to the resources registry, whose type 1 is separate from element type 1 in the elements
// registry. The object stays null, so no message can reach a font.
ScreenRecordResult MakeFont(const ScreenRecord& record) {
  ScreenElementRegistry& resources = g_ScreenContext->resources;
  if (!resources.HasFactory(1)) return {nullptr, false, true};
  ScreenKeyedItem* item = resources.Create(record.id, record.screen, 1, record.Properties());
  return {nullptr, item != nullptr, false};
}

ScreenRecordResult MakeFrame(const ScreenRecord& record) {
  const std::span<std::uint8_t> props = record.Properties();
  auto* frame = new (std::nothrow) ScreenFrame(record.id, record.screen,
                                               PropertyList(props.data(), props.data() + props.size()),
                                               record.type == kRecFrame ? 10 : 11);
  if (!frame) return {};
  // The list owns the frame only once Add succeeds; after a refusal it is still ours to delete.
  if (!g_ScreenContext->frames.Add(record.id, record.screen, frame)) {
    delete frame;
    return {};
  }
  return {frame, true, false};
}

// A null node, from a failed allocation or a refused record, gives the default result: not
// created, yet not a missing class either, so ReadRecord neither counts nor logs it.
ScreenRecordResult AddNode(const ScreenRecord& record, ScreenNode* node) {
  if (!node) return {};
  g_ScreenContext->nodes.Add(record.id, record.screen, node);
  return {node, true, false};
}

ScreenRecordResult MakeIntVariable(const ScreenRecord& record) {
  return AddNode(record, IntVariableNode::FromRecord(record.id, record.screen, record.bytes.subspan(4)));
}

ScreenRecordResult MakeSound(const ScreenRecord& record) {
  return AddNode(record, new (std::nothrow) ScreenSoundNode(record.id, record.screen, LoadU32(record.bytes, 4),
                                                            LoadU32(record.bytes, 8)));
}

ScreenRecordResult MakeCode(const ScreenRecord& record) {
  return AddNode(record, new (std::nothrow) ScreenCodeNode(record.id, record.screen, LoadU32(record.bytes, 4),
                                                           LoadU32(record.bytes, 8)));
}

// The row table at id + 1 is added before; the targets come after the node exists.
ScreenRecordResult MakePropertyTable(const ScreenRecord& record) {
  auto* node = new (std::nothrow) PropertyTableNode(record.id, record.screen, record.bytes);
  ScreenRecordResult result = AddNode(record, node);
  if (node) node->AddRecordTargets();
  return result;
}

}  // namespace

// Entries not set here or by the four group functions stay null, which ReadRecord treats as a
// missing class. The group functions run last, so they would replace an entry set above for the
// same type.
void RegisterRecordTypes(ScreenEngineContext& context) {
  auto& c = context.record_constructors;
  for (std::uint16_t type : {2, 3, 4, 5, 6, 7, 8, 28, 35, 36, 37, 143, 144, 145, 146, 171, 173, 182})
    c[type] = MakeElement;
  c[kRecFrame] = MakeFrame;
  c[kRecFrame2] = MakeFrame;
  c[9] = MakeFont;
  c[kRecIntVariable] = MakeIntVariable;
  c[kRecPropertyTable] = MakePropertyTable;
  c[32] = MakeSound;
  c[33] = MakeCode;
  RegisterLogicRecords(context);
  RegisterButtonRecords(context);
  RegisterPointerRecords(context);
  RegisterKeyboardRecords(context);
}

// The cast relies on the list holding ScreenDataBlock objects alone, which ReadRecord puts there
// under id 0. Without a context the answer is null.
const ScreenDataBlock* FindDataBlock(std::uint16_t screen) {
  if (!g_ScreenContext) return nullptr;
  return static_cast<const ScreenDataBlock*>(g_ScreenContext->data_blocks.FindKeyed(0, screen));
}

// The copy lets the caller free its buffer at once, as Load does. With no input or no memory size_
// stays 0, and Read works on an empty image.
ScreenFileReader::ScreenFileReader(const std::uint8_t* image, std::size_t size, std::uint16_t screen)
    : context_(g_ScreenContext), screen_(screen) {
  if (image && size) {
    image_.reset(new (std::nothrow) std::uint8_t[size]);
    if (image_) {
      std::memcpy(image_.get(), image, size);
      size_ = size;
    }
  }
  Read();
}

// A context destroyed earlier has already removed its objects, so only the current one is touched.
// The image is a member and is freed after this body, when nothing of the screen points into it
// any more.
ScreenFileReader::~ScreenFileReader() {
  if (context_ && context_ == g_ScreenContext) context_->RemoveScreen(screen_);
}

// Null means the file could not be loaded; a file with bad records still gives a reader, with the
// damage in its counters and the log.
std::unique_ptr<ScreenFileReader> ScreenFileReader::Load(const char* path, std::uint16_t screen) {
  std::uint64_t size = 0;
  void* image = core::LoadWholeFile(path, nullptr, &size);
  if (!image) {
    platform::LogF("Screen engine: cannot read screen file %s", path);
    return nullptr;
  }
  auto reader = std::make_unique<ScreenFileReader>(static_cast<const std::uint8_t*>(image),
                                                   static_cast<std::size_t>(size), screen);
  if (core::g_CoreHeap) core::g_CoreHeap->Free(image);
  return reader;
}

void ScreenFileReader::Read() {
  const std::span<std::uint8_t> bytes = image();
  if (bytes.size() >= 4) {
    const std::uint16_t flags = LoadU16(bytes, 2);
    flag_bits_ = flags & 0x3FFF;
    unused_flag14_ = (flags & 0x4000) != 0;
    converted_ = (flags & kFileReadBit) != 0;
    // The mark goes into the reader's own copy: flags 0x0005 become 0x8005. A later reader sees
    // converted_ true only if it is handed an image that already carries the bit.
    StoreWord(bytes.data() + 2, flags | kFileReadBit);
  }
  if (!context_) {
    platform::LogF("Screen engine: screen %u read without an engine context", screen_);
    return;
  }
  const WalkResult walk = WalkScreenFile(
      bytes, [this](const WalkedRecord& r) { ReadRecord(r); },
      [this](const std::string& problem) {
        platform::LogF("Screen engine: screen file of screen %u: %s; reading stops", screen_, problem.c_str());
      });
  count_plus_one_ = walk.count_plus_one;
  version_ = walk.version;
  if (!walk.version_seen) platform::LogF("%s", kNoVersionWarning);
}

void ScreenFileReader::ReadRecord(const WalkedRecord& walked) {
  // Unknown and refused records count too, so records() can exceed created() plus refused().
  ++records_;
  const RecordSchema* schema = FindRecordSchema(walked.type);
  if (!schema) return;  // a type the engine does not know: skipped by its length
  const std::span<std::uint8_t> bytes = image().subspan(walked.offset, walked.length);
  RecordParts parts;
  if (const std::string problem = CheckRecord(bytes, &parts); !problem.empty()) {
    ++refused_;
    platform::LogF("Screen engine: screen file of screen %u: record of type %u at byte %zu skipped: %s", screen_,
                   walked.type, walked.offset, problem.c_str());
    return;
  }
  // The record refers to the local parts, so a constructor must not keep it beyond the call; the
  // bytes themselves live as long as the reader.
  const ScreenRecord record{walked.type, walked.first_id, screen_, bytes, parts};

  // The cases that return make no counted object and skip AddTables. A version mismatch is only
  // logged, and a link takes effect only if both its objects were made by then, so it must follow
  // them in the file.
  switch (walked.type) {
    case kRecVersion:
      if (LoadU16(bytes, 4) != kScreenFormatVersion)
        platform::LogF(kVersionMismatchWarning, kScreenFormatVersion, LoadU16(bytes, 4));
      return;
    case kRecLink:
      ScreenEngine::LinkObjects(LoadU16(bytes, 4), LoadU16(bytes, 6), screen_);
      return;
    case kRecCurve:
      AddBlock(record.id, screen_, bytes.subspan(kCurveDataOffset, 2 * kCurveWords));
      return;
    case kRecScreenData: {
      std::vector<std::uint32_t> values(parts.count);
      for (std::uint32_t i = 0; i < parts.count; ++i) values[i] = LoadU32(bytes, parts.table + 4 * i);
      context_->data_blocks.DeleteScreen(screen_);  // one holder per screen
      if (auto* holder = new (std::nothrow) ScreenDataBlock(screen_, std::move(values)))
        context_->data_blocks.PushFront(holder);
      return;
    }
    case kRecConstant:
      // The value names a widget whose current value replaces it, once, in the image.
      if (bytes[8] != 0) {
        // The low word goes to byte 4 and the high word to byte 6: 0x00012345 is stored as 0x2345,
        // then 0x0001. This must happen before the constructor runs, so that it finds the number
        // and not the widget id.
        const auto value = static_cast<std::uint32_t>(ScreenEngine::GetInt(LoadU16(bytes, 4)));
        StoreWord(bytes.data() + 4, static_cast<std::uint16_t>(value));
        StoreWord(bytes.data() + 6, static_cast<std::uint16_t>(value >> 16));
      }
      break;
    default:
      break;
  }

  // Tables come first so that a constructor can already find the one at id + 1. They are therefore
  // registered even if the class turns out to be missing.
  AddTables(record);
  const ScreenRecordConstructor construct = context_->record_constructors[walked.type];
  const ScreenRecordResult result = construct ? construct(record) : ScreenRecordResult{nullptr, false, true};
  if (result.class_missing) {
    if (!missing_logged_.test(walked.type)) {
      missing_logged_.set(walked.type);
      platform::LogF("Screen engine: screen %u: records of type %u (%s) create nothing yet", screen_, walked.type,
                     schema->keyword);
    }
    return;
  }
  if (result.created) ++created_;
  if (result.object && walked.inactive && schema->inactive_counts) result.object->Message(kMsgDeactivate);
}

// The table or block a record declares under its second id (a curve under its own).
void ScreenFileReader::AddTables(const ScreenRecord& record) {
  // ReadRecord has already found this schema and had CheckRecord prove the bounds, so neither is
  // tested again here.
  const RecordSchema* schema = FindRecordSchema(record.type);
  const auto second = static_cast<std::uint16_t>(record.id + 1);
  std::uint8_t* base = record.bytes.data();
  std::uint8_t* end = base + record.bytes.size();
  const RecordParts& p = record.parts;
  const auto count = static_cast<std::uint16_t>(p.count);
  switch (schema->layout) {
    case RecordLayout::kImageTable:
      AddDataTable(second, screen_, base + p.table, count, 4);
      break;
    case RecordLayout::kTextBlock:
      AddBlock(second, screen_, record.bytes.subspan(p.table));
      break;
    case RecordLayout::kTextOffsets16:
    case RecordLayout::kTextOffsets32:
      // The table starts with a 4-byte header, and text offsets count from the first entry after
      // it, so the same address serves as entry table and as origin. With the table at 20, the
      // entries start at 24 and an offset of 8 means byte 32.
      AddTextTable(second, screen_, base + p.table + 4, count, base + p.table + 4, end);
      break;
    case RecordLayout::kTextIds16:
    case RecordLayout::kTextIds32:
      AddDataTable(second, screen_, base + p.table + 4, count, 4);
      break;
    case RecordLayout::kPropertyRows:
      AddDataTable(second, screen_, base + p.table, count, LoadU16(record.bytes, 10));
      break;
    case RecordLayout::kItemList:
      AddDataTable(second, screen_, base + p.table, count, 2);
      break;
    case RecordLayout::kMessagePairs:
      AddDataTable(second, screen_, base + p.table, count, 8);
      break;
    default:
      break;
  }
}

}  // namespace gui
