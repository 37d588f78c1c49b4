// The one conversion between the UTF-8 text of the widget-free code and Qt text.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace orvel {

inline QString qtext(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

inline std::string utf8(const QString& text) { return text.toStdString(); }

}  // namespace orvel
