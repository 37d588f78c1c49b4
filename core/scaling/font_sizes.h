// The page font sizes for a window size.
#pragma once

namespace orvel {

struct FontSizes {
    int title = 18;
    int label = 13;
    int small = 10;
    friend bool operator==(const FontSizes&, const FontSizes&) = default;
};

// The window size at which the fonts have their base sizes, and the smallest sizes.
inline constexpr int BASE_WIDTH = 950;
inline constexpr int BASE_HEIGHT = 650;
inline constexpr FontSizes BASE_SIZES{18, 13, 10};
inline constexpr FontSizes SMALLEST_SIZES{12, 10, 8};

// Sizes scaled by the smaller of width / 950 and height / 650 (a size below 1
// counts as 1), the fractions dropped, never below 12, 10 and 8 points.
FontSizes font_sizes_for(int width, int height);

}  // namespace orvel
