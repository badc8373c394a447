/*
 * Gathers the positions of many geometry parts into one array and draws their groups bucket by
 * bucket. Add copies the positions and links an entry for each group that has a material; Flush
 * uploads the array once, walks the lists and resets the counts. Entries hold plain pointers to
 * the parts, whose groups, polygons and texture coordinates are read only at Flush, so a part must
 * stay alive and unchanged until then.
 */
#include "render/mesh_batch.h"

#include <algorithm>

#include "opal3d/geometry.h"
#include "opal3d/material.h"
#include "opal3d/render_state.h"

namespace render {

MeshBatch::MeshBatch(int32_t entries, int32_t vertices)
    : buckets_(new Entry*[kBucketCount]()),
      entry_capacity_(std::max(entries, 0)),
      entries_(new Entry[static_cast<size_t>(entry_capacity_)]),
      vertex_capacity_(std::max(vertices, 0)),
      vertices_(new float[static_cast<size_t>(vertex_capacity_) * 3]) {}

void MeshBatch::Add(opal3d::tGeometry* part) {
  if (!part) return;
  const auto n = static_cast<int32_t>(part->GetPositionCount());
  const auto g = static_cast<int32_t>(part->GetGroupCount());
  // With room for 100 vertices and 60 held, a part of 39 is taken but one of 40 is drawn at once,
  // ahead of everything held.
  if (vertex_count_ + n >= vertex_capacity_ || entry_count_ + g >= entry_capacity_) {
    part->Draw();
    return;
  }
  if (n > 0) std::copy_n(part->GetPositions(), static_cast<size_t>(n) * 3, vertices_.get() + vertex_count_ * 3);
  const opal3d::tDrawGroup* groups = part->GetGroups();
  for (int32_t i = 0; i < g; ++i) {
    // A group without a material draws nothing, as the part's own draw skips it.
    if (!groups[i].material) continue;
    Entry& e = entries_[entry_count_++];
    // The mask is a modulo because the bucket count is a power of two: uid 300 goes to bucket 44.
    const uint32_t bucket = groups[i].material->GetUid() & (kBucketCount - 1);
    e = Entry{part, i, vertex_count_, buckets_[bucket]};
    // The newest entry becomes the list's head, so a bucket draws in reverse order of adding.
    buckets_[bucket] = &e;
  }
  vertex_count_ += n;
}

void MeshBatch::Flush() {
  OddiRenderContext* rc = opal3d::GetRenderContext();
  if (vertex_count_ == 0 || !rc) return;
  rc->SetStream(kOddiStreamColour, nullptr, 0, 0);
  rc->SetStream(kOddiStreamNormal, nullptr, 0, 0);
  rc->SetStream(kOddiStreamNormalIndex, nullptr, 0, 0);
  rc->SetStream(kOddiStreamPosition, vertices_.get(), 12, static_cast<uint32_t>(vertex_count_));
  rc->PrepareVertices(0, static_cast<uint32_t>(vertex_count_));
  for (int32_t b = 0; b < kBucketCount; ++b) {
    for (Entry* e = buckets_[b]; e; e = e->next) {
      const opal3d::tDrawGroup& group = e->part->GetGroups()[e->group];
      const opal3d::tPolygonRecord* records = e->part->GetPolygons() + group.first;
      rc->Escape(kOddiEscIndexBase, e->base);
      rc->SetStream(kOddiStreamUV, e->part->GetTexCoords(), 8, e->part->GetTexCoordCount());
      rc->SetStream(kOddiStreamPositionIndex, records->position, 32, group.count);
      rc->SetStream(kOddiStreamUVIndex, records->texCoord, 32, group.count);
      rc->DrawPrimitives(group.material->GetShader(), group.kind, group.count);
    }
    buckets_[b] = nullptr;
  }
  // Back to 0, or later draws with their own vertex arrays would have their indices shifted.
  rc->Escape(kOddiEscIndexBase, 0);
  entry_count_ = 0;
  vertex_count_ = 0;
}

}  // namespace render
