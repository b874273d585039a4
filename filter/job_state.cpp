/*
 * Defines the process-wide job state that job_state.h declares.
 */
#include "job_state.h"

volatile sig_atomic_t job_canceled = 0;
int random_number = 0;
int pdf_doc_count = 0;
int pdf_doc_index = 0;
const char* const base_dir = "/tmp/kestin_";
int duplex_index = 0;
CJbigBuf duplex_buf[2];
