// pdftozbgdi: the CUPS filter that turns a PDF job into the printer's PJL / PCL XL JBIG stream.
#include <unistd.h>

#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "cpcl.h"
#include "job_state.h"
#include "logger.h"
#include "output_sink.h"
#include "page_flush.h"
#include "pdf_document.h"
#include "print_param.h"
#include "stage_timer.h"
#include "temp_file.h"
#include "watermark.h"
#include "watermark_blend.h"

namespace {
// Log tag; page_flush.cpp and output_sink.cpp use the same tag, so their log lines also read as
// main.cpp.
const char kFile[] = "main.cpp";

// The SIGTERM handler: only records the request; the page loop looks at it before each page.
void cancel_job(int) { job_canceled = 1; }

// A line for CUPS on standard error ("ERROR:", "INFO:", "PAGE:").
void TellCups(const char* format, ...) __attribute__((format(printf, 1, 2)));
void TellCups(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vfprintf(stderr, format, args);
  va_end(args);
}

// Pixels per PDF point and the thinnest line width, both handed to PdfDocument::SetRendering.
struct RenderSettings {
  float scale;
  float minLineWidth;
};

// Fine printing renders at 600 dpi (25/3 of a point), otherwise at 576 dpi (8 per point).
RenderSettings RenderSettingsFor(const PrintParam_t& param) {
  if (param.FinePrint) return {25.0f / 3.0f, 1.1f};
  return {8.0f, 1.5f};
}

// Opens the document, writes the header, runs the page loop and writes the trailer; the
// result code of the job.
int RunJob(PrintParam_t& param, const char* inputPath, const Water::CWatermark* watermark,
           const Water::CWaterImage& waterImage, CImage& pageImage, CPcl& pcl,
           int64_t& print_data_size) {
  // Each failing setup step returns its own code, 2 to 7, after an ERROR line for CUPS; each step
  // runs only when the ones before it succeeded.
  PdfDocument pdf;
  ZLOG(DEBUG, kFile, "create mupdf object...");
  if (!pdf.CreateContext()) {
    ZLOG(ERROR, kFile, "cannot create mupdf context. err: %d, msg: %s", pdf.ErrorCode(),
         pdf.ErrorMessage());
    TellCups("ERROR: Unable to start the PDF renderer\n");
    return 2;
  }
  if (!pdf.RegisterHandlers()) {
    ZLOG(ERROR, kFile, "cannot register document handlers. err: %d, msg: %s", pdf.ErrorCode(),
         pdf.ErrorMessage());
    TellCups("ERROR: Unable to start the PDF renderer\n");
    return 3;
  }
  if (!pdf.Open(inputPath)) {
    ZLOG(ERROR, kFile, "cannot open document. err: %d, msg: %s", pdf.ErrorCode(),
         pdf.ErrorMessage());
    TellCups("ERROR: Unable to open the document: %s\n", pdf.ErrorMessage());
    return 4;
  }
  if (!pdf.CountPages(pdf_doc_count)) {
    ZLOG(ERROR, kFile, "cannot count number of pages. err: %d, msg: %s", pdf.ErrorCode(),
         pdf.ErrorMessage());
    TellCups("ERROR: Unable to count the pages of the document: %s\n", pdf.ErrorMessage());
    return 5;
  }
  ZLOG(INFO, kFile, "pdf document count: %d", pdf_doc_count);
  if (pdf_doc_count < 1) {
    ZLOG(ERROR, kFile, "no pages in pdf document");
    TellCups("ERROR: The document has no pages\n");
    return 6;
  }
  const RenderSettings render = RenderSettingsFor(param);
  pdf.SetRendering(render.scale, render.minLineWidth);
  if (!pcl.Init(4096)) {
    ZLOG(ERROR, kFile, "pjl & pcl init failed.");
    TellCups("ERROR: Out of memory\n");
    return 7;
  }
  // A nonzero start result is returned unchanged, and nothing more is written.
  int result = print_job_start(param, pcl);
  ZLOG(DEBUG, kFile, "job start result: %d", result);
  if (result != 0) {
    TellCups("ERROR: Unable to write the print data\n");
    return result;
  }

  for (int i = 0; i < pdf_doc_count; ++i) {
    pdf_doc_index = i;
    // Returning here skips the trailer; main still removes the temporary and spool files.
    if (job_canceled > 0) {
      ZLOG(DEBUG, kFile, "print job canceled! page = %d", pdf_doc_index);
      TellCups("INFO: Job canceled\n");
      return 8;
    }
    TellCups("INFO: Printing page %d of %d\n", i + 1, pdf_doc_count);
    const int placed = pdf.RenderPlaced(pdf_doc_index, param, pageImage);
    // RenderPlaced reports a render failure as 9, which is passed on as the job's code; any other
    // nonzero code is reported as lack of memory and returned as is.
    if (placed == 9) {
      ZLOG(ERROR, kFile, "cannot render page. err: %d, msg: %s", pdf.ErrorCode(),
           pdf.ErrorMessage());
      TellCups("ERROR: Unable to render page %d: %s\n", i + 1, pdf.ErrorMessage());
      return 9;
    }
    if (placed != 0) {
      TellCups("ERROR: Out of memory for page %d\n", i + 1);
      return placed;
    }
    if (watermark) {
      ZSTAGE("watermark");
      blend_watermark(pageImage, waterImage, watermark->get_alpha());
    }
    // On the last page, print_job_flush pads an odd duplex sheet with a blank side and sends it.
    const bool last = i + 1 == pdf_doc_count;
    const int flushed = print_job_flush(param, pcl, pageImage, last, print_data_size);
    ZLOG(DEBUG, kFile, "print_job_flush: %d", flushed);
    // After a failed page the loop stops, and the code returned is that of print_job_end.
    if (flushed != 0) {
      TellCups("ERROR: Unable to send page %d to the printer\n", i + 1);
      break;  // the trailer still goes out
    }
    // A copy count of 0 is reported to CUPS as 1.
    TellCups("PAGE: %d %d\n", i + 1, param.Copies == 0 ? 1 : param.Copies);
  }

  ZLOG(DEBUG, kFile, "end print_data:%d", static_cast<int>(print_data_size));
  result = print_job_end(param, pcl);
  ZLOG(DEBUG, kFile, "job end result: %d", result);
  if (result != 0) TellCups("ERROR: Unable to write the print data\n");
  // A secure-print job whose spool is incomplete is not sent at all.
  if (encryptprint && result == 0) ModifyPRNFile(static_cast<uint64_t>(print_data_size));
  return result;
}
}  // namespace

