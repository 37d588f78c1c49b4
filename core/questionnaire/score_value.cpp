#include "core/questionnaire/score_value.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>

namespace orvel {

ScoreValue ScoreValue::unsigned_integer(std::uint64_t value) {
    if (value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return integer(static_cast<std::int64_t>(value));
    }
    return ScoreValue{value};
}

double ScoreValue::as_double() const {
    if (const auto* i = std::get_if<std::int64_t>(&number)) return static_cast<double>(*i);
    if (const auto* u = std::get_if<std::uint64_t>(&number)) return static_cast<double>(*u);
    return std::get<double>(number);
}

std::string shortest_real_text(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";

    // The shortest round-trip digits, in scientific form: [-]d[.ddd]e[+-]xx
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string_view sci(buffer, static_cast<std::size_t>(result.ptr - buffer));

    std::string sign;
    if (sci.front() == '-') {
        sign = "-";
        sci.remove_prefix(1);
    }
    const std::size_t e = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, e)) {
        if (c != '.') digits.push_back(c);
    }
    const int exponent = std::atoi(std::string(sci.substr(e + 1)).c_str());

    if (exponent < -4 || exponent >= 16) {
        std::string text = sign + digits.substr(0, 1);
        if (digits.size() > 1) text += "." + digits.substr(1);
        const int magnitude = std::abs(exponent);
        text += exponent < 0 ? "e-" : "e+";
        if (magnitude < 10) text += "0";
        return text + std::to_string(magnitude);
    }

    const int point = exponent + 1;  // digits before the decimal point
    std::string integer_part;
    std::string fraction_part;
    if (point <= 0) {
        integer_part = "0";
        fraction_part = std::string(static_cast<std::size_t>(-point), '0') + digits;
    } else if (static_cast<std::size_t>(point) >= digits.size()) {
        integer_part = digits + std::string(static_cast<std::size_t>(point) - digits.size(), '0');
    } else {
        integer_part = digits.substr(0, static_cast<std::size_t>(point));
        fraction_part = digits.substr(static_cast<std::size_t>(point));
    }
    if (fraction_part.empty()) fraction_part = "0";
    return sign + integer_part + "." + fraction_part;
}

std::string score_text(const ScoreValue& score) {
    if (const auto* i = std::get_if<std::int64_t>(&score.number)) return std::to_string(*i);
    if (const auto* u = std::get_if<std::uint64_t>(&score.number)) return std::to_string(*u);
    return shortest_real_text(std::get<double>(score.number));
}

}  // namespace orvel
