#pragma once
// Checks on motion XML documents without building a motion: whether a text or a
// file is motion XML at all, and whether two motions have the same eases and the
// same property tree (values, keyframes and flags are not compared).

#include "AnimationCore/src/utilities/GeneralUtilities.h"

namespace AnimationCore::XML {
class CAnimCoreXmlNode;
}

namespace AnimationCore::Utilities {

bool FileIsValidMotionXML(const UTF16String& path);
bool StringIsValidMotionXML(const UTF16String& text);
bool MotionXMLStringsHaveSameProperties(const UTF16String& a, const UTF16String& b);
bool PropertyContainersHaveSameChildren(XML::CAnimCoreXmlNode* a, XML::CAnimCoreXmlNode* b);

} // namespace AnimationCore::Utilities
