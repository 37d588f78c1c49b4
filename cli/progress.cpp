/*
 * Draws a count on one terminal line and redraws it in place. update() limits how often draw()
 * runs; draw() records the width of the line, which clear() needs to blank it.
 */
#include "cli/progress.h"

#include "cli/output.h"

namespace orvel::cli {

std::string grouped(std::uint64_t number) {
    std::string digits = std::to_string(number);
    // Works from the right, so that an insertion does not shift the places still to come: 1234567
    // becomes 1234,567 and then 1,234,567.
    for (std::size_t i = digits.size(); i > 3; i -= 3) digits.insert(i - 3, ",");
    return digits;
}

std::string progress_text(const RunCounts& counts, std::uint64_t refused) {
    std::string text = "Scored " + grouped(counts.done) + " of " + grouped(counts.found) + " files";
    if (!counts.all_found) text += " found so far";
    text += " (" + grouped(refused) + " refused)";
    return text;
}

Progress::Progress(bool shown, Clock::time_point start) : shown_(shown), start_(start) {}

void Progress::draw(const RunCounts& counts) {
    const std::string text = progress_text(counts, refused_);
    std::string line = "\r" + text;
    // Blanks over the rest of a longer line drawn before.
    if (text.size() < width_) line += std::string(width_ - text.size(), ' ') + "\r" + text;
    width_ = text.size();
    ever_shown_ = true;
    say(line);
}

void Progress::update(const RunCounts& counts) {
    if (!shown_) return;
    const Clock::time_point now = Clock::now();
    if (now - start_ < std::chrono::seconds(1)) return;
    // After clear() the width is 0, so the next update redraws without this wait.
    if (width_ != 0 && now - drawn_at_ < std::chrono::milliseconds(100)) return;
    drawn_at_ = now;
    draw(counts);
}

void Progress::clear() {
    if (width_ == 0) return;
    say("\r" + std::string(width_, ' ') + "\r");
    width_ = 0;
}

void Progress::finish(const RunCounts& counts) {
    // Not `width_`, which is 0 when the line has just been cleared: the last count is still drawn
    // then.
    if (!ever_shown_) return;
    draw(counts);
    say("\n");
    width_ = 0;
}

}  // namespace orvel::cli
