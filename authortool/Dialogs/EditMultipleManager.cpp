#include "Dialogs/EditMultipleManager.h"

#include <cstdio>
#include <unordered_set>

#include "ASCompiler/AuthASC.h"
#include "AppFramework/SketchDoc.h"
#include "Dialogs/LinkagePropertiesHelper.h"
#include "JavaScript/Interp/SoundItemNames.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaElem.h"
#include "ObjectStore/MediaSound.h"

namespace tarvel {

namespace {

CMediaElem* AsMedia(CLibraryItem* item)
{
    return item && item->IsLibraryMediaElem() ? dynamic_cast<CMediaElem*>(item) : nullptr;
}

CMediaBits* AsBits(CLibraryItem* item)
{
    CMediaElem* media = AsMedia(item);
    return media && media->IsMediaBits() ? static_cast<CMediaBits*>(media) : nullptr;
}

CMediaSound* AsSound(CLibraryItem* item)
{
    CMediaElem* media = AsMedia(item);
    return media && media->IsMediaSound() ? static_cast<CMediaSound*>(media) : nullptr;
}

bool HasImportedJPEG(CMediaBits& bits)
{
    bits.AddRef();
    const bool has = bits.jpegData && bits.jpegUsable && bits.jpegDataLength > 0;
    bits.Release();
    return has;
}

// -1 for no items; 0 while every item qualifies; 1 from the first that
// does not.
template <class Qualifies>
int SubGroupType(const TVectorOfLibraryItems* items, Qualifies qualifies)
{
    int result = -1;
    if (!items)
        return result;
    for (CLibraryItem* item : *items) {
        const bool ok = qualifies(item);
        if (result == -1)
            result = ok ? 0 : 1;
        else if (result == 0 && !ok)
            return 1;
        if (result == 1)
            return 1;
    }
    return result;
}

void AppendLine(CString& script, const char16_t* text)
{
    script += text;
    AppendNewline(script);
}

void AppendBool(CString& script, const char16_t* statement, bool value)
{
    script += statement;
    script += value ? u"true;" : u"false;";
}

void AppendBoolLine(CString& script, const char16_t* statement, bool value)
{
    AppendBool(script, statement, value);
    AppendNewline(script);
}

// `head` "{value}" `tail`, the value one of a list's entries (nothing for
// an index outside the list).
void AppendNamed(CString& script, const char16_t* head, const char16_t* const* names, int index)
{
    const char16_t* name = CMultipleSoundModel::NameAt(names, index);
    script += head;
    script += u"\"";
    if (name)
        script += name;
    script += u"\"; ";
    AppendNewline(script);
}

} // namespace

// ----- Classification -----------------------------------------------------

int CEditMultipleManager::DetermineItemType(CLibraryItem* item)
{
    if (!item)
        return kNoKind;
    if (item->CanBeParent())
        return kFolder;
    if (item->IsCompiledClip())
        return kCompiledClip;
    if (item->IsLibraryDocumentPage()) {
        auto* page = dynamic_cast<CDocumentPage*>(item);
        if (page && page->IsSymbol()) {
            const int type = page->GetSymbolType();
            if (type == CDocumentPage::kButton)
                return kButton;
            if (type == CDocumentPage::kMovieClip)
                return page->GetPropertySymbol().IsSmart() ? kComponent : kMovieClip;
            return kGraphic;
        }
        return kNoKind;
    }
    if (AsBits(item))
        return kBitmap;
    if (AsSound(item))
        return kSound;
    if (CMediaElem* media = AsMedia(item); media && media->IsMediaVideoStream())
        return kVideo;
    if (item->IsLibraryFont())
        return kFont;
    return kNoKind;
}

bool CEditMultipleManager::EnablePropertiesCommand(const TVectorOfLibraryItems* items)
{
    if (!items)
        return false;
    bool graphicSeen = false;
    bool mediaSeen = false;
    for (CLibraryItem* item : *items) {
        if (!item || !item->HasProperties() || item->CanBeParent())
            return false;
        const int kind = DetermineItemType(item);
        if (kind == 7 || kind == kVideo || kind == kCompiledClip)
            return false;
        const bool media = kind == kFont || kind == kSound || kind == kBitmap;
        if ((kind == kGraphic && mediaSeen) || (media && graphicSeen))
            return false;
        graphicSeen = graphicSeen || kind == kGraphic;
        mediaSeen = mediaSeen || media;
    }
    return true;
}

int CEditMultipleManager::DetermineGroupType(const TVectorOfLibraryItems* items, bool& hasGraphic,
                                             bool& hasMovieClipAndButton)
{
    if (!items || items->size() < 2)
        return kFewItems;
    constexpr int kNone = -1;
    int group = kNone;
    int clips = 0;
    int graphics = 0;
    int buttons = 0;
    auto join = [&group](int wanted) { group = (group == kNone || group == wanted) ? wanted : kMixed; };
    for (CLibraryItem* item : *items) {
        switch (DetermineItemType(item)) {
        case kMovieClip: ++clips; join(kSymbols); break;
        case kGraphic: ++graphics; join(kSymbols); break;
        case kButton: ++buttons; join(kSymbols); break;
        case kBitmap: join(kBitmaps); break;
        case kSound: join(kSounds); break;
        case kFont: join(kFonts); break;
        default: group = kMixed; break;
        }
    }
    hasGraphic = graphics > 0;
    hasMovieClipAndButton = clips > 0 && buttons > 0;
    return group;
}

int CEditMultipleManager::DetermineBitmapGroupType(const TVectorOfLibraryItems* items)
{
    return SubGroupType(items, [](CLibraryItem* item) {
        CMediaBits* bits = AsBits(item);
        return bits && HasImportedJPEG(*bits);
    });
}

int CEditMultipleManager::DetermineSoundGroupType(const TVectorOfLibraryItems* items)
{
    return SubGroupType(items, [](CLibraryItem* item) {
        CMediaSound* sound = AsSound(item);
        return sound && sound->sound.CompressFormat() == soundformat::kMP3;
    });
}

// ----- Script text ----------------------------------------------------------

void AppendNewline(CString& script)
{
    script += u"\n";
}

void AppendEndBrace(CString& script)
{
    script += u"}";
    AppendNewline(script);
}

void AppendMP3DocSetting(bool useImportedMP3Quality, CString& script)
{
    AppendLine(script, u"if (currCompression == \"MP3\")");
    AppendBoolLine(script, u"selItems[i].useImportedMP3Quality = ", useImportedMP3Quality);
}

void AppendEditScriptHead(CString& script)
{
    AppendLine(script, u"var selItems = ks.getDocumentDOM().library.getSelectedItems(); ");
    AppendLine(script, u"for (var i = 0; i < selItems.length; i++){ ");
}

CString EscapeScriptString(const CString& text)
{
    std::u16string out;
    for (const char16_t c : text.Str()) {
        switch (c) {
        case u'\\': out += u"\\\\"; break;
        case u'"': out += u"\\\""; break;
        case u'\'': out += u"\\'"; break;
        case u'\n': out += u"\\n"; break;
        case u'\r': out += u"\\r"; break;
        case u'\t': out += u"\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F || c == 0x2028 || c == 0x2029) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\u%04X", static_cast<unsigned>(c));
                out.append(hex, hex + 6);
            } else {
                out += c;
            }
        }
    }
    return CString(out);
}

