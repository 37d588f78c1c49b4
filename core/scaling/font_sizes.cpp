/*
 * Turns a window size into three font sizes through one shared scale, so they keep their
 * proportions until a smallest size applies.
 */
#include "core/scaling/font_sizes.h"

#include <algorithm>

namespace orvel {

FontSizes font_sizes_for(int width, int height) {
    const double w = std::max(width, 1);
    const double h = std::max(height, 1);
    const double scale = std::min(w / BASE_WIDTH, h / BASE_HEIGHT);
    auto scaled = [scale](int base, int smallest) {
        // At 1425 x 975 the scale is 1.5, so 13 becomes 19.5 and then 19.
        return std::max(smallest, static_cast<int>(base * scale));
    };
    return {scaled(BASE_SIZES.title, SMALLEST_SIZES.title),
            scaled(BASE_SIZES.label, SMALLEST_SIZES.label),
            scaled(BASE_SIZES.small, SMALLEST_SIZES.small)};
}

}  // namespace orvel
