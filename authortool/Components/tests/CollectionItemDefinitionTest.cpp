/*
 * Checks how ParseCollectionItem turns the inspectable members of a class description into the
 * item attributes of a collection value. Each test starts from a fresh value of the collection
 * type, parses a description into it and reads the attributes back as flat texts. The last
 * argument names the identifier member, which has to come out first.
 */
#include "Components/CollectionItemDefinition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Components/ValueInfo.h"

namespace {

// One "name:type=default" text per attribute in index order, such as "at:Number=0", so a single
// vector comparison also catches a wrong order.
std::vector<std::string> Attributes(const ValueInfo& value)
{
    std::vector<std::string> out;
    for (int k = 0; k < value.GetCollectionItemAttributeCount(); ++k) {
        out.push_back(value.GetCollectionItemAttributeName(k).ToUtf8() + ":" +
                      ValueInfo::GetTypeName(value.GetCollectionItemAttributeType(k)).ToUtf8() + "=" +
                      value.GetCollectionItemAttributeDefaultValue(k).ToUtf8());
    }
    return out;
}

ValueInfo Collection()
{
    ValueInfo value;
    value.SetType(ValueInfo::kValueTypeCollection);
    return value;
}

// Of the seven members only at, label and visible may become attributes. The others drop out:
// hidden by its environment, list and thing by their types, plain for lack of an Inspectable. For
// visible the type given in the Inspectable, Boolean, wins over the return type String.
const char* const kMark = R"(<class id="ui.Mark">
  <property id="at" type="Number" defaultValue="0"><Inspectable/></property>
  <property id="label" type="String"><Inspectable defaultValue="Mark" enumeration="a,b"/></property>
  <property id="hidden" type="Boolean"><Inspectable environment="none"/></property>
  <property id="list" type="Array"><Inspectable/></property>
  <property id="thing" type="ui.Thing"><Inspectable/></property>
  <property id="plain" type="String"/>
  <method id="visible" returnType="String"><Inspectable type="Boolean" defaultValue="true"/></method>
</class>)";

TEST(CollectionItemDefinition, InspectableMembersBecomeItemAttributesTheIdentifierFirst)
{
    struct Case {
        const char* identifier;
        std::vector<std::string> attributes;
    };
    // The identifier moves to the front and the rest keep the order of the description. An empty
    // identifier, or one that names a left-out member, moves nothing.
    const Case cases[] = {
        {"label", {"label:String=Mark", "at:Number=0", "visible:Boolean=true"}},
        {"", {"at:Number=0", "label:String=Mark", "visible:Boolean=true"}},
        {"hidden", {"at:Number=0", "label:String=Mark", "visible:Boolean=true"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier);
        ValueInfo value = Collection();
        EXPECT_TRUE(ParseCollectionItem(value, kMark, CString::FromUtf8(c.identifier)));
        EXPECT_EQ(Attributes(value), c.attributes);
    }
    ValueInfo value = Collection();
    ASSERT_TRUE(ParseCollectionItem(value, kMark, CString(u"label")));
    // Index 0 is label, the identifier; its enumeration "a,b" splits into two entries.
    EXPECT_EQ(value.GetCollectionItemAttributeEnumeration(0).m_count, 2);
}

TEST(CollectionItemDefinition, EmptyAndDamagedDescriptionsAddNothing)
{
    ValueInfo value = Collection();
    EXPECT_TRUE(ParseCollectionItem(value, "", CString()));
    EXPECT_EQ(value.GetCollectionItemAttributeCount(), 0);
    EXPECT_FALSE(ParseCollectionItem(value, "<class><property id=\"a\" type=\"Number\"><Inspectable/>", CString()));
    // The explicit length 3 matters: the text starts with a NUL, so without it the string would be
    // empty and count as a success.
    EXPECT_FALSE(ParseCollectionItem(value, std::string("\0\xff<", 3), CString()));
}

} // namespace