// ----- Symbols --------------------------------------------------------------

void CMultipleSymbolModel::TypeSettingChanged(int type)
{
    symbolType = type;
    typeChanged = true;
    if (type != 0) {
        scalingGridChanged = true;
        scalingGrid = 0;
    }
}

bool CMultipleSymbolModel::CommitChanges(CString& script) const
{
    bool result = true;
    if (typeChanged) {
        switch (symbolType) {
        case 0: script += u"selItems[i].symbolType = \"movie clip\";"; break;
        case 1: script += u"selItems[i].symbolType = \"button\";"; break;
        case 2:
            script += u"selItems[i].symbolType = \"graphic\";";
            result = false;
            break;
        default: break;
        }
        AppendNewline(script);
    }
    if (scalingGridChanged)
        AppendBoolLine(script, u"selItems[i].scalingGrid = ", scalingGrid == 1);
    return result;
}

// ----- Bitmaps --------------------------------------------------------------

void CMultipleBitmapModel::Refresh(CSketchDoc* doc)
{
    (void)doc;
    if (!items)
        return;
    // The stage is redrawn once for all the bitmaps.
    CMediaBits::StageRedrawBatch batch;
    for (CLibraryItem* item : *items)
        if (CMediaBits* bits = AsBits(item))
            bits->Update(CMediaElem::kUpdateSmoothing | CMediaElem::kUpdateContent);
}

