/*
 * Turns a patient's identity into an id that can be made again only with the same key. read()
 * takes a key file within the size limits and moves its bytes into a ResearchKey; research_id()
 * joins the identity fields into one message, and keyed_hex() hashes it. A key cannot be copied,
 * only moved, and its bytes are overwritten when it is destroyed or replaced.
 */
#include "cli/pseudonym.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <stdexcept>

#include "core/files/file_io.h"

namespace orvel::cli {
namespace {

// The length keeps the borders between fields: "ab" and "c" give "2:ab1:c", while "a" and "bc"
// give "1:a2:bc", so the two do not share an id.
void add_part(std::string& message, std::string_view part) {
    message += std::to_string(part.size());
    message += ':';
    message += part;
}

}  // namespace

std::string identity_message(const SessionRecord::Patient& patient) {
    std::string message;
    add_part(message, patient.last_name);
    add_part(message, patient.first_name);
    add_part(message, patient.dob);
    return message;
}

std::optional<ResearchKey> ResearchKey::read(const std::string& path, std::string& error) {
    FileRead file = read_regular_file(path, MAX_KEY_FILE_BYTES);
    switch (file.outcome) {
        case FileRead::Outcome::failed:
            error = "cannot read the key file " + path + ": " + file.reason;
            return std::nullopt;
        case FileRead::Outcome::too_large:
            error = "the key file " + path + " holds more than " +
                    std::to_string(MAX_KEY_FILE_BYTES) + " bytes; is it the right file?";
            // A refused file may still hold a secret, so its bytes are wiped before the buffer is
            // freed.
            OPENSSL_cleanse(file.bytes.data(), file.bytes.size());
            return std::nullopt;
        case FileRead::Outcome::read:
            break;
    }
    if (file.bytes.size() < MIN_KEY_BYTES) {
        error = "the key file " + path + " holds " + std::to_string(file.bytes.size()) +
                " bytes; a key needs at least " + std::to_string(MIN_KEY_BYTES) +
                " (for example: head -c 32 /dev/urandom > " + path + ")";
        OPENSSL_cleanse(file.bytes.data(), file.bytes.size());
        return std::nullopt;
    }
    return ResearchKey(std::move(file.bytes));
}

ResearchKey::ResearchKey(ResearchKey&& other) noexcept : bytes_(std::move(other.bytes_)) {
    other.bytes_.clear();
}

ResearchKey& ResearchKey::operator=(ResearchKey&& other) noexcept {
    // Without this test, assigning a key to itself would wipe it.
    if (this != &other) {
        OPENSSL_cleanse(bytes_.data(), bytes_.size());
        bytes_ = std::move(other.bytes_);
        other.bytes_.clear();
    }
    return *this;
}

ResearchKey::~ResearchKey() { OPENSSL_cleanse(bytes_.data(), bytes_.size()); }

std::string ResearchKey::research_id(const SessionRecord::Patient& patient) const {
    return keyed_hex(identity_message(patient));
}

std::string ResearchKey::keyed_hex(std::string_view message) const {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // The cast to int keeps the size, because read() refuses files over 65536 bytes.
    if (HMAC(EVP_sha256(), bytes_.data(), static_cast<int>(bytes_.size()),
             reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest,
             &length) == nullptr) {
        throw std::runtime_error("the research id could not be computed");
    }
    static constexpr char HEX[] = "0123456789abcdef";
    std::string id;
    id.reserve(2 * length);
    for (unsigned int i = 0; i < length; ++i) {
        // The high half comes first: the byte 0x3A becomes "3a", and the 32 bytes of a SHA-256
        // make 64 digits.
        id += HEX[digest[i] >> 4];
        id += HEX[digest[i] & 0xF];
    }
    return id;
}

}  // namespace orvel::cli
