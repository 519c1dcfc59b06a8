// The live-preview file of a video skin: looked up again for the skin name
// whenever a Video Skin value is read, never stored.
#include "Components/ValueInfo.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/FileOperations.h"
#include "Utility/URI.h"

namespace {

// A skin is named by a plain file name: nothing outside the skins folder
// can be reached through it.
bool IsPlainSkinName(const CString& name)
{
    if (name.IsEmpty() || name == CString(u".") || name == CString(u".."))
        return false;
    for (int i = 0; i < name.GetLength(); ++i) {
        const char16_t c = name[i];
        if (c == u'/' || c == u'\\' || c == 0)
            return false;
    }
    return true;
}

} // namespace

CString ValueInfo::FindVideoSkinLivePreviewPath(const CString& skinName, int)
{
    if (!IsPlainSkinName(skinName))
        return CString();
    for (const SketchUtilities::ConfigPathType kind : {SketchUtilities::kUserConfig, SketchUtilities::kAppConfig}) {
        const CString folder =
            SketchUtilities::GetConfigurationPath("$$$/private/IDS_SKIN_DIR=VUDUvavaror Skins", false, kind);
        if (folder.IsEmpty())
            continue;
        const CString path = folder + skinName;
        if (SketchUtilities::FileExists(path)) {
            CURI uri;
            uri.LocalPathToURI(path);
            return uri.ToString(false);
        }
    }
    return CString();
}

void ValueInfo::SetVideoSkinLivePreviewPath(const CString& path)
{
    if (m_values.m_count >= 2)
        m_values[1].value = path;
    else
        m_values.Push(SubValue(CString(), path, m_valueType));
}
