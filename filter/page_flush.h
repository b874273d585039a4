// Turns a placed page into printer data: the raster chain, JBIG encoding, and sending,
// simplex at once or duplex two sides at a time.
#pragma once

#include <cstdint>

#include "cimage.h"
#include "cjbigbuf.h"
#include "cpcl.h"
#include "print_param.h"

int print_job_start(const PrintParam_t& param, CPcl& pcl);
int print_job_end(const PrintParam_t& param, CPcl& pcl);
// 0 when the page was processed and sent or held; 1 on failure.
int print_job_flush(const PrintParam_t& param, CPcl& pcl, CImage& page, bool last,
                    int64_t& print_data_size);
// Frames one encoded page and sends it in pieces of at most 32476 bytes; 0 when all went out.
int send_page(const PrintParam_t& param, CPcl& pcl, const CJbigBuf& jbig, int64_t width,
              int64_t height, int64_t side, int64_t count);
