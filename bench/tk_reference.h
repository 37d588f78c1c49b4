// The Tk reference (bench/reference/tk_pages.py), run as a process of its own on
// the same display and asked for one measurement at a time.
#pragma once

#include <QProcess>

#include <string>
#include <vector>

namespace orvel::bench {

class TkReference {
public:
    // Starts the reference with the current form's item texts and the legend.
    TkReference();
    ~TkReference();
    TkReference(const TkReference&) = delete;
    TkReference& operator=(const TkReference&) = delete;

    bool ok() const { return ok_; }

    // Sends `command` ("items", "rescale") and returns the numbers of its answer;
    // empty when it gave none.
    std::vector<double> ask(const char* command);

private:
    std::string read_line();
    QProcess process_;
    bool ok_ = false;
};

}  // namespace orvel::bench
