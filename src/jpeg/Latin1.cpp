/*
 * Converts UTF-8 text to ISO 8859-1 bytes and counts its characters, one for each byte that is not
 * a continuation byte.
 */
#include "jpeg/Latin1.h"

#include "platform/NumberedError.h"

namespace quorvane::jpeg {

std::size_t CharacterCount(std::string_view utf8) {
    std::size_t count = 0;
    for (unsigned char byte : utf8)
        if ((byte & 0xC0) != 0x80) ++count;
    return count;
}

std::string ToLatin1(std::string_view utf8) {
    std::string latin1;
    latin1.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x80) {
            latin1 += static_cast<char>(byte);
            continue;
        }
        // Two-byte sequences C2 80 to C3 BF are U+0080 to U+00FF; anything
        // else has no single byte.
        const bool twoByteLatin1 = (byte == 0xC2 || byte == 0xC3) && i + 1 < utf8.size() &&
                                   (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80;
        if (!twoByteLatin1) throw OverflowError();
        // The lead byte's low two bits and the continuation's low six make the code point: C3 A9
        // gives (3<<6)|0x29 = 0xE9.
        latin1 += static_cast<char>(((byte & 0x03) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
    }
    return latin1;
}

}  // namespace quorvane::jpeg
