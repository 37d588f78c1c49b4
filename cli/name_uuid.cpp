#include "cli/name_uuid.h"

#include <openssl/evp.h>

#include <array>
#include <memory>
#include <stdexcept>

namespace orvel::cli {
namespace {

// ORVEL's namespace for its name-based UUIDs, chosen once at random.
constexpr std::array<unsigned char, 16> ORVEL_NAMESPACE = {
    0x6c, 0x10, 0x27, 0x9d, 0x09, 0xe8, 0x48, 0xd8, 0x93, 0x40, 0x96, 0xea, 0x23, 0x18, 0xc5, 0x81};

}  // namespace

std::string name_uuid(std::string_view name) {
    // Fetched once and reused by each thread: fetching a digest costs more than
    // hashing a short name.
    static EVP_MD* const sha1 = EVP_MD_fetch(nullptr, "SHA1", nullptr);
    thread_local const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(
        EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (sha1 == nullptr || !context || EVP_DigestInit_ex(context.get(), sha1, nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), ORVEL_NAMESPACE.data(), ORVEL_NAMESPACE.size()) != 1 ||
        EVP_DigestUpdate(context.get(), name.data(), name.size()) != 1 ||
        EVP_DigestFinal_ex(context.get(), digest, &length) != 1 || length < 16) {
        throw std::runtime_error("a resource id could not be computed");
    }
    digest[6] = static_cast<unsigned char>((digest[6] & 0x0F) | 0x50);  // version 5
    digest[8] = static_cast<unsigned char>((digest[8] & 0x3F) | 0x80);  // RFC 4122 variant
    static constexpr char HEX[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += HEX[digest[i] >> 4];
        text += HEX[digest[i] & 0xF];
    }
    return text;
}

}  // namespace orvel::cli
