// The single way out for the job stream: standard output, or the secure-print spool file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Writes the bytes to standard output in pieces of at most 2048 bytes, or to the spool file
// when secure print is on; true when all of them were written.
bool print_data_out(const void* data, uint64_t n);
// Pushes what standard output holds to the reader; false when that fails.
bool flush_data_out();
// Copies the spool file to standard output with its JOBSIZE filled in, then removes it.
void ModifyPRNFile(uint64_t jobSize);
// Removes a spool file left by a job that stopped before its trailer.
void remove_spool_file();

// Where standard output goes; tests point it at a file.
void set_output_stream(FILE* stream);
// The directory of the temporary files: $TMPDIR, else /tmp.
std::string temp_directory();
