#pragma once
// The stadium's mesh batch: the parts of the bowl, roof, flags and boards handed over
// during one stretch of the frame are gathered into one vertex array and drawn by
// material, each primitive group in one of 128 buckets picked by its material's name,
// so that groups sharing a material follow each other and the driver sees one vertex
// upload for the lot. Window thread only.
#include <cstdint>
#include <memory>

namespace opal3d {
class tGeometry;
}

namespace render {

class MeshBatch {
 public:
  static constexpr int32_t kBucketCount = 128;

  MeshBatch(int32_t entries, int32_t vertices);
  MeshBatch(const MeshBatch&) = delete;
  MeshBatch& operator=(const MeshBatch&) = delete;

  // Takes the part's vertices and one entry per primitive group; a part that would
  // reach either capacity is drawn at once instead.
  void Add(opal3d::tGeometry* part);
  // Draws everything held, bucket by bucket, and empties the batch.
  void Flush();

  int32_t GetEntryCount() const { return entry_count_; }
  int32_t GetVertexCount() const { return vertex_count_; }

 private:
  struct Entry {
    opal3d::tGeometry* part;
    int32_t group;
    int32_t base;
    Entry* next;
  };
  std::unique_ptr<Entry*[]> buckets_;
  int32_t entry_capacity_;
  int32_t entry_count_ = 0;
  std::unique_ptr<Entry[]> entries_;
  int32_t vertex_capacity_;
  int32_t vertex_count_ = 0;
  std::unique_ptr<float[]> vertices_;
};

}  // namespace render
