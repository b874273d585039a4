// End to end: the real filter binary on real PDFs, its output decoded and checked.
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "filter_runner.h"
#include "stream_reader.h"

namespace fs = std::filesystem;
using e2e::Job;
using FilterRun = e2e::Run;
using e2e::RunFilter;

namespace {
const std::string kData = ZUBO_TEST_DATA_DIR;
// These are the paper dimensions in pixels that the decoded sides are compared against.
const int kPaperW = 4768, kPaperH = 6824;

// A page with `marks` narrow black bars in its top-left corner and one bar at the bottom
// right: narrow enough that no line enhancement changes them.
std::string MarkedPage(int marks) {
  std::string page = "%%MediaBox 0 0 595 842\n0 g\n";
  for (int i = 0; i < marks; ++i)
    page += std::to_string(60 + 20 * i) + " 720 10 60 re f\n";
  // A single bar near the bottom right makes a turned side look different from an unturned one.
  page += "500 80 12 30 re f\n";
  return page;
}

// A grey raster of a page as MuPDF's own tool draws it at 576 dpi without anti-aliasing.
struct Grey {
  int w = 0, h = 0;
  std::vector<uint8_t> px;
  // The pixels are stored row by row, w bytes per row.
  uint8_t at(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
};
Grey RenderReference(const std::string& pdf, int page, const std::string& dir) {
  const std::string out = dir + "/ref.pgm";
  // -A 0 turns anti-aliasing off and -c gray makes one grey byte per pixel. The output is a PGM
  // file.
  const std::string command = "mutool draw -q -A 0 -l 1.5 -r 576 -c gray -o '" + out + "' '" +
                              pdf + "' " + std::to_string(page) + " 2>/dev/null";
  EXPECT_EQ(system(command.c_str()), 0);
  const std::string data = e2e::ReadFile(out);
  Grey g;
  size_t pos = 0;
  // Each call skips whitespace, then returns the next run of non-space characters.
  auto token = [&]() {
    while (pos < data.size() && isspace(static_cast<unsigned char>(data[pos]))) ++pos;
    const size_t start = pos;
    while (pos < data.size() && !isspace(static_cast<unsigned char>(data[pos]))) ++pos;
    return data.substr(start, pos - start);
  };
  EXPECT_EQ(token(), "P5");
  g.w = std::stoi(token());
  g.h = std::stoi(token());
  // The maxval token is read and ignored.
  token();
  // Skips the single whitespace byte that comes before the binary pixels.
  ++pos;
  g.px.assign(data.begin() + static_cast<long>(pos), data.end());
  EXPECT_EQ(g.px.size(), static_cast<size_t>(g.w) * g.h);
  return g;
}

// Compares a decoded side with the reference placed on A4 and thresholded at 126.
::testing::AssertionResult MatchesReference(const zbgdi::Page& page, const Grey& ref, bool turned) {
  // A decoded side must be 4864 pixels wide, which is the stride-wide bitmap, and exactly the
  // paper height.
  if (page.width != 4864 || page.height != static_cast<uint64_t>(kPaperH))
    return ::testing::AssertionFailure() << "image " << page.width << "x" << page.height;
  // The reference is centred on the paper. For a 4760×6736 reference, ox = (4760 − 4768) >> 1 = −4
  // and oy = −44, the same offsets the high-resolution test uses.
  const int ox = (ref.w - kPaperW) >> 1, oy = (ref.h - kPaperH) >> 1;
  int wrong = 0;
  for (int y = 0; y < kPaperH; ++y)
    for (int x = 0; x < 4864; ++x) {
      // A turned side is mirrored on both axes, which is a half turn.
      int sx = turned ? kPaperW - 1 - x : x, sy = turned ? kPaperH - 1 - y : y;
      bool black = false;
      // Columns from 4768 to 4863 fall outside the paper, so they must be white.
      if (x < kPaperW) {
        const int rx = sx + ox, ry = sy + oy;
        // Paper pixels that the reference does not cover count as white.
        if (rx >= 0 && ry >= 0 && rx < ref.w && ry < ref.h) black = ref.at(rx, ry) <= 126;
      }
      // Every mismatch is counted, but only the first five are printed.
      if (page.Black(x, y) != black && wrong++ < 5)
        std::cerr << "pixel " << x << "," << y << " differs\n";
    }
  if (wrong) return ::testing::AssertionFailure() << wrong << " pixels differ";
  return ::testing::AssertionSuccess();
}

bool BlankPage(const zbgdi::Page& page) {
  // A set bit is black, so a blank side has only zero bytes.
  return std::all_of(page.bitmap.begin(), page.bitmap.end(), [](uint8_t b) { return b == 0; });
}

class FilterE2E : public ::testing::Test {
 protected:
  e2e::TempDir tmp;      // the filter's TMPDIR
  e2e::TempDir work;     // documents and outputs
  e2e::TempDir config;   // credential and watermark stores
  std::string pdf;

