// Editing several library items at once: the rules that classify a
// selection (whether Properties opens the multiple-item edit, which group of
// settings it offers), and the four setting models the edit collects its
// choices in. Nothing here changes an item, with the one exception of the
// bitmap test preview: each model writes its part of one automation script
// that loops over the library's selected items, and the dialog runs that
// script as one undoable step. Every setting is a pair of a changed flag and
// a value; only settings whose flag is set reach the script.
#pragma once

#include <memory>
#include <vector>

#include "mivrel/String.h"

class CLibraryItem;
class CMediaBits;
class CSketchDoc;
class TVectorOfLibraryItems;

namespace tarvel {

class CEditMultipleManager {
public:
    // Item kinds.
    enum : int {
        kNoKind = 0,
        kMovieClip = 1,
        kGraphic = 2,
        kButton = 3,
        kComponent = 4,
        kFolder = 5,
        kFont = 6,
        kVideo = 8,
        kSound = 9,
        kBitmap = 10,
        kCompiledClip = 11,
    };
    // Group types.
    enum : int { kFewItems = 0, kSymbols = 1, kBitmaps = 2, kSounds = 3, kFonts = 4, kMixed = 5 };

    // Whether Properties and Linkage may open the multiple-item edit for
    // these items: no folder, video, compiled clip or item without
    // properties, and graphics never with fonts, sounds or bitmaps.
    static bool EnablePropertiesCommand(const TVectorOfLibraryItems* items);
    static int DetermineItemType(CLibraryItem* item);
    // The group type; with two items or more, `hasGraphic` and
    // `hasMovieClipAndButton` are set from the symbols among them.
    static int DetermineGroupType(const TVectorOfLibraryItems* items, bool& hasGraphic, bool& hasMovieClipAndButton);
    // 0 when every item is a bitmap holding imported JPEG data, 1 when one
    // is not, -1 for no items.
    static int DetermineBitmapGroupType(const TVectorOfLibraryItems* items);
    // 0 when every item is a sound whose own data is MP3, 1 when one is
    // not, -1 for no items.
    static int DetermineSoundGroupType(const TVectorOfLibraryItems* items);
};

// Script text pieces: a line feed; "}" and a line feed; the guarded
// imported-MP3-quality statement.
void AppendNewline(CString& script);
void AppendEndBrace(CString& script);
void AppendMP3DocSetting(bool useImportedMP3Quality, CString& script);
// `text` as the contents of a script string literal: backslash, quotation
// marks and the characters that end a line or that are controls escaped.
CString EscapeScriptString(const CString& text);
// The head of the edit script: the selected items and the loop over them.
void AppendEditScriptHead(CString& script);

class CMultipleSymbolModel {
public:
    // The type to apply (0 movie clip, 1 button, 2 graphic); a button or a
    // graphic also switches 9-slice scaling off.
    void TypeSettingChanged(int type);
    // False when the graphic type was written.
    bool CommitChanges(CString& script) const;

    bool typeChanged = false;
    int symbolType = 0;
    bool scalingGridChanged = false;
    int scalingGrid = 0;
};

// A bitmap's own settings before a test preview changed them.
struct CBitmapSaveState {
    CMediaBits* bitmap = nullptr;
    bool allowSmoothing = true;
    int compressionType = 0;
    int quality = 50;
    bool useDeblocking = false;
};

class CMultipleBitmapModel {
public:
    explicit CMultipleBitmapModel(const TVectorOfLibraryItems* items) : items(items) {}

    // Applies the chosen settings to the bitmaps at once, each bitmap's
    // values saved first; the stage is redrawn once for all of them.
    void PreviewBitmapCompression(CSketchDoc* doc);
    // Ends a preview: after a commit the bitmaps only refresh (the script
    // set the values), otherwise each gets back the values it had before
    // the first test.
    void ResetBitmapCompression(CSketchDoc* doc);
    // Before the edit runs: every bitmap under a test gets its own values
    // back (the edit then starts from them, and its undo step keeps them);
    // answers the tested values, which ShowTestAgain puts back when the run
    // fails. The saved states stay for a later Cancel.
    std::vector<CBitmapSaveState> TakeTestBack();
    void ShowTestAgain(CSketchDoc* doc, const std::vector<CBitmapSaveState>& tested);
    bool CommitChanges(CString& script);

    bool smoothingChanged = false;
    int smoothing = 0;
    bool compressionChanged = false;
    int compressionKind = 0;
    bool useCustomQuality = false;
    int publishQuality = 80;
    int customQuality = 50;
    bool deblocking = false;
    const TVectorOfLibraryItems* items;
    std::vector<std::unique_ptr<CBitmapSaveState>> savedStates;
    bool previewed = false;
    bool committed = false;

private:
    void Refresh(CSketchDoc* doc);
};

class CMultipleSoundModel {
public:
    // The names of the choices, as the sound item's script properties take
    // them; each list ends with a null entry.
    static const char16_t* const* CompressionNames();
    static const char16_t* const* AdpcmBitsNames();
    static const char16_t* const* SampleRateNames();
    static const char16_t* const* Mp3RateNames();
    static const char16_t* const* Mp3QualityNames();
    // The entry of a list at `index`, or null outside it.
    static const char16_t* NameAt(const char16_t* const* names, int index);

    bool CommitChanges(CString& script) const;

    bool compressionChanged = false;
    int compressionKind = 0;
    CString defaultFormatText;
    bool useImportedMP3Quality = true;
    bool convertStereoToMono = true;
    int sampleRateIndex = 2;
    int adpcmBitsIndex = 2;
    int bitRateIndex = 1;
    int mp3QualityIndex = 0;
};

class CMultipleLinkageModel {
public:
    // Results of CheckDefinition.
    enum : int { kAcceptable = 0, kNotFound = 1, kNotIdentifier = 2, kNative = 4 };

    virtual ~CMultipleLinkageModel() = default;

    // true: no linkage change at all; false: export for script, export in
    // first frame and runtime sharing are switched off on every item.
    void EnableSettings(bool enable);
    // Export for script (`isExportForAS`) or export in first frame chosen.
    void ExportForASSettingChanged(bool isExportForAS, int value);
    void ExportForRSLSettingChanged(int value);
    void SharingViewChanged(int value);
    void LinkageViewChanged(int value);

    static bool IsNativeClassname(const CString& name);
    // 0 acceptable, 1 no definition on the class path, 2 no identifier, 4 a
    // native class while `allowNative` is set.
    int CheckDefinition(CSketchDoc* doc, CString& location, bool& inSWC, bool allowNative);
    bool CommitChanges(bool symbolResult, CString& script) const;

    int asVersion = 3;
    bool exportForASChanged = false;
    int exportForAS = 0;
    bool exportInFirstFrameChanged = false;
    int exportFrame = 1;
    int exportInFirstFrame = 0;
    bool classChanged = false;
    CString className;
    bool exportForRSChanged = false;
    int exportForRS = 0;
    bool urlChanged = false;
    CString url;
    CString defaultURL;
};

} // namespace tarvel
