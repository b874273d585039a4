#include "jbig_encode.h"

#include <cstring>

extern "C" {
#include <jbig.h>
}

#include "cbuff.h"
#include "logger.h"

namespace {
const char kFile[] = "main.cpp";
}

void output_bie(unsigned char* bytes, size_t length, void* opaque) {
  if (!opaque) return;
  // A dense page can pass the usual capacity: the buffer grows rather than lose data.
  if (!static_cast<CJbigBuf*>(opaque)->Append(bytes, length))
    ZLOG(ERROR, kFile, "allocate memory for jbig buffer failed.");
}

void pack_row(const uint8_t* src, uint64_t width, uint8_t* dst) {
  const uint64_t bytes = (width + 7) / 8;
  for (uint64_t i = 0; i < bytes; ++i) {
    const uint8_t* p = src + 8 * i;
    // One compare per pixel, no branch: a pixel of 126 or less is a black (1) bit.
    dst[i] = static_cast<uint8_t>((p[0] <= 126) << 7 | (p[1] <= 126) << 6 | (p[2] <= 126) << 5 |
                                  (p[3] <= 126) << 4 | (p[4] <= 126) << 3 | (p[5] <= 126) << 2 |
                                  (p[6] <= 126) << 1 | (p[7] <= 126));
  }
}

int bmp_jbg(const CImage& page, CJbigBuf& out) {
  const uint64_t w = page.GetWidth(), h = page.GetHeight(), stride = page.GetStride();
  const uint64_t rowBytes = (stride + 7) / 8;
  // Kept from page to page (every byte is rewritten below): a page-sized block allocated per
  // page is faulted in anew each time.
  static CBuff bitmap;
  if (!bitmap.SetSize(rowBytes * h)) {
    ZLOG(ERROR, kFile, "allocate memory for temp W&B bitmap failed.");
    return -1;
  }
  if (!out.SetBuff(kJbigBufferSize)) {
    ZLOG(ERROR, kFile, "allocate memory for jbig buffer failed.");
    return -1;
  }
  const uint64_t used = (w + 7) / 8;
  for (uint64_t y = 0; y < h; ++y) {
    uint8_t* row = bitmap.GetBuff() + y * rowBytes;
    pack_row(page.Row(y), w, row);
    std::memset(row + used, 0, rowBytes - used);
  }

  struct jbg_enc_state state;
  std::memset(&state, 0, sizeof state);
  unsigned char* planes[1] = {bitmap.GetBuff()};
  jbg_enc_init(&state, stride, h, 1, planes, output_bie, &out);
  jbg_enc_layers(&state, 0);
  jbg_enc_lrange(&state, -1, -1);
  jbg_enc_options(&state, 0, JBG_TPBON | JBG_SDRST, 128, 0, -1);
  jbg_enc_out(&state);
  jbg_enc_free(&state);
  ZLOG(DEBUG, kFile, "exit, jbg size: %d", static_cast<int>(out.GetJbgSize()));
  return 0;
}