  void SetUp() override {
    pdf = work.path + "/marked.pdf";
    // Three pages carrying 1, 2 and 3 bars.
    e2e::MakePdf(pdf, {MarkedPage(1), MarkedPage(2), MarkedPage(3)});
  }

  Job MakeJob(const std::string& options, const std::string& file) {
    Job job;
    job.args = {"42", "alice", "Report", "1", options};
    if (!file.empty()) job.args.push_back(file);
    job.env = {{"PPD", kData + "/zubo-test.ppd"}, {"TMPDIR", tmp.path},
               {"ZUBO_CONFIG_DIR", config.path}};
    return job;
  }

  zbgdi::Stream Decode(const FilterRun& run) {
    zbgdi::Stream stream;
    std::string error;
    std::vector<uint8_t> bytes(run.out.begin(), run.out.end());
    EXPECT_TRUE(zbgdi::read_stream(bytes, stream, error)) << error;
    return stream;
  }
};
}  // namespace

TEST_F(FilterE2E, WrongArgumentCountWritesNothing) {
  for (int count : {5, 8}) {
    Job job = MakeJob("", "");
    // Cuts the list to 4 or 7 arguments, which is one fewer or one more than the 5 or 6 the filter
    // accepts.
    job.args.resize(static_cast<size_t>(count - 1), "x");
    const FilterRun run = RunFilter(job);
    EXPECT_EQ(run.exitCode, 1) << count;
    EXPECT_TRUE(run.out.empty());
  }
}

TEST_F(FilterE2E, BadDocumentsEndBeforeTheHeader) {
  // Empty standard input: the temporary PDF is made and removed again.
  FilterRun run = RunFilter(MakeJob("", ""));
  // Empty input may end with any of the three document codes.
  EXPECT_TRUE(run.exitCode == 4 || run.exitCode == 5 || run.exitCode == 6) << run.exitCode;
  EXPECT_TRUE(run.out.empty());
  EXPECT_TRUE(tmp.Entries().empty());
  EXPECT_NE(run.err.find("ERROR:"), std::string::npos);

  const std::string damaged = work.path + "/damaged.pdf";
  std::ofstream(damaged) << "this is not a PDF at all\n";
  run = RunFilter(MakeJob("", damaged));
  // Input that is not a PDF ends with 4, and a PDF with no pages ends with 6 further down.
  EXPECT_EQ(run.exitCode, 4);
  EXPECT_TRUE(run.out.empty());

  const std::string empty = work.path + "/empty.pdf";
  std::ofstream(empty) << "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
                          "2 0 obj<</Type/Pages/Kids[]/Count 0>>endobj\n"
                          "trailer<</Root 1 0 R>>\n%%EOF\n";
  run = RunFilter(MakeJob("", empty));
  EXPECT_EQ(run.exitCode, 6);
  EXPECT_TRUE(run.out.empty());
}

TEST_F(FilterE2E, PrintsEveryPageAsRenderedAndPlaced) {
  const FilterRun run = RunFilter(MakeJob("", pdf));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The filter must not delete a file that is named on its command line.
  EXPECT_TRUE(fs::exists(pdf));  // the caller's file stays
  EXPECT_TRUE(tmp.Entries().empty());
  const zbgdi::Stream stream = Decode(run);
  ASSERT_EQ(stream.pages.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(stream.pages[i].sourceWidth, kPaperW);
    EXPECT_EQ(stream.pages[i].mediaSize, "A4");
    EXPECT_TRUE(MatchesReference(stream.pages[i], RenderReference(pdf, i + 1, work.path), false))
        << "page " << i + 1;
  }
  // stderr must report a PAGE line for the third page.
  EXPECT_NE(run.err.find("PAGE: 3 1"), std::string::npos);
}

TEST_F(FilterE2E, DocumentOnStandardInput) {
  Job job = MakeJob("", "");
  job.stdinPath = pdf;
  const FilterRun run = RunFilter(job);
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_EQ(Decode(run).pages.size(), 3u);
  EXPECT_TRUE(tmp.Entries().empty());
}

TEST_F(FilterE2E, LongEdgeDuplexSendsSecondSideFirstTurned) {
  const FilterRun run = RunFilter(MakeJob("sides=two-sided-long-edge", pdf));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const zbgdi::Stream stream = Decode(run);
  ASSERT_EQ(stream.pages.size(), 4u);
  // Count 2 in the high four bits and side 1 or 2 in the low four, as packed by PageStart.
  const int modes[4] = {0x21, 0x22, 0x21, 0x22};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(stream.pages[i].pageAttributes.at(0x35)[0], modes[i]);
  // Long edge: each sheet sends source page 2 first, turned, then page 1. The odd page 3 follows a
  // blank first side.
  EXPECT_TRUE(MatchesReference(stream.pages[0], RenderReference(pdf, 2, work.path), true));
  EXPECT_TRUE(MatchesReference(stream.pages[1], RenderReference(pdf, 1, work.path), false));
  EXPECT_TRUE(BlankPage(stream.pages[2]));
  EXPECT_TRUE(MatchesReference(stream.pages[3], RenderReference(pdf, 3, work.path), false));
}

TEST_F(FilterE2E, ShortEdgeDuplexTurnsNothing) {
  const FilterRun run = RunFilter(MakeJob("sides=two-sided-short-edge", pdf));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const zbgdi::Stream stream = Decode(run);
  ASSERT_EQ(stream.pages.size(), 4u);
  // Short edge uses the same order with no turn.
  EXPECT_TRUE(MatchesReference(stream.pages[0], RenderReference(pdf, 2, work.path), false));
  EXPECT_TRUE(MatchesReference(stream.pages[1], RenderReference(pdf, 1, work.path), false));
  EXPECT_TRUE(BlankPage(stream.pages[2]));
}

TEST_F(FilterE2E, HighResolutionDoublesTheImageWidth) {
  const FilterRun run = RunFilter(MakeJob("Resolution=1200dpi", pdf));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const zbgdi::Stream stream = Decode(run);
  ASSERT_EQ(stream.pages.size(), 3u);
  EXPECT_EQ(stream.pages[0].sourceWidth, kPaperW);
  EXPECT_EQ(stream.pages[0].width, 9728u);  // 2 x 4768 rounded up to 256
  EXPECT_NE(std::find(stream.pjlHeader.begin(), stream.pjlHeader.end(),
                      "@PJL SET PRINTQUALITY=HIGH"),
            stream.pjlHeader.end());
  // Each source column becomes an even column of the doubled page.
  const Grey ref = RenderReference(pdf, 1, work.path);
  const zbgdi::Page& page = stream.pages[0];
  for (int y = 200; y < 1200; y += 7)
    for (int x = 0; x < kPaperW; x += 3) {
      // −4 and −44 are the centring offsets of the reference, and each source column lands on
      // column 2x.
      const int rx = x - 4, ry = y - 44;
      const bool black = rx >= 0 && rx < ref.w && ref.at(rx, ry) <= 126;
      ASSERT_EQ(page.Black(2 * x, y), black) << x << "," << y;
    }
}

TEST_F(FilterE2E, CancelStopsBeforeTheNextPageWithoutTrailer) {
  const std::string longPdf = work.path + "/long.pdf";
  e2e::MakePdf(longPdf, std::vector<std::string>(40, MarkedPage(1)));
  Job job = MakeJob("", "");
  job.stdinPath = longPdf;
  int pagesAtSignal = 0;
  job.onErrLine = [&](int pid, const std::string& line) {
    // On the first PAGE line, its page number is stored and SIGTERM is sent.
    if (line.rfind("PAGE: ", 0) == 0 && pagesAtSignal == 0) {
      pagesAtSignal = std::stoi(line.substr(6));
      kill(pid, SIGTERM);
    }
  };
  const FilterRun run = RunFilter(job);
  EXPECT_EQ(run.exitCode, 8);
  // A cancelled job has its header but no end of job.
  EXPECT_EQ(run.out.find("@PJL EOJ"), std::string::npos);
  EXPECT_NE(run.out.find("@PJL ENTER LANGUAGE=ZBGDI"), std::string::npos);
  EXPECT_TRUE(tmp.Entries().empty());
  // At most the page under way when the signal came is finished.
  const std::string pageHeaderEnd("\xC0\x00\xF8\xEE\x40", 5);
  size_t pages = 0;
  for (size_t at = run.out.find(pageHeaderEnd); at != std::string::npos;
       at = run.out.find(pageHeaderEnd, at + 1))
    ++pages;
  EXPECT_GE(pages, 1u);
  // At most, the page under way when the signal came is allowed to finish.
  EXPECT_LE(pages, static_cast<size_t>(pagesAtSignal + 1));
}

TEST_F(FilterE2E, OutsideTextsAddNoPjlLines) {
  Job job = MakeJob("", pdf);
  // The user and title carry newlines followed by whole PJL commands.
  job.args[1] = "mallory\n@PJL SET COPIES=99";
  job.args[2] = "title\"\r\n@PJL ENTER LANGUAGE=PCL";
  const FilterRun run = RunFilter(job);
  ASSERT_EQ(run.exitCode, 0);
  const zbgdi::Stream stream = Decode(run);
  for (const std::string& line : stream.pjlHeader) {
    EXPECT_NE(line.rfind("@PJL SET COPIES=99", 0), 0u);
    EXPECT_NE(line, "@PJL ENTER LANGUAGE=PCL");
  }
  // The CR, LF and quote are dropped, so the injected text stays inside the quoted job name on one
  // line.
  EXPECT_NE(std::find(stream.pjlHeader.begin(), stream.pjlHeader.end(),
                      "@PJL SET JOBNAME=\"title@PJL ENTER LANGUAGE=PCL\""),
            stream.pjlHeader.end());
}

TEST_F(FilterE2E, ClosedOutputEndsTheJobWithAnError) {
  Job job = MakeJob("", pdf);
  // Writing to /dev/full fails, so output errors must end the job with code 1.
  job.stdoutPath = "/dev/full";
  const FilterRun run = RunFilter(job);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("ERROR:"), std::string::npos);
}

