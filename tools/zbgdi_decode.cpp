// zbgdi-decode: checks a job stream, lists its PJL lines and PCL XL operators, and writes
// every page as a PNG or PBM image.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "image_writer.h"
#include "stream_reader.h"

namespace {
void Usage() {
  std::cerr << "usage: zbgdi-decode [-q] [--png PREFIX | --pbm PREFIX] [FILE]\n"
               "  Reads a job stream from FILE or standard input, checks it and lists it.\n"
               "  --png/--pbm write page N to PREFIX-N.png / PREFIX-N.pbm.\n";
}

// Prints the byte offset right-aligned in eight columns, then the operator's name, then each
// attribute as name=value in ascending id order, since the attributes are a std::map. An id that
// attribute_name does not know is shown in hex, e.g. id 0xC8 prints " attr0xC8=".
void PrintOperator(const zbgdi::Operator& op) {
  const char* name = zbgdi::operator_name(op.code);
  std::printf("%8llu  %s", static_cast<unsigned long long>(op.offset), name);
  for (const auto& [id, values] : op.attributes) {
    const char* attr = zbgdi::attribute_name(id);
    if (attr) std::printf(" %s=", attr);
    else std::printf(" attr0x%02X=", id);
    // For ids 0x25 and 0x81, a non-empty text is printed quoted in place of the numbers. With an
    // empty text these ids fall through to the number list like any other.
    if ((id == 0x25 || id == 0x81) && !op.text.empty()) {
      std::printf("\"%s\"", op.text.c_str());
      continue;
    }
    // Several values are joined by commas, e.g. {5100, 6600} prints "5100,6600".
    for (size_t i = 0; i < values.size(); ++i)
      std::printf("%s%lld", i ? "," : "", static_cast<long long>(values[i]));
  }
  // The embedded data size is listed only for codes 0xB1 and 0xB7.
  if (op.code == 0xB1 || op.code == 0xB7)
    std::printf(" data=%llu", static_cast<unsigned long long>(op.dataSize));
  std::printf("\n");
}
}  // namespace

int main(int argc, char** argv) {
  bool quiet = false;
  std::string prefix, format;
  const char* path = nullptr;
  // Options may appear in any order. A later --png or --pbm replaces an earlier one. A --png or
  // --pbm given last, with no prefix after it, is taken as the FILE path. A second path stops the
  // program with exit code 2.
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "-q")) quiet = true;
    else if ((!std::strcmp(argv[i], "--png") || !std::strcmp(argv[i], "--pbm")) && i + 1 < argc) {
      // Skips the two dashes, so "--png" gives the format "png", later used as the file extension.
      format = argv[i] + 2;
      prefix = argv[++i];
    } else if (!std::strcmp(argv[i], "-h") || !std::strcmp(argv[i], "--help")) {
      Usage();
      return 0;
    } else if (!path) path = argv[i];
    else {
      Usage();
      return 2;
    }
  }
  std::vector<uint8_t> bytes;
  if (path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      std::cerr << "zbgdi-decode: cannot open " << path << "\n";
      return 2;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  } else {
    std::cin >> std::noskipws;
    bytes.assign(std::istreambuf_iterator<char>(std::cin), {});
  }

  zbgdi::Stream stream;
  std::string error;
  // Exit codes: 1 for a stream that fails the check, 2 for usage or file errors, 0 otherwise.
  if (!zbgdi::read_stream(bytes, stream, error)) {
    std::cerr << "zbgdi-decode: malformed stream: " << error << "\n";
    return 1;
  }
  // -q only silences the listing; the stream is still checked and images are still written.
  if (!quiet) {
    for (const auto& line : stream.pjlHeader) std::printf("PJL  %s\n", line.c_str());
    std::printf("XL   %s\n", stream.streamHeader.c_str());
    for (const auto& op : stream.operators) PrintOperator(op);
    for (const auto& line : stream.pjlTrailer) std::printf("PJL  %s\n", line.c_str());
    for (size_t i = 0; i < stream.pages.size(); ++i) {
      const auto& p = stream.pages[i];
      std::printf("page %zu: %s, SourceWidth %lld, SourceHeight %lld, JBIG %zu bytes in %zu "
                  "pieces, image %llux%llu\n",
                  i + 1, p.mediaSize.c_str(), static_cast<long long>(p.sourceWidth),
                  static_cast<long long>(p.sourceHeight), p.bie.size(), p.pieces.size(),
                  static_cast<unsigned long long>(p.width), static_cast<unsigned long long>(p.height));
    }
    std::printf("pages: %zu, JBIG total: %llu\n", stream.pages.size(),
                static_cast<unsigned long long>(stream.jbigTotal));
  }
  // Images are written only when a prefix was given, with pages numbered from 1: prefix "out" and
  // --png give out-1.png, out-2.png. Any format other than "png" goes to write_pbm.
  for (size_t i = 0; i < stream.pages.size() && !prefix.empty(); ++i) {
    const auto& p = stream.pages[i];
    const std::string file = prefix + "-" + std::to_string(i + 1) + "." + format;
    const bool ok = format == "png" ? zbgdi::write_png(file, p.width, p.height, p.bitmap)
                                    : zbgdi::write_pbm(file, p.width, p.height, p.bitmap);
    // The first page that cannot be written ends the program, so later pages are not attempted.
    if (!ok) {
      std::cerr << "zbgdi-decode: cannot write " << file << "\n";
      return 2;
    }
  }
  return 0;
}
