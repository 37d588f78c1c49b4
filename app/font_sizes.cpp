/*
 * Turns a window size into three font sizes through one common scale.
 */
#include "app/font_sizes.h"

#include <algorithm>

namespace orvel {

FontSizes font_sizes_for(int width, int height) {
    const double w = std::max(width, 1);
    const double h = std::max(height, 1);
    const double scale = std::min(w / BASE_WIDTH, h / BASE_HEIGHT);
    // At 475 x 325 the scale is 0.5, so 9, 6 and 5 rise to 12, 10 and 8.
    return {std::max(12, static_cast<int>(18 * scale)), std::max(10, static_cast<int>(13 * scale)),
            std::max(8, static_cast<int>(10 * scale))};
}

}  // namespace orvel