namespace {

// The bitmap of a saved state gets the state's values.
void PutBack(const CBitmapSaveState& state)
{
    state.bitmap->allowSmoothing = state.allowSmoothing;
    state.bitmap->compressionKind = state.compressionType;
    state.bitmap->quality = state.quality;
    state.bitmap->useDeblocking = state.useDeblocking;
}

// A bitmap's settings as they stand.
CBitmapSaveState SaveStateOf(CMediaBits* bits)
{
    return {bits, bits->allowSmoothing, bits->compressionKind, bits->quality, bits->useDeblocking};
}

// Every saved state put back, the last saved first.
void PutBackAll(const std::vector<std::unique_ptr<CBitmapSaveState>>& states)
{
    for (auto it = states.rbegin(); it != states.rend(); ++it)
        PutBack(**it);
}

} // namespace

void CMultipleBitmapModel::PreviewBitmapCompression(CSketchDoc* doc)
{
    if ((!smoothingChanged && !compressionChanged) || !items)
        return;
    for (CLibraryItem* item : *items) {
        CMediaBits* bits = AsBits(item);
        if (!bits)
            continue;
        savedStates.push_back(std::make_unique<CBitmapSaveState>(SaveStateOf(bits)));
        if (smoothingChanged)
            bits->allowSmoothing = smoothing == 1;
        if (compressionChanged) {
            if (compressionKind != 0) {
                bits->compressionKind = CMediaBits::kLossless;
            } else if (useCustomQuality) {
                bits->compressionKind = CMediaBits::kPhotoQuality;
                bits->quality = customQuality;
                bits->useDeblocking = deblocking;
            } else {
                bits->compressionKind = CMediaBits::kPhotoImported;
                bits->quality = -1;
                bits->useDeblocking = false;
            }
        }
    }
    Refresh(doc);
    previewed = true;
}

void CMultipleBitmapModel::ResetBitmapCompression(CSketchDoc* doc)
{
    if (committed) {
        Refresh(doc);
        savedStates.clear();
        return;
    }
    if (!previewed)
        return;
    PutBackAll(savedStates);
    savedStates.clear();
    previewed = false;
    Refresh(doc);
}

std::vector<CBitmapSaveState> CMultipleBitmapModel::TakeTestBack()
{
    std::vector<CBitmapSaveState> tested;
    if (!previewed)
        return tested;
    std::unordered_set<const CMediaBits*> seen;
    for (const std::unique_ptr<CBitmapSaveState>& state : savedStates) {
        CMediaBits* bits = state->bitmap;
        if (seen.insert(bits).second)
            tested.push_back(SaveStateOf(bits));
    }
    PutBackAll(savedStates);
    return tested;
}

void CMultipleBitmapModel::ShowTestAgain(CSketchDoc* doc, const std::vector<CBitmapSaveState>& tested)
{
    if (tested.empty())
        return;
    for (const CBitmapSaveState& state : tested)
        PutBack(state);
    Refresh(doc);
}

bool CMultipleBitmapModel::CommitChanges(CString& script)
{
    if (smoothingChanged) {
        AppendBoolLine(script, u"selItems[i].allowSmoothing = ", smoothing == 1);
        committed = true;
    }
    if (compressionChanged) {
        if (compressionKind != 0) {
            AppendLine(script, u"selItems[i].compressionType = \"lossless\";");
        } else {
            AppendLine(script, u"selItems[i].compressionType = \"photo\";");
            script += u"selItems[i].quality = ";
            const std::string number = std::to_string(useCustomQuality ? customQuality : -1);
            script += std::u16string(number.begin(), number.end());
            script += u";";
            AppendNewline(script);
            AppendBool(script, u"selItems[i].useDeblocking = ", deblocking);
        }
        committed = true;
    }
    return true;
}

