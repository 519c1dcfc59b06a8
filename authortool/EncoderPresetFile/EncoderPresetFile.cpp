/*
 * Steps down an XML tree one level at a time, checking the count at each level, and falls back to
 * the null identifier at the first check that fails, so a caller cannot tell the reasons apart.
 */
#include "EncoderPresetFile/EncoderPresetFile.h"

#include "Utility/XmlReader.h"

namespace tarvel {

CString DefaultPresetFromPresetFile(const std::string& bytes)
{
    const CString result(kNullPresetUUID);
    // A preset file is a few lines: anything larger, or holding a zero
    // byte, is not one.
    constexpr size_t kMaxFile = 1 << 20;
    // The reader takes the text without a length, so a zero byte would end it early and hide the
    // rest.
    if (bytes.empty() || bytes.size() > kMaxFile || bytes.find('\0') != std::string::npos)
        return result;
    CXmlReader reader;
    reader.Initialize();
    if (!reader.LoadXmlBuffer(bytes.c_str()))
        return result;
    CXmlNode* root = reader.GetRootNode();
    if (!root || CString(root->GetName()).CompareNoCase(u"encoders") != 0 || root->GetTotalChildren(u"player") != 1)
        return result;
    CXmlNode* player = root->GetChildNode(u"player", 0);
    if (!player || player->GetTotalChildren(u"encodingPresets") != 1)
        return result;
    CXmlNode* presets = player->GetChildNode(u"encodingPresets", 0);
    const unsigned count = presets ? presets->GetTotalChildren(u"preset") : 0;
    for (unsigned i = 0; i < count; ++i) {
        CXmlNode* preset = presets->GetChildNode(u"preset", i);
        // The first match ends the search: if presets 1 and 2 both say true, preset 1 answers.
        if (preset && CString(preset->GetElementAttrValue(u"default")).CompareNoCase(u"true") == 0)
            return CString(preset->GetElementAttrValue(u"uuid"));
    }
    return result;
}

} // namespace tarvel
