// The Code Editor page of the Preferences dialog: the script editor's
// braces, indenting, tab size, file cache cap, code hints, yen key, font,
// file encoding, reloading of changed files, class editor and six syntax
// colours, and the application-wide ActionScript 3.0 class paths and
// component SDK path (through their own dialog). Saving tells the code
// editors and the class path users.
#pragma once

#include <memory>

#include "TarvelDialogs/PrefsPageView.h"
#include "playerengine/Geometry.h"

namespace nubraui::controls {
class UI_Checkbox;
class UI_HotTextNumber;
class UI_Popup;
class UI_TextButton;
class UI_ColorSwatchButton;
} // namespace nubraui::controls

namespace tarvel {
class KestoFontNamePreviewPopup;
class KestoPreviewPopup;
} // namespace tarvel

namespace tarvel::model {

inline constexpr const char16_t* szSettings = u"Application";
inline constexpr const char16_t* szAutoCloseBraces = u"Editor Auto Close Braces";
inline constexpr const char16_t* szAutoIndent = u"Editor Auto Indent";
inline constexpr const char16_t* szTabSize = u"Editor Tab Size";
inline constexpr const char16_t* szFileCap = u"Project File Cap";
inline constexpr const char16_t* szCodeHints = u"Editor Code Hints";
inline constexpr const char16_t* szCodeHintsDelay = u"Code Hints Delay";
inline constexpr const char16_t* szYenForBackslash = u"Editor Use Yen for Backslash";
inline constexpr const char16_t* szEditorFontSizeIndex = u"Editor Font Size Index";
inline constexpr const char16_t* szImportEncoding = u"Import Encoding";
inline constexpr const char16_t* szReloadFilesIndex = u"Editor Reload Files";
inline constexpr const char16_t* szEditorFore = u"Editor Foreground";
inline constexpr const char16_t* szEditorBack = u"Editor Background";
inline constexpr const char16_t* szEditorKeyword = u"Editor Keyword";
inline constexpr const char16_t* szEditorIdentifier = u"Editor Identifier";
inline constexpr const char16_t* szEditorComment = u"Editor Comment";
inline constexpr const char16_t* szEditorString = u"Editor String";
inline constexpr const char16_t* dfEditorForeColor = u"0 0 0";
inline constexpr const char16_t* dfEditorBackColor = u"255 255 255";
inline constexpr const char16_t* dfEditorKeywordColor = u"128 0 128";
inline constexpr const char16_t* dfEditorIdentifierColor = u"0 0 255";
inline constexpr const char16_t* dfEditorCommentColor = u"128 128 128";
inline constexpr const char16_t* dfEditorStringColor = u"0 153 00";

class PrefsPageActionScriptInfo : public PrefsPageInfo {
public:
    PrefsPageActionScriptInfo();
};

class PrefsPageActionScriptModel : public PrefsPageModel {
public:
    // Class editors: this application's script editor, the external one,
    // or ask each time.
    enum ClassEditor : int { kClassEditorThis = 0, kClassEditorBuilder = 1, kClassEditorAsk = 2 };

    explicit PrefsPageActionScriptModel(PrefsPageInfo* info);
    void InitPrefsSettings() override;
    void SavePrefsSettings() override;
    // The defaults into the model; the import encoding and the paths stay.
    void RevertPrefsSettings() override;
    bool CanRevertPrefsSettings() override { return true; }
    bool ValidatePrefsSettings() override { return true; }

    void SetEditorSyntaxColors();
    void GetSyntaxColors() const;
    // A colour text: red, green and blue as whole numbers apart by blanks;
    // a number that does not read counts 0, and so does every one after it;
    // each channel keeps the low eight bits of its number.
    static void SetIndividualDefaultColor(SRGB& colour, const CString& text);
    static void SetIndividualColor(const char16_t* key, SRGB& colour, const char16_t* defaultText);
    // "r g b" into "Application"/key.
    static void GetIndividualColor(const SRGB& colour, const char16_t* key, const char16_t* defaultText);
    static CString ColorText(const SRGB& colour);

    bool m_autoCloseBraces = true;
    bool m_autoIndent = true;
    int m_tabSize = 4;
    int m_fileCap = 800;
    bool m_codeHints = true;
    int m_codeHintDelay = 0;  // steps of 250 milliseconds
    bool m_yenForBackslash = false;
    int m_fontIndex = 0;
    int m_fontSize = 0;
    int m_fontSizeIndex = 0;
    CString m_psFontName;
    unsigned m_fontId = 0;
    int m_importEncoding = 0;
    int m_reloadFiles = 2;
    int m_classEditor = kClassEditorAsk;
    bool m_syntaxSwatchesShown = true;
    SRGB m_foreground{}, m_background{}, m_keyword{}, m_identifier{}, m_comment{}, m_string{};
    CString m_sourcePaths, m_libraryPaths, m_externalLibraryPaths, m_sdkPath;
    bool m_colorsLoaded = false;

private:
    // The PostScript name of the font id (the model's name when the font
    // engine knows none for it).
    CString EditorFontName() const;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class PrefsPageActionScriptView : public PrefsPageView {
public:
    static constexpr const char16_t* fontSizes[] = {u"8",  u"9",  u"10", u"11", u"12", u"14", u"16", u"18",
                                                    u"20", u"22", u"24", u"26", u"28", u"36", u"48", u"72"};

    explicit PrefsPageActionScriptView(model::PrefsPageInfo* info) : PrefsPageView(info) {}
    void InitControls(std::shared_ptr<nubraardwynilsk::UI_IlskMultiSubViewContainer> container) override;
    void ConnectControls() override;
    void RefreshControls(bool) override;
    void ChangeInitialSize() override;

    void UpdateFontNameIndex();
    void UpdateStyleNameIndex();
    void AddFontSizesToBox();
    void OnFontChanged();
    void OnFontChangedInteractive(int changeKind);
    void OnStyleChanged(int changeKind);
    void OnAS3SettingButton();

private:
    model::PrefsPageActionScriptModel* Model() const
    {
        return static_cast<model::PrefsPageActionScriptModel*>(m_model);
    }
    void ShowValues();
    void RefillStyles();
    void SelectFontSize();
    void ApplyClassEditorRule();

    std::shared_ptr<nubraui::controls::UI_Checkbox> m_autoClose, m_autoIndent, m_codeHints, m_yen;
    std::shared_ptr<nubraui::controls::UI_HotTextNumber> m_tabSize, m_cacheSize;
    std::shared_ptr<tarvel::KestoFontNamePreviewPopup> m_font;
    std::shared_ptr<tarvel::KestoPreviewPopup> m_style;
    std::shared_ptr<nubraui::controls::UI_Popup> m_size, m_openImport, m_reload, m_classEditor;
    std::shared_ptr<nubraui::controls::UI_ColorSwatchButton> m_fore, m_back, m_keyword, m_comments, m_identifier,
        m_string;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_as3Settings;
};

} // namespace tarvel::dialogs
