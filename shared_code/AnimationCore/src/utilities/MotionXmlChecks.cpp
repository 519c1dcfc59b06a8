/*
 * Checks whether XML is a motion document and whether two such documents have matching structure.
 * Files and strings are loaded through a reader and accepted by the name of their root element.
 * The comparison then walks both trees in parallel, looking at counts, types and ids but not at
 * property values.
 */
#include "AnimationCore/src/utilities/MotionXmlChecks.h"

#include "AnimationCore/src/xml/XercesXmlReaderWrapper.h"

namespace AnimationCore::Utilities {

namespace {

bool RootIsMotion(XML::CAnimCoreXmlReader& reader)
{
    XML::CAnimCoreXmlNode* root = reader.GetRootNode();
    return root && root->GetName() == u"AnimationCore";
}

// Compares the attribute when both elements carry it.
bool SameWhenBothPresent(XML::CAnimCoreXmlNode& a, XML::CAnimCoreXmlNode& b, const char16_t* name)
{
    // An attribute missing from either element is no mismatch; only two differing values are.
    UTF16String x, y;
    if (!a.GetElementAttrValueHelper(name, x) || !b.GetElementAttrValueHelper(name, y))
        return true;
    return x == y;
}

} // namespace

bool FileIsValidMotionXML(const UTF16String& path)
{
    XML::CAnimCoreXmlReader reader;
    // The order matters: the reader is initialised, then loaded, and only then asked for its root.
    return reader.Initialize(false) && reader.LoadXmlFile(path.c_str()) && RootIsMotion(reader);
}

bool StringIsValidMotionXML(const UTF16String& text)
{
    XML::CAnimCoreXmlReader reader;
    return reader.Initialize(false) && reader.LoadXmlBuffer(text.data(), text.size()) && RootIsMotion(reader);
}

// Input that fails to load or has another root gives false, even when both strings are identical.
bool MotionXMLStringsHaveSameProperties(const UTF16String& a, const UTF16String& b)
{
    XML::CAnimCoreXmlReader readerA, readerB;
    if (!readerA.Initialize(false) || !readerB.Initialize(false) ||
        !readerA.LoadXmlBuffer(a.data(), a.size()) || !readerB.LoadXmlBuffer(b.data(), b.size()) ||
        !RootIsMotion(readerA) || !RootIsMotion(readerB))
        return false;
    XML::CAnimCoreXmlNode* rootA = readerA.GetRootNode();
    XML::CAnimCoreXmlNode* rootB = readerB.GetRootNode();
    const unsigned int maps = rootA->GetTotalChildren(u"TimeMap");
    if (maps != rootB->GetTotalChildren(u"TimeMap"))
        return false;
    // Time maps are paired by position, and only their type is compared.
    for (unsigned int i = 0; i < maps; ++i) {
        XML::CAnimCoreXmlNode* mapA = rootA->GetChildNode(u"TimeMap", i);
        XML::CAnimCoreXmlNode* mapB = rootB->GetChildNode(u"TimeMap", i);
        if (!mapA || !mapB || !SameWhenBothPresent(*mapA, *mapB, u"type"))
            return false;
    }
    // Only the first container under each root is compared, and both documents must have one.
    XML::CAnimCoreXmlNode* headA = rootA->GetChildNode(u"PropertyContainer", 0);
    XML::CAnimCoreXmlNode* headB = rootB->GetChildNode(u"PropertyContainer", 0);
    return headA && headB && PropertyContainersHaveSameChildren(headA, headB);
}

// Recurses through nested containers, pairing children by index, so the order of siblings counts:
// ids 1, 2 against 2, 1 do not match. Two empty containers match, while a null argument gives
// false.
bool PropertyContainersHaveSameChildren(XML::CAnimCoreXmlNode* a, XML::CAnimCoreXmlNode* b)
{
    if (!a || !b)
        return false;
    // Equal counts let one index run over both lists without leaving a child of b unvisited.
    const unsigned int count = a->GetTotalChildren();
    if (count != b->GetTotalChildren())
        return false;
    for (unsigned int i = 0; i < count; ++i) {
        XML::CAnimCoreXmlNode* childA = a->GetChildNode(i);
        XML::CAnimCoreXmlNode* childB = b->GetChildNode(i);
        if (!childA || !childB)
            return false;
        const UTF16String nameA = childA->GetName();
        const UTF16String nameB = childB->GetName();
        if (nameA == u"PropertyContainer" && nameB == u"PropertyContainer") {
            if (!SameWhenBothPresent(*childA, *childB, u"id") || !PropertyContainersHaveSameChildren(childA, childB))
                return false;
        } else if (nameA == u"Property" && nameB == u"Property") {
            if (!SameWhenBothPresent(*childA, *childB, u"id"))
                return false;
        }
    }
    return true;
}

} // namespace AnimationCore::Utilities
