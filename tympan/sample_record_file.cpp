/*
 * Converts the output-format record, the sample descriptor and the sample record between bytes and
 * structs one field at a time, so struct padding plays no part. The reading and writing sides must
 * keep the same order and widths, or the fields after a mismatch shift. ToSample then makes the
 * runtime sample and resets what only has meaning in memory.
 */
#include "tympan/sample_record_file.h"

#include "tympan/sample.h"

namespace tympan {

bool OutputFormatRecord::Read(core::ByteReader& in) {
  const std::size_t start = in.offset();
  in.Skip(56);
  flags = in.U32();
  channels = in.U16();
  in.Skip(2);
  rate = in.U32();
  bits = in.U16();
  // The fields end at byte 70 (56 + 4 + 2 + 2 + 4 + 2), so this passes the last 2 unread bytes.
  in.Seek(start + kOutputFormatRecordBytes);
  return in.ok();
}

void OutputFormatRecord::WriteFile(core::ByteWriter& out) const {
  // The 8-byte header goes out here too, while Read expects a reader already past it.
  out.U32(kSoundFileOutputFormat);
  out.U32(0);
  out.Zeros(56);
  out.U32(flags);
  out.U16(channels);
  out.U16(0);
  out.U32(rate);
  out.U16(bits);
  out.Zeros(kOutputFormatRecordBytes - 70);
}

void SampleDescriptor::Read(core::ByteReader& in) {
  unused = in.U32();
  level = in.U32();
  table_offset = in.U32();
  table_bytes = in.U32();
}

void SampleDescriptor::Write(core::ByteWriter& out) const {
  out.U32(unused);
  out.U32(level);
  out.U32(table_offset);
  out.U32(table_bytes);
}

void SampleRecordFile::Read(core::ByteReader& in) {
  format.format_tag = in.U16();
  format.channels = in.U16();
  format.samples_per_sec = in.U32();
  format.avg_bytes_per_sec = in.U32();
  format.block_align = in.U16();
  format.bits_per_sample = in.U16();
  format.extra.clear();
  extra_size = in.U16();
  not_resident = in.U16();
  level = in.U32();
  data_offset = in.U32();
  data_size = in.U32();
  buffer = in.U32();
  flags = in.U32();
  reference_distance = in.F32();
  sample_class = in.U8();
  in_use = in.U8();
  loop = in.U8();
  envelope_mode = in.U8();
  attack_steps = in.U8();
  decay_steps = in.U8();
  release_steps = in.U16();
  sustain_level = in.U16();
  // The fields add up to 56 bytes, so the reader now stands at the next record, as
  // ReadSampleChunk's loop needs.
  unused = in.U16();
}

void SampleRecordFile::Write(core::ByteWriter& out) const {
  out.U16(format.format_tag);
  out.U16(format.channels);
  out.U32(format.samples_per_sec);
  out.U32(format.avg_bytes_per_sec);
  out.U16(format.block_align);
  out.U16(format.bits_per_sample);
  out.U16(extra_size);
  out.U16(not_resident);
  out.U32(level);
  out.U32(data_offset);
  out.U32(data_size);
  out.U32(buffer);
  out.U32(flags);
  out.F32(reference_distance);
  out.U8(sample_class);
  out.U8(in_use);
  out.U8(loop);
  out.U8(envelope_mode);
  out.U8(attack_steps);
  out.U8(decay_steps);
  out.U16(release_steps);
  out.U16(sustain_level);
  out.U16(unused);
}

void SampleRecordFile::ToSample(Sample& sample) const {
  sample.format = format;
  sample.not_resident = not_resident;
  sample.level = level;
  sample.data = nullptr;
  sample.data_offset = data_offset;
  sample.data_size = data_size;
  // An old buffer is not released here, so sample must not hold one.
  sample.buffer = nullptr;
  sample.flags = flags;
  sample.reference_distance = reference_distance;
  sample.sample_class = sample_class;
  // The file's byte is ignored: no voice plays a sample just read.
  sample.in_use = 0;
  sample.loop = loop;
  sample.envelope_mode = envelope_mode;
  sample.attack_steps = attack_steps;
  sample.decay_steps = decay_steps;
  sample.release_steps = release_steps;
  sample.sustain_level = sustain_level;
  sample.envelope_reported = false;
}

}  // namespace tympan
