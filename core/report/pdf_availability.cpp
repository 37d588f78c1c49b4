/*
 * Holds one answer for the whole program, taken from the build flag on first need; an answer
 * already there, such as a test's, is kept.
 */
#include "core/report/pdf_availability.h"

#include <optional>

namespace orvel {
namespace {

std::optional<bool>& settled() {
    static std::optional<bool> value;
    return value;
}

}  // namespace

void settle_pdf_availability() {
    if (settled()) return;
#ifdef ORVEL_WITH_PDF
    settled() = true;
#else
    settled() = false;
#endif
}

bool pdf_writer_available() {
    settle_pdf_availability();
    return *settled();
}

void set_pdf_available_for_tests(bool available) { settled() = available; }

}  // namespace orvel
