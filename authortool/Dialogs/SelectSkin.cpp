/*
 * Builds the list of skins a user can choose from, keeps track of the chosen entry and reads and
 * writes the skin preferences. BuildSkinList has to run before Select or the preview path mean
 * anything, because it fills the two parallel vectors and sets the separator and custom positions
 * that the other methods compare the selected index with. Those positions move with the number of
 * skins found.
 */
#include "Dialogs/SelectSkin.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "Preferences/KSPreferences.h"
#include "Utility/CStringZ.h"
#include "Utility/ConfigurationFolders.h"

namespace tarvel {

using kestoprocore::KSPreferences;

namespace {

constexpr const char* kSkinFolderKey = "$$$/private/IDS_SKIN_DIR=VUDUvavaror Skins";

// The skin files directly in a folder, in the listing's order.
std::vector<std::filesystem::path> SkinFiles(const CString& folder)
{
    std::vector<std::filesystem::path> files;
    if (folder.IsEmpty())
        return files;
    std::error_code error;
    // Uses the error code forms, which do not throw: a folder that is missing or cannot be read
    // gives an empty list, and a failure part-way keeps the files already found.
    for (std::filesystem::directory_iterator it(std::filesystem::path(folder.Str()), error), end;
         !error && it != end; it.increment(error))
        if (it->is_regular_file(error))
            files.push_back(it->path());
    return files;
}

CString FileURI(const std::filesystem::path& path)
{
    return CString(u"file://") + CString(path.u16string());
}

} // namespace

SelectSkin::~SelectSkin() = default;

void SelectSkin::Init(const CString& path, int scriptVersion)
{
    m_skinPath = path;
    m_scriptVersion = scriptVersion;
}

CString SelectSkin::GetSkinPath() const
{
    // The index decides, not m_skinPath, which can still hold the name of a skin chosen earlier.
    if (m_selectedIndex == 0 || m_selectedIndex == -1)
        return CString();
    if (m_selectedIndex == m_customIndex)
        return m_customUrl;
    return m_skinPath;
}

CString SelectSkin::GetSkinLivePreviewPath() const
{
    if (m_selectedIndex == m_customIndex || m_selectedIndex < 0 ||
        m_selectedIndex >= static_cast<int>(m_skinUrls.size()))
        return CString();
    return m_skinUrls[static_cast<size_t>(m_selectedIndex)];
}

void SelectSkin::BuildSkinList()
{
    // Names and URLs are added in pairs, with an empty URL for entries that are no file, so one
    // index means the same entry in both vectors.
    m_skinNames.clear();
    m_skinUrls.clear();
    CStringZ none, custom;
    none.LoadString("$$$/SelectSkinView/IDS_SKIN_NONE=None");
    custom.LoadString("$$$/SelectSkinView/IDS_SKIN_CUSTOM=Custom Skin URL");
    m_skinNames.push_back(none);
    m_skinUrls.push_back(CString());
    // The user's folder comes first, so a user's skin hides an application skin of the same file
    // name.
    for (SketchUtilities::ConfigPathType kind : {SketchUtilities::kUserConfig, SketchUtilities::kAppConfig})
        for (const std::filesystem::path& file : SkinFiles(SketchUtilities::GetConfigurationPath(kSkinFolderKey, false, kind))) {
            const CString name(file.filename().u16string());
            if (std::find(m_skinNames.begin(), m_skinNames.end(), name) != m_skinNames.end())
                continue;
            m_skinNames.push_back(name);
            m_skinUrls.push_back(FileURI(file));
        }
    // With three skins, None is 0, the skins are 1 to 3, the separator is 4 and the custom entry
    // is 5.
    m_separatorIndex = static_cast<int>(m_skinNames.size());
    m_skinNames.push_back(CString(std::u16string(53, u'-')));
    m_skinUrls.push_back(CString());
    m_customIndex = m_separatorIndex + 1;
    m_skinNames.push_back(custom);
    m_skinUrls.push_back(CString());
    if (m_skinPath.IsEmpty()) {
        m_selectedIndex = 0;
    } else {
        // Searches the skin files alone, leaving out None, the separator and the custom entry. A
        // miss returns the end of that range, which is the separator's position, and is turned
        // into the custom entry.
        const auto found = std::find(m_skinNames.begin() + 1, m_skinNames.begin() + m_separatorIndex, m_skinPath);
        m_selectedIndex = found == m_skinNames.begin() + m_separatorIndex
                              ? m_customIndex
                              : static_cast<int>(found - m_skinNames.begin());
    }
    UpdateColorEnabled();
}

void SelectSkin::UpdateColorEnabled()
{
    // A skin file of the script 3 family takes a colour; None and a custom
    // URL do not.
    m_colorEnabled = m_scriptVersion >= 3 && m_selectedIndex > 0 && m_selectedIndex < m_separatorIndex;
}

bool SelectSkin::Select(int index)
{
    if (index < 0 || index >= static_cast<int>(m_skinNames.size()) || index == m_separatorIndex)
        return false;
    m_selectedIndex = index;
    // For None and the custom entry the last skin name stays in m_skinPath; GetSkinPath does not
    // return it for those two.
    if (index != m_customIndex && index != 0)
        m_skinPath = m_skinNames[static_cast<size_t>(index)];
    UpdateColorEnabled();
    return true;
}

CString SelectSkin::GetDefaultSkinColor()
{
    // The last argument is the colour given when none has been stored.
    return KSPreferences::GetProfileString(u"VideoSkinAS3", u"VideoSkinColor", u"#666666");
}

void SelectSkin::SetDefaultSkinColor(const CString& color)
{
    KSPreferences::WriteProfileString(u"VideoSkinAS3", u"VideoSkinColor", color.GetString());
}

CString SelectSkin::GetDefaultSkinAlpha()
{
    return KSPreferences::GetProfileString(u"VideoSkinAS3", u"VideoSkinAlpha", u"0.85");
}

void SelectSkin::SetDefaultSkinAlpha(const CString& alpha)
{
    KSPreferences::WriteProfileString(u"VideoSkinAS3", u"VideoSkinAlpha", alpha.GetString());
}

void SelectSkin::SetDefaultSkinPath(const CString& path, int scriptVersion)
{
    // The two script families keep separate preferences: version 2 writes under "VideoSkin" and
    // version 3 under "VideoSkinAS3", so a choice for one leaves the other alone.
    if (scriptVersion < 3)
        KSPreferences::WriteProfileString(u"VideoSkin", u"VideoSkinPath", path.GetString());
    else
        KSPreferences::WriteProfileString(u"VideoSkinAS3", u"VideoSkinPathAS3", path.GetString());
}

CString SelectSkin::GetDefaultSkinPath(int scriptVersion)
{
    if (scriptVersion < 3)
        return KSPreferences::GetProfileString(u"VideoSkin", u"VideoSkinPath", u"ClearOverPlaySeekMute.swf");
    return KSPreferences::GetProfileString(u"VideoSkinAS3", u"VideoSkinPathAS3",
                                           u"MinimaFlatCustomColorPlayBackSeekCounterVolMute.swf");
}

} // namespace tarvel
