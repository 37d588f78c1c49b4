// The one-pass reader that read_session_text tries first, for files such as the
// program writes. Internal to core/session/: callers read through session_file.h.
#pragma once

#include <string_view>

#include "core/session/session_record.h"

namespace orvel {

// Reads `text` into `record`, a record as it is made, in one pass and without
// the JSON parser. False when the text is anything unusual and the thorough
// reader has to decide, with its own reasons; `record` then holds anything.
// What it accepts, the thorough reader accepts too, with the same record.
bool read_session_quickly(std::string_view text, SessionRecord& record);

}  // namespace orvel
