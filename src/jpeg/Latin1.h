// The encoder's comments are UTF-8 text written one byte per character in
// ISO 8859-1.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvane::jpeg {

// Number of characters: the bytes that are not UTF-8 continuation bytes.
std::size_t CharacterCount(std::string_view utf8);

// The ISO 8859-1 bytes of `utf8`. Throws the overflow error for a character
// above U+00FF or malformed UTF-8.
std::string ToLatin1(std::string_view utf8);

}  // namespace quorvane::jpeg
