// Matrix maths against plain loops, and the render-state stack on the recording
// driver with logging off. Goals: MatrixMultiply and TransformPoints within 1.2x of
// their plain loops; the render-state push/multiply/draw/pop within 3x a bare multiply.
// The stack sends its changes to the driver at the next driver call, so the goal is
// measured with the draw that sends them; the variant without it shows the stack alone.
#include <benchmark/benchmark.h>

#include <vector>

#include "opal3d/matrix.h"
#include "opal3d/render_state.h"
#include "platform/log.h"
#include "recorder/recorder.h"

using namespace opal3d;

namespace {

Matrix Sample(uint16_t a) {
  Matrix m;
  MatrixRotationXYZ(a, static_cast<uint16_t>(a * 3), static_cast<uint16_t>(a * 7), &m);
  MatrixSetTranslation(1, 2, 3, &m);
  return m;
}

// The same 4x3 product written out by hand.
void HandMultiply(const float* a, const float* b, float* o) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) o[r * 3 + c] = a[r * 3] * b[c] + a[r * 3 + 1] * b[3 + c] + a[r * 3 + 2] * b[6 + c];
  o[9] += b[9], o[10] += b[10], o[11] += b[11];
}

void BM_MatrixMultiply(benchmark::State& state) {
  Matrix a = Sample(1000), b = Sample(2000), out;
  for (auto _ : state) {
    benchmark::DoNotOptimize(&a);
    MatrixMultiply(a, b, &out);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_MatrixMultiply);

void BM_HandMultiplyLoop(benchmark::State& state) {
  Matrix a = Sample(1000), b = Sample(2000), out;
  for (auto _ : state) {
    benchmark::DoNotOptimize(&a);
    HandMultiply(a.m, b.m, out.m);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_HandMultiplyLoop);

constexpr int kPoints = 8000;

void BM_TransformPoints(benchmark::State& state) {
  std::vector<Vec3> in(kPoints), out(kPoints);
  for (int i = 0; i < kPoints; ++i) in[i] = Vec3{float(i), float(i % 7), float(i % 13)};
  Matrix m = Sample(3000);
  for (auto _ : state) {
    TransformPoints(in.data(), kPoints, m, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_TransformPoints);

void BM_TransformPlainLoop(benchmark::State& state) {
  std::vector<Vec3> in(kPoints), out(kPoints);
  for (int i = 0; i < kPoints; ++i) in[i] = Vec3{float(i), float(i % 7), float(i % 13)};
  Matrix mm = Sample(3000);
  const float* m = mm.m;
  for (auto _ : state) {
    for (int i = 0; i < kPoints; ++i) {
      const Vec3& p = in[i];
      out[i].x = p.x * m[0] + p.y * m[3] + p.z * m[6] + m[9];
      out[i].y = p.x * m[1] + p.y * m[4] + p.z * m[7] + m[10];
      out[i].z = p.x * m[2] + p.y * m[5] + p.z * m[8] + m[11];
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_TransformPlainLoop);

void BM_MatrixStackPushRotateTranslatePop(benchmark::State& state) {
  tMatrixStack stack(20);
  stack.Identity();
  uint16_t a = 0;
  for (auto _ : state) {
    stack.Push();
    stack.RotateY(a += 97);
    stack.Translate(1, 2, 3);
    benchmark::DoNotOptimize(stack.Top());
    stack.Pop();
  }
}
BENCHMARK(BM_MatrixStackPushRotateTranslatePop);

// The engine on the recording driver, logging off, with one light on.
void StartRecorder() {
  platform::SetLogQuiet(true);
  oddirec::Instance().Reset();
  oddirec::Instance().SetLogging(false);
  OddiDevice* device = nullptr;
  oddirec::Create(ODDI_VERSION, ODDI_SUBVERSION, &device);
  InitRenderDriverWith(device, tDisplayParams{});
  GetRenderContext()->EnableLight(0, 1);
  ApplyLights();
}

void StopRecorder() {
  ShutdownRenderDriver();
  platform::SetLogQuiet(false);
}

void BM_RenderStatePushMultPop(benchmark::State& state) {
  StartRecorder();
  Matrix m = Sample(4000);
  for (auto _ : state) {
    PushMatrix();
    MultMatrix(m);
    PopMatrix();
  }
  StopRecorder();
}
BENCHMARK(BM_RenderStatePushMultPop);

// The same with a draw after the multiply, so that the matrix and the light
// vector reach the driver on every pass: the measure the 3x goal is held to.
void BM_RenderStatePushMultDrawPop(benchmark::State& state) {
  StartRecorder();
  OddiRenderContext* rc = GetRenderContext();
  Matrix m = Sample(4000);
  for (auto _ : state) {
    PushMatrix();
    MultMatrix(m);
    rc->DrawPrimitives(nullptr, 0, 0);
    PopMatrix();
  }
  StopRecorder();
}
BENCHMARK(BM_RenderStatePushMultDrawPop);

}  // namespace
