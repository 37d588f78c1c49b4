// Opening the worst-shaped files that the size limit lets through, each a valid
// session just under MAX_SESSION_FILE_BYTES: the read and check alone
// (read_session_file) and the whole Open command. Budget: under 50 ms each.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>
#include <string>

#include "core/questionnaire/constants.h"
#include "core/session/session_file.h"
#include "core/session/session_record.h"
#include "gui/app/orvel_app.h"
#include "support/fake_dialogs.h"

namespace {

using namespace orvel;

// Room for the hostile part: the limit less the ordinary session around it.
constexpr std::size_t ROOM = MAX_SESSION_FILE_BYTES - 2048;

// The members of an ordinary session, without their braces.
std::string ordinary_members() {
    SessionRecord r;
    r.app_name = std::string(APP_NAME);
    r.publisher = std::string(APP_PUBLISHER);
    r.patient = {"Ana", "Moreau", "12/20/2026", "03/04/1950", "76", "female", "Dr. Osei"};
    r.config = {"A", "paged", "both"};
    const std::string text = session_text(r);
    return text.substr(1, text.size() - 2);
}

// `piece(i)` for i = 0, 1, ... joined by commas, as long as they fit in `room`.
std::string repeated(const std::function<std::string(std::size_t)>& piece, std::size_t room) {
    std::string out;
    for (std::size_t i = 0;; ++i) {
        const std::string next = piece(i);
        if (out.size() + next.size() + 1 > room) return out;
        if (i > 0) out += ',';
        out += next;
    }
}

// A short key of its own for every i: "k" and i in base 36.
std::string key(std::size_t i) {
    constexpr char DIGITS[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string digits;
    do {
        digits.insert(digits.begin(), DIGITS[i % 36]);
        i /= 36;
    } while (i > 0);
    return "\"k" + digits + "\"";
}

// A member of the ordinary session followed by the rest of it.
std::string session_with(const std::string& members) {
    return "{" + members + "," + ordinary_members() + "}";
}

// Lists nested `depth` deep: [[[...]]].
std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

std::string hostile(const std::string& shape) {
    if (shape == "distinct_keys") {
        return session_with(repeated([](std::size_t i) { return key(i) + ":0"; }, ROOM));
    }
    if (shape == "distinct_keys_in_patient") {
        return session_with("\"patient\":{" +
                            repeated([](std::size_t i) { return key(i) + ":0"; }, ROOM - 16) +
                            ",\"last_name\":\"Ng\"}");
    }
    if (shape == "repeated_known_key") {
        return session_with(
            "\"patient\":{" +
            repeated([](std::size_t) { return std::string("\"first_name\":\"Ana\""); }, ROOM) +
            "}");
    }
    if (shape == "long_string") {
        return session_with("\"notes\":\"" + std::string(ROOM - 12, 'x') + "\"");
    }
    if (shape == "long_escaped_name") {  // each \ud83d\ude00 one character
        std::string name;
        while (name.size() + 12 < ROOM - 40) name += "\\ud83d\\ude00";
        return session_with("\"patient\":{\"first_name\":\"" + name + "\"}");
    }
    if (shape == "deep_nesting") {  // 64 levels with the top level
        return session_with("\"z\":[" + repeated([](std::size_t) { return nested(62); }, ROOM) +
                            "]");
    }
    if (shape == "many_answers") {  // empty ones, the shortest
        return session_with("\"responses_aided\":[" +
                            repeated([](std::size_t) { return std::string("\"\""); }, ROOM) + "]");
    }
    if (shape == "many_small_numbers") {
        return session_with(
            "\"z\":[" + repeated([](std::size_t i) { return std::to_string(i % 10); }, ROOM) + "]");
    }
    if (shape == "many_real_numbers") {  // the slowest numbers to read
        return session_with(
            "\"z\":[" +
            repeated([](std::size_t i) { return std::to_string(i % 10) + ".5"; }, ROOM) + "]");
    }
    return {};
}

struct HostileFile {
    QTemporaryDir dir;
    std::string path;
    explicit HostileFile(const std::string& shape) {
        const std::string bytes = hostile(shape);
        const QString file = dir.filePath("hostile.ORV");
        QFile out(file);
        if (bytes.empty() || bytes.size() > MAX_SESSION_FILE_BYTES ||
            !out.open(QIODevice::WriteOnly) ||
            out.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
                static_cast<qint64>(bytes.size())) {
            return;
        }
        path = QFile::encodeName(file).toStdString();
    }
};

void BM_read_hostile_file(benchmark::State& state, const char* shape) {
    HostileFile file(shape);
    if (file.path.empty()) {
        state.SkipWithError("the file could not be made");
        return;
    }
    for (auto _ : state) {
        const SessionRead read = read_session_file(file.path);
        if (!read.record) {
            state.SkipWithError(read.reason.c_str());
            break;
        }
        benchmark::DoNotOptimize(read);
    }
}

// The Open command: dialog answer, read, check, apply to the holders and pages.
void BM_open_hostile_file(benchmark::State& state, const char* shape) {
    HostileFile file(shape);
    if (file.path.empty()) {
        state.SkipWithError("the file could not be made");
        return;
    }
    orvel::testing::FakeDialogs dialogs;
    dialogs.every_path = QFile::decodeName(file.path.c_str());
    QWidget root;
    OrvelApp app(&root, &dialogs);
    for (auto _ : state) {
        dialogs.clear();
        app.load_file_from_dialog();
        if (dialogs.failure_shown()) {
            state.SkipWithError("the file was not opened");
            break;
        }
    }
}

#define HOSTILE_SHAPE(shape)                                                               \
    BENCHMARK_CAPTURE(BM_read_hostile_file, shape, #shape)->Unit(benchmark::kMillisecond); \
    BENCHMARK_CAPTURE(BM_open_hostile_file, shape, #shape)->Unit(benchmark::kMillisecond)

HOSTILE_SHAPE(distinct_keys);
HOSTILE_SHAPE(distinct_keys_in_patient);
HOSTILE_SHAPE(repeated_known_key);
HOSTILE_SHAPE(long_string);
HOSTILE_SHAPE(long_escaped_name);
HOSTILE_SHAPE(deep_nesting);
HOSTILE_SHAPE(many_answers);
HOSTILE_SHAPE(many_small_numbers);
HOSTILE_SHAPE(many_real_numbers);

}  // namespace
