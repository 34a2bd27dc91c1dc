// A property bag: named, typed values with a binary serialization, used for
// the controls' saved settings and the skin file's picture block. Names are
// matched without regard to letter case.
//
// Serialization (little-endian): the magic "QVPB", a 32-bit entry count, then
// per entry a 16-bit name length, the name's bytes, a type byte (1 integer,
// 2 colour, 3 boolean, 4 text, 5 font, 6 picture), a 32-bit value length and
// the value's bytes. Integers and colours are 32-bit, booleans one byte, text
// UTF-8, fonts a 61-byte LOGFONTA-style record and pictures the bytes of an
// image file.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

class PropertyBagError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PropertyBag {
public:
    // Kept: the numbers stored files give each type.
    enum class Type : std::uint8_t { Integer = 1, Colour = 2, Boolean = 3, Text = 4, Font = 5, Picture = 6 };

    void WriteInteger(std::string_view name, std::int32_t value);
    void WriteColour(std::string_view name, std::uint32_t value);
    void WriteBoolean(std::string_view name, bool value);
    void WriteText(std::string_view name, std::string_view value);
    void WriteFont(std::string_view name, std::span<const std::uint8_t> record);
    void WritePicture(std::string_view name, std::span<const std::uint8_t> imageFile);

    // The value stored under `name` with the given type, else the default.
    std::int32_t ReadInteger(std::string_view name, std::int32_t defaultValue) const;
    std::uint32_t ReadColour(std::string_view name, std::uint32_t defaultValue) const;
    bool ReadBoolean(std::string_view name, bool defaultValue) const;
    std::string ReadText(std::string_view name, std::string_view defaultValue) const;
    std::optional<std::vector<std::uint8_t>> ReadFont(std::string_view name) const;
    std::optional<std::vector<std::uint8_t>> ReadPicture(std::string_view name) const;

    // The names in the order they were first written.
    std::vector<std::string> Names() const;

    std::vector<std::uint8_t> Contents() const;
    // Throws PropertyBagError for anything that is not a whole, well-formed bag.
    void SetContents(std::span<const std::uint8_t> bytes);

private:
    struct Entry {
        std::string name;
        Type type;
        std::vector<std::uint8_t> value;
    };
    void Write(std::string_view name, Type type, std::vector<std::uint8_t> value);
    const Entry* Find(std::string_view name, Type type) const;

    std::vector<Entry> entries_;
};

}  // namespace quorvane
