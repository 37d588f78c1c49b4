// The one-pass reader that read_session_text tries first, for files such as the
// program writes. Internal to core/session/: callers read through session_file.h.
#pragma once

#include <string_view>

#include "core/session/session_record.h"

namespace orvel {

// Reads `text` into `record` in one pass and without the JSON parser. `record`
// may be one read before: what it held is replaced, and its texts and lists keep
// their room, so that a reader of one file after another seldom allocates. False
// when the text is anything unusual and the thorough reader has to decide, with
// its own reasons; `record` then holds anything. What it accepts, the thorough
// reader accepts too, with the same record.
bool read_session_quickly(std::string_view text, SessionRecord& record);

}  // namespace orvel
