// Process-wide state of the job driver.
#pragma once

#include <csignal>
#include <cstdint>

#include "cjbigbuf.h"

extern volatile sig_atomic_t job_canceled;
extern int random_number;
extern int pdf_doc_count;
extern int pdf_doc_index;
extern const char* const base_dir;
// Sides of the current duplex sheet encoded so far (0, 1 or 2), and the two sides.
extern int duplex_index;
extern CJbigBuf duplex_buf[2];
