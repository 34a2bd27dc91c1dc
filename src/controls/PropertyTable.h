// A control's stored properties as one table: each row names the key in the
// property bag, how the bag stores the value, and the member of the
// control's property struct that holds it. The table drives reading and
// writing (in its order, which is the order of the stored settings) and
// gives the plain setters their keys. Defaults come from the property
// struct's initialisers; a control changes only those its host decides.
#pragma once

#include <cassert>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <variant>

#include "controls/ColourValue.h"
#include "controls/PictureObject.h"
#include "platform/PropertyBag.h"
#include "platform/win32/Text.h"

namespace quorvane {

enum class Stored {
    Integer,
    Enumeration,  // an enum class over a 32-bit integer, stored as that integer: any value survives
    Colour,   // held as given (ColourValue), or resolved to RGB (std::int32_t, -1 for none)
    Boolean,
    Text,     // held as UTF-16, stored as UTF-8
    Picture,  // the picture's file bytes; nothing is stored without a picture
    Own,      // read and written by the control itself, in the table's order
};

// A member of an enumeration type, seen as its stored integer. Made by
// Enumeration<&Properties::member>(), which alone knows the member's type;
// any 32-bit value goes in and comes out unchanged, listed or not.
template <class Properties>
struct EnumerationMember {
    std::int32_t (*get)(const Properties&);
    void (*set)(Properties&, std::int32_t);
    const void* (*address)(const Properties&);  // which member it is, for KeyOf
};

template <class Properties>
struct PropertyRow {
    using Member = std::variant<std::monostate, std::int32_t Properties::*, std::int16_t Properties::*,
                                ColourValue Properties::*, bool Properties::*, std::wstring Properties::*,
                                std::shared_ptr<const PictureObject> Properties::*, EnumerationMember<Properties>>;
    const char* key;
    Stored stored;
    Member member;
};

// The row member of an enumerated property, {"Key", Stored::Enumeration,
// Enumeration<&Properties::member>()}: only an enum class over std::int32_t.
template <auto member>
struct EnumerationOf;
template <class Properties, class E, E Properties::*member>
    requires std::is_enum_v<E> && std::is_same_v<std::underlying_type_t<E>, std::int32_t>
struct EnumerationOf<member> {
    static constexpr EnumerationMember<Properties> kMember{
        [](const Properties& p) { return static_cast<std::int32_t>(p.*member); },
        [](Properties& p, std::int32_t value) { p.*member = static_cast<E>(value); },
        [](const Properties& p) -> const void* { return &(p.*member); },
    };
};
template <auto member>
constexpr auto Enumeration() {
    return EnumerationOf<member>::kMember;
}

// The RGB colour of a value as a signed number, -1 when it names no colour.
inline std::int32_t ResolvedColour(ColourValue value) {
    const auto colour = TranslateColour(value);
    return colour ? static_cast<std::int32_t>(*colour) : -1;
}

// The key of the row that holds `member`.
template <class Properties, class T>
const char* KeyOf(std::span<const PropertyRow<Properties>> table, T Properties::*member) {
    for (const PropertyRow<Properties>& row : table)
        if (const auto* held = std::get_if<T Properties::*>(&row.member); held && *held == member) return row.key;
    assert(!"a property missing from its table");
    return "";
}

// The key of the row that holds the enumerated `member`.
template <class Properties, class E>
    requires std::is_enum_v<E>
const char* KeyOf(std::span<const PropertyRow<Properties>> table, E Properties::*member) {
    static const Properties probe{};
    for (const PropertyRow<Properties>& row : table)
        if (const auto* held = std::get_if<EnumerationMember<Properties>>(&row.member);
            held && held->address(probe) == &(probe.*member))
            return row.key;
    assert(!"a property missing from its table");
    return "";
}

// Calls `own(row)` for each row of kind Own and `each(row, member)` for the
// others, in the table's order.
template <class Properties, class Own, class Each>
void VisitPropertyRows(std::span<const PropertyRow<Properties>> table, Own&& own, Each&& each) {
    for (const PropertyRow<Properties>& row : table)
        std::visit(
            [&](auto member) {
                if constexpr (std::is_same_v<decltype(member), std::monostate>) own(row);
                else each(row, member);
            },
            row.member);
}

// Reads every row into `p`; what the bag lacks takes its value in
// `defaults`. `own` reads the rows of kind Own.
template <class Properties, class Own>
void ReadPropertyTable(std::span<const PropertyRow<Properties>> table, const PropertyBag& bag,
                       const Properties& defaults, Properties& p, Own&& own) {
    VisitPropertyRows(table, own, [&](const PropertyRow<Properties>& row, auto member) {
        using Member = decltype(member);
        const char* key = row.key;
        if constexpr (std::is_same_v<Member, std::int32_t Properties::*>) {
            p.*member = row.stored == Stored::Colour
                            ? ResolvedColour(bag.ReadColour(key, static_cast<std::uint32_t>(defaults.*member)))
                            : bag.ReadInteger(key, defaults.*member);
        } else if constexpr (std::is_same_v<Member, std::int16_t Properties::*>) {
            p.*member = static_cast<std::int16_t>(bag.ReadInteger(key, defaults.*member));
        } else if constexpr (std::is_same_v<Member, ColourValue Properties::*>) {
            p.*member = bag.ReadColour(key, defaults.*member);
        } else if constexpr (std::is_same_v<Member, bool Properties::*>) {
            p.*member = bag.ReadBoolean(key, defaults.*member);
        } else if constexpr (std::is_same_v<Member, std::wstring Properties::*>) {
            p.*member = WideFromUtf8(bag.ReadText(key, Utf8FromWide(defaults.*member)));
        } else if constexpr (std::is_same_v<Member, EnumerationMember<Properties>>) {
            member.set(p, bag.ReadInteger(key, member.get(defaults)));
        } else {
            if (auto bytes = bag.ReadPicture(key)) p.*member = PictureObject::FromFile(*bytes);
        }
    });
}

// Writes every row whose value differs from `defaults` (a picture when
// there is one). `own` writes the rows of kind Own.
template <class Properties, class Own>
void WritePropertyTable(std::span<const PropertyRow<Properties>> table, PropertyBag& bag,
                        const Properties& defaults, const Properties& p, Own&& own) {
    VisitPropertyRows(table, own, [&](const PropertyRow<Properties>& row, auto member) {
        using Member = decltype(member);
        const char* key = row.key;
        if constexpr (std::is_same_v<Member, std::shared_ptr<const PictureObject> Properties::*>) {
            if (p.*member) bag.WritePicture(key, (p.*member)->FileBytes());
        } else if constexpr (std::is_same_v<Member, EnumerationMember<Properties>>) {
            if (member.get(p) != member.get(defaults)) bag.WriteInteger(key, member.get(p));
        } else {
            if (p.*member == defaults.*member) return;
            if constexpr (std::is_same_v<Member, std::int32_t Properties::*>) {
                if (row.stored == Stored::Colour) bag.WriteColour(key, static_cast<std::uint32_t>(p.*member));
                else bag.WriteInteger(key, p.*member);
            } else if constexpr (std::is_same_v<Member, std::int16_t Properties::*>) {
                bag.WriteInteger(key, p.*member);
            } else if constexpr (std::is_same_v<Member, ColourValue Properties::*>) {
                bag.WriteColour(key, p.*member);
            } else if constexpr (std::is_same_v<Member, bool Properties::*>) {
                bag.WriteBoolean(key, p.*member);
            } else {
                bag.WriteText(key, Utf8FromWide(p.*member));
            }
        }
    });
}

}  // namespace quorvane
