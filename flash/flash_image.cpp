/*
 * Holds the whole flash as erased bytes until loaded.
 */
#include "flash/flash_image.h"

#include <algorithm>

FlashImage::FlashImage() : bytes_(kSize, kErased)
{}

void FlashImage::Erase()
{
    std::fill(bytes_.begin(), bytes_.end(), kErased);
}
