// The temporary PDF that holds a document arriving on standard input.
#pragma once

#include <cstddef>

// Creates "<TMPDIR>/kestin_<pid>_<random>.pdf" exclusively with mode 0600 and writes its path
// into the buffer; an open descriptor, or a negative value after the last failed attempt.
int cups_temp_fd(char* buffer, size_t capacity);
// Copies standard input into the descriptor in blocks of 8192 bytes.
void spool_stdin(int fd);
