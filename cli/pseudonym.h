// Research ids: a keyed hash of the patient's identity, so that rows of the same
// patient can be joined without names, and only the holder of the key can make
// the id of a given patient.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/session/session_record.h"

namespace orvel::cli {

// A key shorter than this is refused: HMAC-SHA-256 wants at least as many bytes
// as its output.
inline constexpr std::size_t MIN_KEY_BYTES = 32;
// A key file is a few dozen bytes; a large file is something else chosen by mistake.
inline constexpr std::uint64_t MAX_KEY_FILE_BYTES = 64 * 1024;

class ResearchKey {
public:
    // Reads the whole key file; on failure `error` says why, in a sentence that
    // names the file and never its content.
    static std::optional<ResearchKey> read(const std::string& path, std::string& error);

    // The research id of `patient`: the HMAC-SHA-256, under the key, of
    // identity_message(patient), as 64 lowercase hexadecimal digits.
    std::string research_id(const SessionRecord::Patient& patient) const;

    // The HMAC-SHA-256 of any bytes under the key, in hexadecimal: what the ids of
    // pseudonymised FHIR resources are made from, so that they cannot be linked to
    // the ids of the same file's identified output without the key.
    std::string keyed_hex(std::string_view bytes) const;

    ~ResearchKey();
    ResearchKey(ResearchKey&& other) noexcept;
    ResearchKey& operator=(ResearchKey&& other) noexcept;
    ResearchKey(const ResearchKey&) = delete;
    ResearchKey& operator=(const ResearchKey&) = delete;

private:
    explicit ResearchKey(std::string bytes) : bytes_(std::move(bytes)) {}
    std::string bytes_;
};

// The bytes that are hashed: the last name, the first name and the date of birth,
// as stored, each written as its length in bytes (decimal digits), a colon and its
// UTF-8 bytes: "6:Moreau3:Ana10:03/04/1950".
std::string identity_message(const SessionRecord::Patient& patient);

}  // namespace orvel::cli