TEST_F(FilterE2E, StoredCredentialsAndSecurePrint) {
  const std::string tool = std::string("ZUBO_CONFIG_DIR='") + config.path + "' " + ZUBO_CREDENTIALS_PATH;
  // Stores login data for bob, read through standard input.
  ASSERT_EQ(system(("echo s3cret | " + tool + " userid --user bob --timeout 600 >/dev/null").c_str()), 0);
  ASSERT_EQ(system(("echo pa55 | " + tool + " secure-print on --user bob >/dev/null").c_str()), 0);
  struct stat st;
  ASSERT_EQ(stat((config.path + "/userid/userid.dat").c_str(), &st), 0);
  // The stored file must have mode 0640.
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  Job job = MakeJob("sides=two-sided-long-edge", "");
  job.stdinPath = pdf;
  const FilterRun run = RunFilter(job);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const zbgdi::Stream stream = Decode(run);
  std::vector<std::string> keys;
  for (const std::string& line : stream.pjlHeader)
    if (line.rfind("@PJL USERINFO", 0) == 0 || line.rfind("@PJL ENCRYPTPRINT", 0) == 0)
      keys.push_back(line.substr(0, line.find('=')));
  // These keys must appear in the same order that JobStart writes them.
  const std::vector<std::string> expected = {
      "@PJL USERINFO TIMEOUTFLAG", "@PJL USERINFO USERID",     "@PJL USERINFO USERPWD",
      "@PJL USERINFO TIMEOUT",     "@PJL USERINFO LOGINTIME",  "@PJL USERINFO PRINTTIME",
      "@PJL ENCRYPTPRINT",         "@PJL ENCRYPTPRINT JOBSIZE", "@PJL ENCRYPTPRINT USERID",
      "@PJL ENCRYPTPRINT PASSWD"};
  EXPECT_EQ(keys, expected);
  EXPECT_NE(std::find(stream.pjlHeader.begin(), stream.pjlHeader.end(), "@PJL ENCRYPTPRINT=ON"),
            stream.pjlHeader.end());
  // Neither plain secret may appear anywhere in the output.
  EXPECT_EQ(run.out.find("s3cret"), std::string::npos);
  EXPECT_EQ(run.out.find("pa55"), std::string::npos);
  ASSERT_TRUE(stream.hasJobSize);
  // The job size in the header must equal the JBIG bytes of all sides.
  EXPECT_EQ(stream.jobSize, stream.jbigTotal);  // blank duplex side included
  EXPECT_EQ(stream.pages.size(), 4u);
  // The whole output ends with a newline byte.
  EXPECT_EQ(run.out.back(), '\n');
  EXPECT_TRUE(tmp.Entries().empty());  // neither the temporary PDF nor the spool remains
}

