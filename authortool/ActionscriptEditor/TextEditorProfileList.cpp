/*
 * Loads the editor's style presets into a list shared by the whole program.
 * TextEditorProfile::Read turns one XML text into styles, and ReadProfiles runs it over the
 * shipped resource and then over each of the user's files. The list and the current name are
 * static members, so they are the same through any instance.
 */
#include "ActionscriptEditor/TextEditorProfileList.h"

#include <optional>

#include "ActionscriptEditor/StringUtilities.h"
#include "Utility/XmlReader.h"
#include "revozodod/FileSupport.h"
#include "AppResources/ResourceManager.h"

namespace kestoauth {

using revozodod::filesupport::Dir;
using revozodod::filesupport::File;

// ReadProfiles appends without clearing, so a second call would add the presets again.
std::vector<TextEditorProfile> TextEditorProfileList::m_profiles;
std::u16string TextEditorProfileList::m_currentProfileName;

bool TextEditorProfile::Read(const std::string& utf8)
{
    if (utf8.size() > string_utilities::kMaxFileSize)
        return false;
    CXmlReader reader;
    reader.Initialize(false, nullptr);
    // The reader takes a text ending in a zero byte; one inside it ends the text.
    const std::string text(utf8.c_str());
    // Failing here leaves the styles already held untouched.
    if (!reader.LoadXmlBuffer(text.c_str(), nullptr, nullptr))
        return false;
    const unsigned count = reader.GetTotalElements(u"style");
    for (unsigned i = 0; i < count; ++i) {
        const std::u16string os = reader.GetElementAttrValue(u"style", i, u"os");
        // The comparison is exact: "mac" and a missing attribute pass, "Mac" does not.
        if (!os.empty() && os != u"mac")
            continue;
        ProfileStyle style;
        style.name = reader.GetElementAttrValue(u"style", i, u"name");
        style.fore = reader.GetElementAttrValue(u"style", i, u"fore");
        style.back = reader.GetElementAttrValue(u"style", i, u"back");
        style.size = reader.GetElementAttrValue(u"style", i, u"size");
        style.font = reader.GetElementAttrValue(u"style", i, u"font");
        style.bold = reader.GetElementAttrValue(u"style", i, u"bold");
        style.italic = reader.GetElementAttrValue(u"style", i, u"italic");
        m_styles.push_back(std::move(style));
    }
    return true;
}

TextEditorProfileList& TextEditorProfileList::GetInstance()
{
    // The initializer runs once, on the first call. A current name set before that is lost, but
    // the presets are left alone.
    static TextEditorProfileList list = [] {
        m_currentProfileName.clear();
        return TextEditorProfileList();
    }();
    return list;
}

bool TextEditorProfileList::ReadProfiles()
{
    bool parsed = false;
    if (const kestopro::ResourceManager* resources = kestopro::GetAppResourceManager())
        if (std::optional<std::string> text = resources->GetText("editorpresetsdefault", "xml")) {
            TextEditorProfile profile;
            if (profile.Read(*text)) {
                // Goes in ahead of the user's presets and keeps its empty name; the current name
                // is picked by position in this list.
                m_profiles.push_back(std::move(profile));
                parsed = true;
            }
        }
    const Dir folder(Dir::PrefDir(), u"EditorPresets");
    if (folder.Exists()) {
        for (auto it = folder.BeginFiles(false); it != folder.EndFiles(); ++it) {
            const File& file = *it;
            // A file without a title is passed over, since an empty name marks the shipped preset.
            if (file.GetExtension(true) != u".xml" || file.GetTitle().empty())
                continue;
            std::string bytes;
            if (!ReadFile(file, bytes))
                continue;
            // A new object for each file, so styles of one preset can't run into the next.
            TextEditorProfile profile;
            if (!profile.Read(bytes))
                continue;
            profile.m_name = file.GetTitle();
            m_profiles.push_back(std::move(profile));
        }
    }
    if (m_profiles.size() >= 2)
        m_currentProfileName = m_profiles[1].m_name;
    else if (!m_profiles.empty())
        m_currentProfileName = m_profiles[0].m_name;
    // Unreadable or malformed user files are skipped and don't change this answer.
    return parsed;
}

} // namespace kestoauth
