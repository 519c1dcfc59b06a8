// One choice of skin for the video playback component: a skin file of the
// skins folders, no skin, or a custom skin URL, with the background colour
// and alpha of a colourable skin; and the remembered skin preferences.
// The skin list it indexes: None, the user's skins, the application's
// skins (a name listed once), a separator and the custom URL entry.
#pragma once

#include <vector>

#include "mivrel/String.h"

namespace tarvel {

class SelectSkin {
public:
    SelectSkin() = default;
    virtual ~SelectSkin();

    void Init(const CString& path, int scriptVersion);
    // Empty for None (or no selection), the custom URL for the custom
    // entry, else the skin's file name.
    CString GetSkinPath() const;
    // The file URI of the selected skin file; empty for the custom entry or
    // a selection outside the list.
    CString GetSkinLivePreviewPath() const;

    // Lists None, the skins of the user's and then the application's skins
    // folder (each name once), the separator and the custom entry, and
    // selects the entry of the skin path: None for an empty path, the
    // custom entry (its URL field empty) for a name no folder has.
    void BuildSkinList();
    // Selects an entry: the separator changes nothing; false then.
    bool Select(int index);
    // Whether the selection takes a background colour and alpha.
    void UpdateColorEnabled();

    static CString GetDefaultSkinColor();
    static void SetDefaultSkinColor(const CString& color);
    static CString GetDefaultSkinAlpha();
    static void SetDefaultSkinAlpha(const CString& alpha);
    static void SetDefaultSkinPath(const CString& path, int scriptVersion);
    // The remembered skin of the family: below version 3
    // "ClearOverPlaySeekMute.swf" by default, from 3 on
    // "MinimaFlatCustomColorPlayBackSeekCounterVolMute.swf".
    static CString GetDefaultSkinPath(int scriptVersion);

    CString m_skinColor;
    CString m_skinAlpha;
    CString m_skinPath;
    CString m_customUrl;
    int m_scriptVersion = 0;
    int m_selectedIndex = 0;
    int m_separatorIndex = 0;
    int m_customIndex = 0;
    bool m_colorEnabled = false;
    std::vector<CString> m_skinUrls;
    // The text of each entry, as the list shows it.
    std::vector<CString> m_skinNames;
};

} // namespace tarvel