TEST_F(FilterE2E, CancelledSecurePrintLeavesNothing) {
  const std::string tool = std::string("ZUBO_CONFIG_DIR='") + config.path + "' " + ZUBO_CREDENTIALS_PATH;
  ASSERT_EQ(system(("echo pa55 | " + tool + " secure-print on --user bob >/dev/null").c_str()), 0);
  const std::string longPdf = work.path + "/long.pdf";
  e2e::MakePdf(longPdf, std::vector<std::string>(30, MarkedPage(1)));
  Job job = MakeJob("", longPdf);
  bool sent = false;
  job.onErrLine = [&](int pid, const std::string& line) {
    if (line.rfind("PAGE: ", 0) == 0 && !sent) {
      sent = true;
      kill(pid, SIGTERM);
    }
  };
  const FilterRun run = RunFilter(job);
  EXPECT_EQ(run.exitCode, 8);
  // With secure printing on, a cancelled job sends no bytes at all.
  EXPECT_TRUE(run.out.empty());
  EXPECT_TRUE(tmp.Entries().empty());
}

TEST_F(FilterE2E, QueueWatermarkIsStampedOnEveryPage) {
  fs::create_directories(config.path + "/watermark");
  // The file name carries the queue name, so the second run on queue Other gets no watermark.
  std::ofstream(config.path + "/watermark/Office_wm.dat")
      << "text=CONFIDENTIAL\nfont=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf\nsize=300\n"
         "angle=45\nalpha=50\n";
  FilterRun run = RunFilter(MakeJob("", pdf));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const zbgdi::Stream marked = Decode(run);
  Job plainJob = MakeJob("", pdf);
  plainJob.queue = "Other";
  run = RunFilter(plainJob);
  ASSERT_EQ(run.exitCode, 0);
  const zbgdi::Stream plain = Decode(run);
  ASSERT_EQ(marked.pages.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    // The unmarked run must still match the reference exactly.
    EXPECT_TRUE(MatchesReference(plain.pages[i], RenderReference(pdf, i + 1, work.path), false));
    size_t inked = 0;
    for (size_t b = 0; b < marked.pages[i].bitmap.size(); ++b)
      inked += __builtin_popcount(marked.pages[i].bitmap[b] & ~plain.pages[i].bitmap[b]);
    EXPECT_GT(inked, 10000u) << "page " << i + 1;
  }
}
