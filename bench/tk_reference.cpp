/*
 * Runs the Python reference as a child process and talks to it through pipes, one line each way.
 * The constructor sends the items and options as JSON and waits for "ready"; ask then writes a
 * command and reads the numbers from the line that answers it. Without that "ready", ask returns
 * an empty vector and writes nothing. The destructor asks the child to quit and kills it if it
 * does not end in time.
 */
#include "bench/tk_reference.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sstream>

#include "core/questionnaire/constants.h"
#include "core/questionnaire/item_bank.h"
#include "gui/app/qt_text.h"

namespace orvel::bench {
namespace {

constexpr const char* PYTHON = "/usr/bin/python3";  // Debian's, which python3-tk serves
constexpr int WAIT_MS = 30000;

QByteArray setup_line() {
    QJsonArray items;
    for (const std::string& text : FORM_A_QUESTIONS) items.append(qtext(text));
    QJsonArray options;
    for (const auto& [letter, text] : OPTION_TEXTS_TABLE) {
        options.append(QJsonArray{qtext(letter), qtext(text)});
    }
    const QJsonObject setup{{"items", items}, {"options", options}};
    // Compact JSON holds no line breaks, so the whole setup is one line and the added newline ends
    // it.
    return QJsonDocument(setup).toJson(QJsonDocument::Compact) + "\n";
}

}  // namespace

TkReference::TkReference() {
    // The child's error output goes straight to this process's own, which leaves its standard
    // output to the answers alone.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(PYTHON, {ORVEL_SOURCE_DIR "/bench/reference/tk_pages.py"});
    if (!process_.waitForStarted(WAIT_MS)) return;
    process_.write(setup_line());
    ok_ = read_line() == "ready";
}

TkReference::~TkReference() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.write("quit\n");
    process_.closeWriteChannel();
    if (!process_.waitForFinished(WAIT_MS)) process_.kill();
}

std::string TkReference::read_line() {
    // Data may arrive with only part of a line, so the wait is repeated until a newline is there.
    // WAIT_MS limits each wait, not their sum; a failed wait gives an empty line.
    while (!process_.canReadLine()) {
        if (!process_.waitForReadyRead(WAIT_MS)) return {};
    }
    return process_.readLine().trimmed().toStdString();
}

std::vector<double> TkReference::ask(const char* command) {
    if (!ok_) return {};
    process_.write(QByteArray(command) + "\n");
    std::istringstream answer(read_line());
    std::vector<double> values;
    // Stops at the first word that is not a number: "12.5 13 x 4" gives 12.5 and 13, and an empty
    // line gives no values.
    for (double value = 0; answer >> value;) values.push_back(value);
    return values;
}

}  // namespace orvel::bench
