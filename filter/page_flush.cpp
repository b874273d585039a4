/*
 * Turns each rendered page into printer data: print_job_flush runs the raster steps, JBIG-encodes
 * the result and hands it to send_page, which wraps it in CPcl page and data commands written
 * through print_data_out. A raster step that needs a second buffer writes into the file's spare
 * image, and then the current and spare pointers are swapped, so later steps work on current.
 * Simplex pages go out at once; duplex pages wait in duplex_buf until both sides of a sheet are
 * encoded. print_job_start and print_job_end bracket the whole job.
 */
#include "page_flush.h"

#include <cstring>
#include <utility>

#include "image_ops.h"
#include "jbig_encode.h"
#include "job_state.h"
#include "logger.h"
#include "output_sink.h"
#include "printer_models.h"
#include "stage_timer.h"

namespace {
const char kFile[] = "main.cpp";
// The largest data piece sent at once; for 70000 bytes, JbigBegin announces 32476, then blocks of
// 32476 and 5048 follow.
const uint64_t kPieceLimit = 32476;

// Page-sized buffers live for the whole job: a fresh one per page would be mapped, faulted
// in and unmapped again for every page, which costs more than the raster steps themselves.
// Every step that uses the spare writes all the pixels it hands on.
CImage spareImage;
CJbigBuf simplexJbig;

// Sends whatever command CPcl built last.
bool SendCommand(const CPcl& pcl) { return print_data_out(pcl.GetCmdBuff(), pcl.GetCmdSize()); }

void FillWhite(CImage& image) {
  // Writes 255 into every byte of every row, padding included.
  std::memset(image.GetBuff(), 255, image.GetStride() * image.GetHeight());
}

// Line enhancement: widen thin lines and break up solid edges, or trim thick lines for fine print.
void EnhanceLines(const PrintParam_t& param, CImage*& current, CImage*& spare) {
  if (param.FinePrint == 0) {
    {
      ZSTAGE("linebold");
      image_linebold(*current);
    }
    ZSTAGE("lineburr");
    image_lineburr(*current);
  } else {
    ZSTAGE("cutline");
    // image_cutline writes into the spare; only on success does the spare become current,
    // otherwise the page goes on unchanged.
    if (image_cutline(*current, *spare)) std::swap(current, spare);
  }
}
}  // namespace

int print_job_start(const PrintParam_t& param, CPcl& pcl) {
  pcl.JobStart(param);
  if (!SendCommand(pcl)) {
    ZLOG(ERROR, kFile, "send job start pjl & pcl failed.");
    return 1;
  }
  return 0;
}

int print_job_end(const PrintParam_t& param, CPcl& pcl) {
  (void)param;
  pcl.JobEnd();
  // The flush pushes buffered standard output to the reader, so a failing reader shows up here.
  if (!SendCommand(pcl) || !flush_data_out()) {
    ZLOG(ERROR, kFile, "send job end pjl & pcl failed.");
    return 1;
  }
  return 0;
}

int send_page(const PrintParam_t& param, CPcl& pcl, const CJbigBuf& jbig, int64_t width,
              int64_t height, int64_t side, int64_t count) {
  const uint8_t* data = jbig.GetBuff();
  uint64_t remaining = jbig.GetJbgSize();
  // side and count are 0, 0 for a simplex page and 1, 2 or 2, 2 for the two sides of a duplex
  // sheet.
  pcl.PageStart(param, side, count);
  if (!SendCommand(pcl)) {
    ZLOG(ERROR, kFile, "send page start pjl & pcl failed.");
    return 1;
  }
  // An empty buffer announces 0 and sends no data and no block.
  pcl.JbigBegin(width, height, data, remaining <= kPieceLimit ? remaining : kPieceLimit);
  if (!SendCommand(pcl)) {
    ZLOG(ERROR, kFile, "send jbg begin failed.");
    return 1;
  }
  while (remaining > 0) {
    const uint64_t piece = remaining < kPieceLimit ? remaining : kPieceLimit;
    // A failed data write shows at the next command write.
    print_data_out(data, piece);
    data += piece;
    remaining -= piece;
    if (remaining > 0) {
      // Each later piece is preceded by a block header carrying its own length.
      pcl.JbigBlock(remaining < kPieceLimit ? remaining : kPieceLimit);
      if (!SendCommand(pcl)) {
        ZLOG(ERROR, kFile, "send jbg block failed.");
        return 1;
      }
    }
  }
  pcl.JbigEnd();
  if (!SendCommand(pcl)) {
    ZLOG(ERROR, kFile, "send jbg send failed.");
    return 1;
  }
  pcl.PageEnd(param);
  if (!SendCommand(pcl)) {
    ZLOG(ERROR, kFile, "send page end pjl & pcl failed.");
    return 1;
  }
  return 0;
}

