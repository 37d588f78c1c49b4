// Name-based UUIDs (version 5, SHA-1): the same name always gives the same id, so
// that a session file's FHIR resources keep their ids from run to run.
#pragma once

#include <string>
#include <string_view>

namespace orvel::cli {

// The UUID of `name` in ORVEL's own namespace, in lowercase text form
// ("8-4-4-4-12" hexadecimal digits).
std::string name_uuid(std::string_view name);

}  // namespace orvel::cli