int main(int argc, char** argv) {
  // Standard error is unbuffered, so each CUPS status line reaches the scheduler at once; standard
  // output gets a 64 KiB static buffer for the job stream.
  setvbuf(stderr, nullptr, _IONBF, 0);
  static char outputBuffer[1 << 16];
  setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);
  // With SIGPIPE ignored, a reader that goes away makes writes fail instead of killing the
  // process, so the sink reports the failure.
  signal(SIGPIPE, SIG_IGN);
  // No SA_RESTART is set, so a SIGTERM can interrupt a blocking call with EINTR; WriteFd in
  // output_sink.cpp retries on it.
  struct sigaction action {};
  action.sa_handler = cancel_job;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  char tempPath[1024] = {};

  log_init();
  ZLOG(INFO, kFile, "zubo Fenz printer's filter enter.");
  ZLOG(DEBUG, kFile, "argc: %d", argc);
  // CUPS passes the job id, user, title, copies and options, and optionally the file name; any
  // other count is refused.
  if (argc < 6 || argc > 7) {
    ZLOG(ERROR, kFile, "[%s] job user title copies option [file].", argv[0]);
    TellCups("Usage: %s job user title copies options [file]\n", argc > 0 ? argv[0] : "pdftozbgdi");
    return 1;
  }

  const char* inputPath = nullptr;
  bool ownTempFile = false;
  // Without a file argument, the document arrives on standard input and is copied to a temporary
  // file, which this process owns and deletes.
  if (argc == 6) {
    const int fd = cups_temp_fd(tempPath, sizeof tempPath);
    if (fd < 0) {
      ZLOG(ERROR, kFile, "unable to generate temp pdf file path.");
      TellCups("ERROR: Unable to create a temporary file for the document\n");
      return 1;
    }
    spool_stdin(fd);
    close(fd);
    inputPath = tempPath;
    ownTempFile = true;
  } else {
    // random_number is set only on this path; on the standard-input path it stays 0, and the spool
    // name still differs per process id.
    srand(static_cast<unsigned>(time(nullptr)));
    random_number = rand();
    inputPath = argv[6];
  }
  ZLOG(DEBUG, kFile, "temp file name: %s, random: %d", inputPath, random_number);

  PrintParam_t param;
  if (CupsParms(param, argc, argv) != 0) {
    ZLOG(ERROR, kFile, "get cups print parameters are failed.");
    TellCups("ERROR: Unable to read the printer's PPD file\n");
    // The temporary file is removed here because this early exit never reaches the common clean-up
    // below.
    if (ownTempFile) unlink(tempPath);
    return 1;
  }

  Water::CWaterImage waterImage;
  Water::CWatermark watermark;
  // get reports whether a watermark applies to this user and queue; otherwise RunJob receives a
  // null pointer and skips blending.
  const bool watermarkOn = watermark.get(waterImage, param.JobUserName, param.JobPrinterName);
  ZLOG(DEBUG, kFile, "watermark flag: %d", watermarkOn ? 1 : 0);

  pdf_doc_count = 0;
  pdf_doc_index = 0;
  CImage pageImage;
  CPcl pcl;
  int64_t print_data_size = 0;
  const int result = RunJob(param, inputPath, watermarkOn ? &watermark : nullptr, waterImage,
                            pageImage, pcl, print_data_size);

  // Clean-up, common to every path.
  if (ownTempFile) unlink(tempPath);
  // Removes a spool left by a job that failed or was canceled; after ModifyPRNFile there is
  // nothing left to remove.
  remove_spool_file();
  ZLOG(INFO, kFile, "zubo kestin printer's filter exit, result: %d", result);
  return result;
}