// ----- Sounds ---------------------------------------------------------------

const char16_t* const* CMultipleSoundModel::CompressionNames()
{
    return JSObjLibItemSound::sound_compression;
}

const char16_t* const* CMultipleSoundModel::AdpcmBitsNames()
{
    return JSObjLibItemSound::sound_adpcmBits;
}

const char16_t* const* CMultipleSoundModel::SampleRateNames()
{
    return JSObjLibItemSound::sound_sampleRate;
}

const char16_t* const* CMultipleSoundModel::Mp3RateNames()
{
    return JSObjLibItemSound::sound_mp3Rate;
}

const char16_t* const* CMultipleSoundModel::Mp3QualityNames()
{
    return JSObjLibItemSound::sound_mp3Quality;
}

const char16_t* CMultipleSoundModel::NameAt(const char16_t* const* names, int index)
{
    if (!names || index < 0)
        return nullptr;
    for (int i = 0; names[i]; ++i)
        if (i == index)
            return names[i];
    return nullptr;
}

bool CMultipleSoundModel::CommitChanges(CString& script) const
{
    if (!compressionChanged)
        return true;
    AppendLine(script, u"var currCompression = selItems[i].compressionType;");
    AppendNamed(script, u"selItems[i].compressionType = ", CompressionNames(), compressionKind);
    auto stereo = [&] { AppendBoolLine(script, u"selItems[i].convertStereoToMono = ", convertStereoToMono); };
    auto rate = [&] { AppendNamed(script, u"selItems[i].sampleRate = ", SampleRateNames(), sampleRateIndex); };
    switch (compressionKind) {
    case 1:
        stereo();
        AppendNamed(script, u"selItems[i].bits = ", AdpcmBitsNames(), adpcmBitsIndex);
        rate();
        break;
    case 2:
        AppendMP3DocSetting(useImportedMP3Quality, script);
        AppendNamed(script, u"selItems[i].bitRate = ", Mp3RateNames(), bitRateIndex);
        AppendNamed(script, u"selItems[i].quality = ", Mp3QualityNames(), mp3QualityIndex);
        if (bitRateIndex >= 2)
            stereo();
        break;
    case 3:
        rate();
        stereo();
        break;
    case 4: rate(); break;
    default: break;
    }
    return true;
}

// ----- Linkage --------------------------------------------------------------

void CMultipleLinkageModel::EnableSettings(bool enable)
{
    if (enable) {
        exportForASChanged = false;
        exportForAS = 0;
        exportInFirstFrameChanged = false;
        exportFrame = 1;
        exportInFirstFrame = 0;
        classChanged = false;
        className.Empty();
        exportForRSChanged = false;
        exportForRS = 0;
        urlChanged = false;
        url.Empty();
        return;
    }
    exportForASChanged = exportInFirstFrameChanged = exportForRSChanged = true;
    exportForAS = exportInFirstFrame = exportForRS = 0;
    classChanged = urlChanged = false;
}

void CMultipleLinkageModel::ExportForASSettingChanged(bool isExportForAS, int value)
{
    if (isExportForAS) {
        exportForAS = value;
        exportForASChanged = true;
        if (value == 0) {
            exportInFirstFrameChanged = true;
            exportInFirstFrame = 0;
            classChanged = false;
            className.Empty();
        }
        return;
    }
    exportInFirstFrame = value;
    exportInFirstFrameChanged = true;
    if (value == 1) {
        exportForASChanged = true;
        exportForAS = 1;
    }
}

void CMultipleLinkageModel::ExportForRSLSettingChanged(int value)
{
    exportForRS = value;
    exportForRSChanged = true;
    if (value == 1) {
        urlChanged = true;
        url = defaultURL;
    } else {
        urlChanged = false;
        url.Empty();
    }
}

