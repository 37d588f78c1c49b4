// The page font sizes for a window size.
#pragma once

namespace orvel {

// Point sizes of the three named fonts.
struct FontSizes {
    int title = 0;
    int label = 0;
    int small = 0;
    friend bool operator==(const FontSizes&, const FontSizes&) = default;
};

// The window size at which the fonts have their base sizes, and the smallest sizes.
inline constexpr int BASE_WIDTH = 950;
inline constexpr int BASE_HEIGHT = 650;
inline constexpr FontSizes BASE_SIZES{18, 13, 10};
inline constexpr FontSizes SMALLEST_SIZES{12, 10, 8};

// The base sizes scaled by the smaller of width / BASE_WIDTH and height /
// BASE_HEIGHT (a size below 1 counts as 1), the fractions dropped, never below
// the smallest sizes.
FontSizes font_sizes_for(int width, int height);

}  // namespace orvel
