// The page font sizes for a window size.
#pragma once

namespace orvel {

struct FontSizes {
    int title = 18;
    int label = 13;
    int small = 10;
    friend bool operator==(const FontSizes&, const FontSizes&) = default;
};

// The window size at which the fonts have their base sizes 18, 13 and 10 points.
inline constexpr int BASE_WIDTH = 950;
inline constexpr int BASE_HEIGHT = 650;

// Sizes scaled by the smaller of width / 950 and height / 650 (a size below 1
// counts as 1), the fractions dropped, never below 12, 10 and 8 points.
FontSizes font_sizes_for(int width, int height);

}  // namespace orvel