void CMultipleLinkageModel::SharingViewChanged(int value)
{
    if (value != 1)
        return;
    exportForASChanged = exportInFirstFrameChanged = true;
    exportForAS = exportInFirstFrame = 1;
}

void CMultipleLinkageModel::LinkageViewChanged(int value)
{
    if (value == 0)
        ExportForRSLSettingChanged(0);
}

bool CMultipleLinkageModel::IsNativeClassname(const CString& name)
{
    return LinkagePropertiesHelper::IsNativeClassname(name);
}

int CMultipleLinkageModel::CheckDefinition(CSketchDoc* doc, CString& location, bool& inSWC, bool allowNative)
{
    if (!className.IsEmpty() && !AuthASC::IsValidIdentifier(className))
        return kNotIdentifier;
    if (IsNativeClassname(className))
        return allowNative && !className.IsEmpty() ? kNative : kAcceptable;
    AuthASC* service = doc ? AuthASC::GetInstance(doc, false, false, true) : nullptr;
    if (!service)
        return kNotFound;
    int result = kNotFound;
    if (service->ClassDefinitionExists(className, false, true, true)) {
        CString found;
        service->GetClassDefinitionLocation(className, found, inSWC, false, true, nullptr);
        location = found;
        result = kAcceptable;
    }
    AuthASC::ReleaseInstance(service);
    return result;
}

bool CMultipleLinkageModel::CommitChanges(bool, CString& script) const
{
    AppendLine(script, u"var isImported = (selItems[i].linkageImportForRS); ");
    AppendLine(script, u"var isExported = (selItems[i].linkageExportForAS || selItems[i].linkageExportForRS); ");
    const bool exportOn = exportForASChanged && exportForAS == 1;
    if (exportOn) {
        AppendLine(script, u"if (isImported) {");
        AppendLine(script, u"selItems[i].linkageImportForRS = false;");
        AppendLine(script, u"}");
        AppendLine(script, u"selItems[i].linkageExportForAS = true;");
        AppendNewline(script);
    } else if (exportForASChanged) {
        AppendLine(script, u"if (isExported) {");
        AppendLine(script, u"selItems[i].linkageExportForRS = false;");
        AppendLine(script, u"selItems[i].linkageClassName = \"\"; ");
        AppendLine(script, u"}");
        AppendLine(script, u"if (!isImported) {");
        AppendLine(script, u"selItems[i].linkageExportForAS = false;");
        AppendLine(script, u"}");
        AppendNewline(script);
    }
    if (exportForRSChanged && exportForRS == 1) {
        if (!exportOn) {
            AppendLine(script, u"if (isImported) {");
            AppendLine(script, u"selItems[i].linkageImportForRS = false;");
            AppendLine(script, u"}");
        }
        AppendLine(script, u"selItems[i].linkageExportForRS = true;");
        AppendNewline(script);
    } else if (exportForRSChanged) {
        AppendLine(script, u"if (!isImported) {");
        AppendLine(script, u"selItems[i].linkageExportForRS = false;");
        AppendLine(script, u"}");
        AppendNewline(script);
    }
    if (exportInFirstFrameChanged) {
        AppendLine(script, u"if (selItems[i].linkageExportForAS || selItems[i].linkageExportForRS) {");
        if (exportInFirstFrame == 1) {
            AppendLine(script, u"selItems[i].linkageExportInFirstFrame = true;");
        } else {
            AppendLine(script, u"if (!isImported) {");
            AppendLine(script, u"selItems[i].linkageExportInFirstFrame = false;");
            AppendLine(script, u"}");
        }
        AppendLine(script, u"}");
    }
    if (classChanged) {
        script += asVersion > 2 ? u"selItems[i].linkageBaseClass = \"" : u"selItems[i].linkageClassName = \"";
        script += EscapeScriptString(className);
        script += u"\"; ";
        AppendNewline(script);
    }
    if (urlChanged) {
        AppendLine(script, u"if (selItems[i].linkageExportForRS) {");
        script += u"selItems[i].linkageURL = \"";
        script += EscapeScriptString(url);
        script += u"\"; ";
        AppendNewline(script);
        AppendLine(script, u"}");
    }
    return true;
}

} // namespace tarvel
