// The session file's text: written from a session record, read and checked back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/session/session_record.h"

namespace orvel {

// Line ends of the platform's text files.
#ifdef _WIN32
inline constexpr std::string_view SESSION_LINE_END = "\r\n";
#else
inline constexpr std::string_view SESSION_LINE_END = "\n";
#endif

// A session file takes a few kilobytes; anything larger than this is some other
// file chosen by mistake, refused before it is read.
inline constexpr std::uint64_t MAX_SESSION_FILE_BYTES = 1024 * 1024;

// A session nests its lists and objects two levels deep; a file that nests them
// deeper than this is refused while it is read, before the depth can cost anything.
inline constexpr int MAX_SESSION_NESTING = 64;

// The session file's text: every member on a line of its own, two blanks of
// indent per level, printable ASCII only (everything else escaped as \uXXXX with
// lowercase hex, surrogate pairs above U+FFFF), numbers in their shortest exact
// form, absent scores as null, and nothing after the final "}".
std::string session_text(const SessionRecord& record, std::string_view line_end = SESSION_LINE_END);

// The outcome of reading a session file's text: the record, or why the file was
// refused, in words a clinician can act on.
struct SessionRead {
    std::optional<SessionRecord> record;
    std::string reason;  // empty when the record was read
};

// Reads and checks a whole session file's bytes. Refused: a byte-order mark,
// text that is not UTF-8, text that is not JSON (a zero byte anywhere included),
// nesting deeper than MAX_SESSION_NESTING, and JSON that lacks the record's shape
// (the reason names the first member that does not fit). Members that are missing
// take their defaults later, when the record is applied.
//
// Members the program does not read back are not checked: those the record does
// not have, and "app_name", "publisher" and the age, which opening recomputes. The
// record holds the text of these three where they are text, and empty text where
// they are anything else. (The Save command writes the program's own names and
// the age the Patient page holds, never these.)
SessionRead read_session_text(std::string_view bytes);

// The same into `record`, which may be one read before: what it held is
// replaced, and its texts and lists keep their room, so that a reader of one file
// after another seldom allocates. Returns the reason for the refusal, or empty
// text when `record` holds the file's record; after a refusal it holds anything.
std::string read_session_text_into(std::string_view bytes, SessionRecord& record);

// The same reading and checks with every text through the JSON parser, without
// the quick path that read_session_text takes for files such as the program
// writes. Both give the same outcome for every text; tests and the fuzzer hold
// them to that.
SessionRead read_session_text_thoroughly(std::string_view bytes);

// Reads and checks the session file at `path`: what Open and orvel-score both do.
// A file that is not an ordinary file, or far too large, is refused before any of
// it is read; the reasons are the system's own words or a sentence of ours. When
// `bytes` is given, it receives the bytes the record was read from; what it holds
// after a file that could not be read is of no use.
SessionRead read_session_file(const std::string& path, std::string* bytes = nullptr);

// The same for `path` taken from the folder open at the descriptor `folder`, as
// openat() takes it (read_regular_file_at): orvel-score reads the files of a
// folder so.
SessionRead read_session_file_at(int folder, const std::string& path, std::string* bytes = nullptr);

// The same into `record`, as read_session_text_into reads into it. When `bytes` is
// given, the file is read into it, so that a caller reading many files keeps one
// buffer: it then holds the file's bytes when the file could be read, and nothing
// of use when it could not.
std::string read_session_file_into(int folder, const std::string& path, SessionRecord& record,
                                   std::string* bytes = nullptr);

// The reason for refusing a file of `size` bytes, or nothing when a file of that
// size may be read.
std::optional<std::string> session_size_refusal(std::uint64_t size);

}  // namespace orvel
