// Mixes the queue's watermark, centred, into the placed page.
#pragma once

#include <cstdint>

#include "cimage.h"
#include "watermark.h"

void blend_watermark(CImage& page, const Water::CWaterImage& mark, int32_t alpha);