int print_job_flush(const PrintParam_t& param, CPcl& pcl, CImage& page, bool last,
                    int64_t& print_data_size) {
  // Width and height are taken before any scaling or 1200 dpi widening, and these values go to
  // JbigBegin.
  const int64_t width = static_cast<int64_t>(page.GetWidth());
  const int64_t height = static_cast<int64_t>(page.GetHeight());
  CImage* current = &page;
  CImage* spare = &spareImage;

  if (param.ScalingFactor != 100) {
    if (!spare->Set(current->GetWidth(), current->GetHeight())) {
      ZLOG(ERROR, kFile, "alloc memory for dst(backup) image failed.");
      return 1;
    }
    // The spare still holds an earlier page, so it is whitened before scaling.
    FillWhite(*spare);
    {
      ZSTAGE("scale");
      image_scale(*current, *spare, param.ScalingFactor);
    }
    std::swap(current, spare);
  }
  if (param.Density != 100) {
    ZSTAGE("density");
    image_density(*current, param.Density);
  }

  ZLOG(INFO, kFile, "print model :%s", param.ModelName.c_str());
  const PrinterType type = get_printer_type_enum(param.ModelName.c_str());
  ZLOG(INFO, kFile, "PrinterType: %s\n", get_type_name(type));
  {
    ZSTAGE("gamma");
    image_gamma(*current, param.PrintQuality == 1200, param.FinePrint != 0, type);
  }

  if (param.Duplex == 0) {
    EnhanceLines(param, current, spare);
    // At 1200 dpi without fine print, the spare is set twice as wide and image_photo fills it.
    if (param.PrintQuality == 1200 && param.FinePrint == 0) {
      if (!spare->Set(current->GetWidth() * 2, current->GetHeight())) {
        ZLOG(ERROR, kFile, "set 1200 dpi image failed");
        return 1;
      }
      {
        ZSTAGE("1200 dpi");
        image_photo(*current, *spare);
      }
      std::swap(current, spare);
      ZLOG(DEBUG, kFile, "1200 dpi print mode");
    }
    {
      ZSTAGE("dither");
      image_dither(*current);
    }
    // The simplex buffer is reused, so each page overwrites the previous page's data.
    CJbigBuf& jbig = simplexJbig;
    {
      ZSTAGE("encode");
      bmp_jbg(*current, jbig);
    }
    print_data_size += static_cast<int64_t>(jbig.GetJbgSize());
    ZLOG(INFO, kFile, "print_data_size:%d ,DMDUP_SIMPLEX jbg size: %d\n",
         static_cast<int>(print_data_size), static_cast<int>(jbig.GetJbgSize()));
    ZSTAGE("send");
    if (send_page(param, pcl, jbig, width, height, 0, 0) != 0) {
      ZLOG(ERROR, kFile, "send page failed.");
      return 1;
    }
    return 0;
  }

  // Counts the sides of the current sheet: 1 means the first side is held, 2 completes the sheet.
  duplex_index += 1;
  if (param.Duplex == 2 && duplex_index % 2 == 0) {
    // Long-edge sheets: the second side prints turned by 180 degrees.
    ZLOG(DEBUG, kFile, "duplex vertical");
    if (!spare->Set(current->GetWidth(), current->GetHeight())) {
      ZLOG(ERROR, kFile, "alloc memory for duplex vertical backup image failed.");
      return 1;
    }
    {
      ZSTAGE("flip");
      image_flip_vertical(*current, *spare);
    }
    std::swap(current, spare);
  }
  EnhanceLines(param, current, spare);
  {
    ZSTAGE("dither");
    image_dither(*current);
  }
  // Keeps the slot inside duplex_buf: side 1 goes to slot 0 and side 2 to slot 1.
  if (duplex_index > 0 && duplex_index < 3) {
    CJbigBuf& slot = duplex_buf[duplex_index - 1];
    {
      ZSTAGE("encode");
      bmp_jbg(*current, slot);
    }
    print_data_size += static_cast<int64_t>(slot.GetJbgSize());
    ZLOG(ERROR, kFile, "print_data_size: %d ,duplex print jbg size %d\n",
         static_cast<int>(print_data_size), static_cast<int>(slot.GetJbgSize()));
  }
  if (last) {
    ZLOG(INFO, kFile, "duplex end, index: %d", duplex_index);
    // For example, in a 3-page job page 3 is side 1 of a new sheet, so a white page is encoded as
    // its side 2 and the sheet is sent.
    if (duplex_index == 1) {
      // An odd page count: the sheet gets a blank second side.
      duplex_index = 2;
      FillWhite(*current);
      bmp_jbg(*current, duplex_buf[1]);
      print_data_size += static_cast<int64_t>(duplex_buf[1].GetJbgSize());
      ZLOG(ERROR, kFile, "print_data_size: %d ,duplex print jbg size %d\n",
           static_cast<int>(print_data_size), static_cast<int>(duplex_buf[1].GetJbgSize()));
    }
  }
  // The first page of a sheet waits here for its partner.
  if (duplex_index < 2) return 0;

  ZLOG(DEBUG, kFile, "send 2 pages duplex print data.");
  ZSTAGE("send");
  // The count is reset before sending, so a failed send does not leave it at 2.
  duplex_index = 0;
  // The second side's data goes first, as side 1, then the first side's data as side 2.
  if (send_page(param, pcl, duplex_buf[1], width, height, 1, 2) != 0) {
    ZLOG(ERROR, kFile, "send (end) page 1 failed.");
    return 1;
  }
  if (send_page(param, pcl, duplex_buf[0], width, height, 2, 2) != 0) {
    ZLOG(ERROR, kFile, "send (end) page 0 failed.");
    return 1;
  }
  return 0;
}
