// Times every raster operation and the JBIG packing and encoding on an A4 page at 600 dpi,
// for a rendered text page and a photo-like page, next to one memcpy of the same buffer.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "image_ops.h"
#include "jbig_encode.h"
#include "pdf_document.h"
#include "placement.h"

namespace {

// Two pages, built once and shared by every benchmark: text is the sample PDF's first page
// rendered and placed on A4, and photo is synthetic. If any step of opening or rendering the PDF
// fails, placement is skipped and text is left as constructed.
struct Pages {
  CImage text, photo;
  Pages() {
    PrintParam_t param;
    SetPaperName(param, "A4");
    PdfDocument pdf;
    RenderedPage page{};
    int count = 0;
    if (pdf.CreateContext() && pdf.RegisterHandlers() && pdf.Open(ZUBO_SAMPLE_PDF) &&
        pdf.CountPages(count)) {
      pdf.SetRendering(25.0f / 3.0f, 1.1f);
      if (pdf.RenderPage(0, page)) place_page(param, page, text);
    }
    // Smooth tones with fine detail, as a scanned photograph has.
    photo.Set(4768, 6824);
    // The loop runs over the stride, not the width, so the row padding is filled too. The values
    // stay in range: 127.5 ± 100 ± 25 lies between 2.5 and 252.5, so the cast never wraps.
    for (uint64_t y = 0; y < photo.GetHeight(); ++y) {
      uint8_t* row = photo.Row(y);
      for (uint64_t x = 0; x < photo.GetStride(); ++x)
        row[x] = static_cast<uint8_t>(127.5 + 100 * std::sin(x * 0.003) * std::cos(y * 0.002) +
                                      25 * std::sin(x * 0.9 + y * 0.7));
    }
  }
};

// Built on first use and reused by every benchmark and argument; inside InPlace, that first use
// falls within the paused section.
Pages& Shared() {
  static Pages pages;
  return pages;
}

// Argument 0 selects the text page and any other value the photo page.
const CImage& Source(int which) { return which == 0 ? Shared().text : Shared().photo; }

// Copies stride × height bytes, so it requires that Set with the same size gives to at least
// from's stride.
void CopyInto(const CImage& from, CImage& to) {
  to.Set(from.GetWidth(), from.GetHeight());
  std::memcpy(to.GetBuff(), from.GetBuff(), from.GetStride() * from.GetHeight());
}

void Label(benchmark::State& state) { state.SetLabel(state.range(0) == 0 ? "text" : "photo"); }

// In-place operations run on a fresh copy each time; the copy is not timed.
template <typename Op>
void InPlace(benchmark::State& state, Op op) {
  CImage work;
  for (auto _ : state) {
    // Pausing around the copy gives each iteration identical input without timing the copy.
    state.PauseTiming();
    CopyInto(Source(static_cast<int>(state.range(0))), work);
    state.ResumeTiming();
    op(work);
    // ClobberMemory makes the op's writes count as observable, so the compiler cannot drop them.
    benchmark::ClobberMemory();
  }
  Label(state);
}

void BM_Memcpy(benchmark::State& state) {
  const CImage& src = Source(static_cast<int>(state.range(0)));
  CImage dst;
  dst.Set(src.GetWidth(), src.GetHeight());
  for (auto _ : state) {
    std::memcpy(dst.GetBuff(), src.GetBuff(), src.GetStride() * src.GetHeight());
    benchmark::ClobberMemory();
  }
  Label(state);
}

void BM_Density(benchmark::State& s) { InPlace(s, [](CImage& i) { image_density(i, 120); }); }
void BM_Gamma(benchmark::State& s) { InPlace(s, [](CImage& i) { image_gamma(i, false, false, FenzLite, nullptr); }); }
void BM_Dither(benchmark::State& s) { InPlace(s, [](CImage& i) { image_dither(i); }); }
void BM_Linebold(benchmark::State& s) { InPlace(s, [](CImage& i) { image_linebold(i); }); }
void BM_Lineburr(benchmark::State& s) { InPlace(s, [](CImage& i) { image_lineburr(i); }); }

void BM_Cutline(benchmark::State& state) {
  CImage work, dst;
  for (auto _ : state) {
    state.PauseTiming();
    CopyInto(Source(static_cast<int>(state.range(0))), work);
    // dst is resized inside the paused section; image_cutline reads work and writes dst.
    dst.Set(work.GetWidth(), work.GetHeight());
    state.ResumeTiming();
    image_cutline(work, dst);
  }
  Label(state);
}

void BM_Scale(benchmark::State& state) {
  const CImage& src = Source(static_cast<int>(state.range(0)));
  CImage dst;
  dst.Set(src.GetWidth(), src.GetHeight());
  // src is only read through a const reference, so no fresh copy is needed between iterations.
  for (auto _ : state) image_scale(src, dst, 75);
  Label(state);
}

void BM_Photo(benchmark::State& state) {
  const CImage& src = Source(static_cast<int>(state.range(0)));
  CImage dst;
  // The output is sized before the loop, at twice the source width, so the allocation is not
  // timed.
  dst.Set(src.GetWidth() * 2, src.GetHeight());
  for (auto _ : state) image_photo(src, dst);
  Label(state);
}

void BM_Flip(benchmark::State& state) {
  const CImage& src = Source(static_cast<int>(state.range(0)));
  CImage dst;
  dst.Set(src.GetWidth(), src.GetHeight());
  for (auto _ : state) image_flip_vertical(src, dst);
  Label(state);
}

// Packing alone, then packing with JBIG-KIT's encoding, on the dithered page.
void BM_Pack(benchmark::State& state) {
  CImage work;
  CopyInto(Source(static_cast<int>(state.range(0))), work);
  // Dithering runs once, untimed, so only packing is measured.
  image_dither(work);
  // One bit per pixel: each row gets GetStride()/8 bytes at its own offset in bits.
  std::unique_ptr<uint8_t[]> bits(new uint8_t[work.GetStride() / 8 * work.GetHeight()]);
  for (auto _ : state)
    for (uint64_t y = 0; y < work.GetHeight(); ++y)
      pack_row(work.Row(y), work.GetWidth(), bits.get() + y * (work.GetStride() / 8));
  Label(state);
}

void BM_PackAndEncode(benchmark::State& state) {
  CImage work;
  CopyInto(Source(static_cast<int>(state.range(0))), work);
  image_dither(work);
  CJbigBuf out;
  for (auto _ : state) bmp_jbg(work, out);
  // out is reused, so the counter reports the encoded size left by the last iteration.
  state.counters["bie_bytes"] = static_cast<double>(out.GetJbgSize());
  Label(state);
}

// Registers each benchmark twice, for argument 0 (text) and argument 1 (photo), and reports in
// milliseconds.
#define PAGES ->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_Memcpy) PAGES;
BENCHMARK(BM_Density) PAGES;
BENCHMARK(BM_Gamma) PAGES;
BENCHMARK(BM_Dither) PAGES;
BENCHMARK(BM_Flip) PAGES;
BENCHMARK(BM_Photo) PAGES;
BENCHMARK(BM_Scale) PAGES;
BENCHMARK(BM_Linebold) PAGES;
BENCHMARK(BM_Lineburr) PAGES;
BENCHMARK(BM_Cutline) PAGES;
BENCHMARK(BM_Pack) PAGES;
BENCHMARK(BM_PackAndEncode) PAGES;

}  // namespace

BENCHMARK_MAIN();
