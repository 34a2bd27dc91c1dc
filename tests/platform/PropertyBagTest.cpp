/*
 * Tests PropertyBag: values written by type under names matched in any case, copied through
 * Contents and SetContents, read back only as the type they were written with, and SetContents
 * throwing PropertyBagError on damaged bytes.
 */
#include "platform/PropertyBag.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

TEST(PropertyBag, TypedValuesCaseInsensitiveNamesAndStrictReading) {
    PropertyBag bag;
    bag.WriteInteger("ButtonStyle", 7);
    bag.WriteColour("BackColor", 0x8000000F);
    bag.WriteBoolean("FocusRect", true);
    bag.WriteText("Caption", "Crear");
    bag.WriteInteger("buttonstyle", 3);  // same property, any case

    PropertyBag copy;
    copy.SetContents(bag.Contents());
    EXPECT_EQ(copy.ReadInteger("BUTTONSTYLE", 0), 3);
    EXPECT_EQ(copy.ReadColour("backcolor", 0), 0x8000000Fu);
    EXPECT_TRUE(copy.ReadBoolean("FocusRect", false));
    EXPECT_EQ(copy.ReadText("Caption", ""), "Crear");
    EXPECT_EQ(copy.ReadInteger("Caption", -1), -1);  // wrong type: the default
    EXPECT_EQ(copy.ReadInteger("Missing", 12), 12);

    auto bytes = bag.Contents();
    bytes.push_back(0);
    EXPECT_THROW(copy.SetContents(bytes), PropertyBagError);
    // Removes the byte added above and two more, so the bytes are now two short of the valid
    // contents.
    bytes.resize(bytes.size() - 3);
    EXPECT_THROW(copy.SetContents(bytes), PropertyBagError);
    EXPECT_EQ(copy.ReadInteger("ButtonStyle", 0), 3);  // a failed read leaves the bag as it was
}

}  // namespace
}  // namespace quorvane
