/*
 * Lets scripts read and change how a library sound is published, and export it. LoadSettings feeds
 * the item's stored codes to a CSoundSettings model, and the publishing properties are read from
 * and assigned to that model. SetProperty lets Apply change it inside an undo transaction; an
 * accepted change is copied back to the item, while a refused one leads to ReadAgain, which tries
 * to load unwritten samples afresh from the document. That needs a copy of the sound record made
 * before the model runs. Export does not use the model.
 */
#include "JavaScript/Interp/JSObjLibItemSound.h"

#include <cstdint>
#include <cstring>
#include <optional>

#include "AppFramework/SketchDoc.h"

#include <js/Conversions.h>
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ImportExport/SoundSettings.h"
#include "JavaScript/Interp/JSEngine_p.h"
#include "JavaScript/Interp/JSObjLibItem.h"
#include "JavaScript/Interp/JSObjLibItemMedia.h"
#include "JavaScript/Interp/JSObjTimeline.h"
#include "JavaScript/Interp/SoundItemNames.h"
#include "JavaScript/Utility/JSArgs.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaSound.h"
#include "mivrel/Exceptions.h"

namespace JSObjLibItemSound {

// A position in these lists is the number exchanged with the settings model, in both directions:
// "MP3" is 2 for getCompression and for setCompression. Reordering or inserting an entry would
// change what scripts set. The null entry marks the end for the lookup functions, which are given
// no length.
const char16_t* const sound_compression[] = {u"Default", u"ADPCM", u"MP3", u"Raw", u"Speech", nullptr};
const char16_t* const sound_adpcmBits[] = {u"2 bit", u"3 bit", u"4 bit", u"5 bit", nullptr};
const char16_t* const sound_sampleRate[] = {u"5 kHz", u"11 kHz", u"22 kHz", u"44 kHz", nullptr};
const char16_t* const sound_mp3Rate[] = {u"8 kbps",  u"16 kbps", u"20 kbps",  u"24 kbps",  u"32 kbps",  u"48 kbps", u"56 kbps",
                                         u"64 kbps", u"80 kbps", u"112 kbps", u"128 kbps", u"160 kbps", nullptr};
const char16_t* const sound_mp3Quality[] = {u"Fast", u"Medium", u"Best", nullptr};


namespace {

using jslibitemmedia::SourceRow;

const JSClass s_class = {"SoundItem", JSCLASS_HAS_RESERVED_SLOTS(2) | JSCLASS_FOREGROUND_FINALIZE, nullptr};

enum PropertyId {
    kCompressionType = 0,
    kBits = 1,
    kConvertStereoToMono = 2,
    kSampleRate = 3,
    kBitRate = 4,
    kQuality = 5,
    kUseImportedMP3Quality = 6,
    kSourceFilePath = 7,
    kSourceFileExists = 8,
    kSourceFileIsCurrent = 9,
    kFileLastModifiedDate = 10,
    kOriginalCompressionType = 11,
    kLastModifiedDate = 12,
};

constexpr int kEditSoundProperties = 209;  // "Sound Properties"

// With kSound, MediaOf returns only items for which IsMediaSound holds, and the downcast relies on
// that; null passes through to the caller.
CMediaSound* SoundOf(JSObject* obj)
{
    return static_cast<CMediaSound*>(jslibitemmedia::MediaOf(obj, jslibitemmedia::Kind::kSound));
}

bool ReportInvalidObject(ScriptCall& call)
{
    JSUtility::ReportInvalidObject(call.cx);
    return false;
}

bool IsMp3Data(CMediaSound* sound)
{
    return sound->sound.CompressFormat() == soundformat::kMP3;
}

// The settings model of the item, run without its window: its values are
// the item's, with the ones that do not apply to the kind switched off.
void LoadSettings(CMediaSound* sound, CSoundSettings& settings)
{
    settings.code = settings.defaultCode = sound->exportCompression;
    settings.param = settings.defaultParam = sound->exportOptions;
    // GetProperty comes through here as well, so merely reading a property also flushes the sound.
    sound->Flush(true);
    settings.isMp3Source = IsMp3Data(sound);
    settings.useImportedMp3 = sound->useImportedMP3Quality;
    settings.copyValues = true;
    // Goes last, because the model works from the fields set above; its getters are to be used
    // only after this.
    settings.DummyDoModal();
}


bool Entry(JSContext* cx, const char16_t* const* table, int index, JS::MutableHandleValue value)
{
    // A negative index means the setting does not apply: the value stays undefined, as the caller
    // left it, and the read succeeds. Index 2 in sound_adpcmBits gives "4 bit".
    if (index < 0)
        return true;
    return JSUtility::GetStringFromStringArray(cx, table, index, value);
}

bool GetProperty(ScriptCall& call, int tinyid, JS::MutableHandleValue value)
{
    CMediaSound* sound = JSUtility::JSObjectToSketchDoc(call.cx, call.obj) ? SoundOf(call.obj) : nullptr;
    if (!sound)
        return ReportInvalidObject(call);
    value.setUndefined();
    jslibitemmedia::HeldMedia held(sound);
    CSoundSettings settings;
    LoadSettings(sound, settings);
    // The Boolean counterpart of Entry: a negative number leaves undefined, 0 is false and a
    // positive number is true.
    const auto flag = [&](int v) {
        if (v >= 0)
            value.setBoolean(v != 0);
        return true;
    };
    switch (tinyid) {
    case kCompressionType: {
        const int kind = settings.getCompression();
        // Unlike the settings below, a number outside the range fails the read instead of giving
        // undefined.
        return kind >= 0 && kind < CSoundSettings::kKindSpeech8k &&
               JSUtility::GetStringFromStringArray(call.cx, sound_compression, kind, value);
    }
    case kBits:
        return Entry(call.cx, sound_adpcmBits, settings.getAdpcmBits(), value);
    case kConvertStereoToMono:
        return flag(settings.getStereoToMono());
    case kSampleRate:
        return Entry(call.cx, sound_sampleRate, settings.getSampleRate(), value);
    case kBitRate:
        return Entry(call.cx, sound_mp3Rate, settings.getMp3Rate(), value);
    case kQuality:
        return Entry(call.cx, sound_mp3Quality, settings.getMp3Quality(), value);
    case kUseImportedMP3Quality:
        return flag(settings.getDocumentMp3());
    case kSourceFilePath:
        return jslibitemmedia::GetSourceRow(call.cx, sound, SourceRow::kPath, value);
    case kSourceFileExists:
        return jslibitemmedia::GetSourceRow(call.cx, sound, SourceRow::kExists, value);
    case kSourceFileIsCurrent:
        return jslibitemmedia::GetSourceRow(call.cx, sound, SourceRow::kIsCurrent, value);
    case kFileLastModifiedDate:
        return jslibitemmedia::GetSourceRow(call.cx, sound, SourceRow::kFileDate, value);
    case kOriginalCompressionType:
        // Tells the format of the sound data itself, whatever compression is chosen for
        // publishing; a format other than MP3 is called "RAW".
        return jslibitemmedia::SetString(call.cx, CString(IsMp3Data(sound) ? u"MP3" : u"RAW"), value);
    case kLastModifiedDate:
        return jslibitemmedia::GetSourceRow(call.cx, sound, SourceRow::kItemDate, value);
    default:
        return true;
    }
}

// Hands the value to the model's setter; `lookedUp` is false after the
// bad-string message of a text outside the property's list.
bool Apply(ScriptCall& call, CSoundSettings& settings, int tinyid, JS::HandleValue value, bool& lookedUp)
{
    // The false result has two meanings. With lookedUp false the text was not in the list. With
    // lookedUp true the model's setter refused the value, or the property has no setter here;
    // SetProperty then changes no setting and still returns true.
    lookedUp = true;
    const bool on = value.isBoolean() ? value.toBoolean() : JS::ToBoolean(value);
    const auto byList = [&](const char16_t* const* table, bool (CSoundSettings::*set)(int)) {
        const int index = JSUtility::GetIndexFromStringArray(call.cx, value, table);
        if (index < 0) {
            lookedUp = false;
            return false;
        }
        return (settings.*set)(index);
    };
    switch (tinyid) {
    case kCompressionType:
        return byList(sound_compression, &CSoundSettings::setCompression);
    case kBits:
        return byList(sound_adpcmBits, &CSoundSettings::setAdpcmBits);
    case kConvertStereoToMono:
        return settings.setStereoToMono(on);
    case kSampleRate:
        return byList(sound_sampleRate, &CSoundSettings::setSampleRate);
    case kBitRate:
        return byList(sound_mp3Rate, &CSoundSettings::setMp3Rate);
    case kQuality:
        return byList(sound_mp3Quality, &CSoundSettings::setMp3Quality);
    case kUseImportedMP3Quality:
        return settings.setDocumentMp3(on);
    default:
        return false;
    }
}

// The cheap fields are compared first and the bytes last. Once Loaded is known to be equal,
// testing it on one side is enough. Two sounds without samples in memory are equal by fields and
// size alone, and memcmp is not reached for them.
bool SameSound(const CAuthorSound& a, const CAuthorSound& b)
{
    if (a.format != b.format || a.nSamples != b.nSamples || a.dataLen != b.dataLen || a.Loaded() != b.Loaded())
        return false;
    const uint64_t size = a.SizeBytes();
    return size == b.SizeBytes() && (!a.Loaded() || std::memcmp(a.Data(), b.Data(), static_cast<size_t>(size)) == 0);
}

// An assignment that changed no setting: a sound with unwritten changes is
// read again as the document stores it (the settings model wrote it there),
// from the record kept before the model ran, so that nothing the model left
// in memory outlives the assignment. What the storage cannot give back
// whole and equal (a document that could not take the content, a read
// that fails) is not taken: the samples in memory stay, still unwritten.
void ReadAgain(CMediaSound* sound, const CAuthorSound& kept)
{
    CAuthorSoundMix::theSoundMix()->FreeSound(&sound->sound);
    // Without unwritten changes, or without samples in memory, there is nothing to read again; the
    // playing copy has been freed all the same.
    if (!sound->contentModified || !sound->Loaded())
        return;
    // Copied before FreeContents, since the branch near the end puts them back when the document's
    // content turns out different.
    const CAuthorSound held = sound->sound;
    const CAuthorSound heldCache = sound->cacheSound;
    const bool reported = sound->loadFailureReported;
    sound->FreeContents();
    // The record from before the model ran says what to read. Its samples are dropped so that the
    // AddRef below has to load them.
    sound->sound = kept;
    sound->sound.samples.reset();
    // The attempt is quiet: a failed read is no damage to report.
    sound->loadFailureReported = true;
    sound->AddRef();
    // Put back right after the attempt, so that the silence does not extend to later failures.
    sound->loadFailureReported = reported;
    if (!SameSound(sound->sound, held)) {
        sound->FreeContents();
        sound->sound = held;
        sound->cacheSound = heldCache;
        // The restored samples are not what the document gave back, so they have to count as
        // unwritten again.
        sound->contentModified = true;
    }
    // Pairs with the AddRef above and waits until after the comparison, which needs the samples
    // loaded.
    sound->Release();
    sound->Update(CMediaElem::kUpdateContent);
}

// Built from the model and not from the item, in the form the repeat descriptor takes.
SoundSettingsValues DescriptorValues(const CSoundSettings& settings)
{
    SoundSettingsValues values;
    values.compression = settings.values[CSoundSettings::kCompression];
    values.adpcmBits = settings.values[CSoundSettings::kAdpcmBits];
    values.stereoToMono = settings.values[CSoundSettings::kStereoToMono] != 0;
    values.sampleRate = settings.values[CSoundSettings::kSampleRate];
    values.mp3BitRate = settings.values[CSoundSettings::kMp3Rate];
    values.mp3Quality = settings.values[CSoundSettings::kMp3Quality];
    values.documentMp3 = settings.useImportedMp3 ? 1 : 0;
    return values;
}

bool SetProperty(ScriptCall& call, int tinyid, JS::HandleValue value)
{
    CSketchDoc* doc = JSUtility::JSObjectToSketchDoc(call.cx, call.obj);
    if (!doc)
        return ReportInvalidObject(call);
    if (doc->IsOpenedAsLibrary()) {
        return jslibitemmedia::ReportReadOnly(call.cx, call.name);
    }
    CMediaSound* sound = SoundOf(call.obj);
    if (!sound)
        return ReportInvalidObject(call);
    // Has to precede LoadSettings: running the model can alter the sound in memory, and ReadAgain
    // needs the record from before that.
    const CAuthorSound kept = sound->sound;
    CSoundSettings settings;
    LoadSettings(sound, settings);
    bool lookedUp = true;
    {
        TransactionBlock block(doc->GetUndoContext());
        std::optional<TransactionDescriptor> own;
        block.BeginTransaction(CDocumentPage::kTransEdit, JSObjLibItem::EditDescriptor(doc, kEditSoundProperties, own));
        try {
            // Saves the item for undo while its export settings are still untouched.
            JSObjLibItem::SaveItemUndo(doc, sound);
            if (Apply(call, settings, tinyid, value, lookedUp)) {
                // Works the model's values into code and param, so the copying to the item has to
                // follow it.
                settings.UpdateSettings();
                sound->exportCompression = settings.code;
                sound->exportOptions = settings.param;
                sound->useImportedMP3Quality = settings.useImportedMp3;
                doc->SetModifiedFlag(true, true);
                sound->Update(CMediaElem::kUpdateContent);
            } else {
                ReadAgain(sound, kept);
            }
        } catch (CException* e) {
            block.AbortTransaction(e);
        } catch (CException& e) {
            block.AbortTransaction(&e);
        }
        // Nothing keeps playing the sound as it was before the assignment.
        CAuthorSoundMix::theSoundMix()->FreeSound(&sound->sound);
        block.EndTransaction();
    }
    // Runs after a refused assignment too, with the values the model holds by then, and is skipped
    // when there is no descriptor of this type.
    if (auto* latest = const_cast<TransactionDescriptor*>(doc->GetNextRepeatDescriptorForType(kEditSoundProperties)))
        TransactionDescriptor::UpdateSoundPropertiesDescriptor(DescriptorValues(settings), *latest);
    return lookedUp;
}

bool ExportToFile(ScriptCall& call)
{
    CString uri;
    if (!JSUtility::ReadArgs(call.cx, call.args, call.name, u"%S", uri)) {
        // The reader's message stays in the run's report.
        jsinterp::TakePendingException(call.cx);
        JSUtility::ReportInvalidArgument(call.cx, call.name, 1);
        return false;
    }
    CMediaSound* sound = SoundOf(call.obj);
    if (!sound)
        return false;
    CString path;
    if (!jslibitemmedia::ExportPath(call.cx, uri, path))
        return false;
    // The -1 fills the place where a bitmap passes its JPEG quality; scripts give no quality for a
    // sound. A failed write hands the script false and raises no error.
    call.args.rval().setBoolean(jslibitemmedia::ExportToFile(sound, path, -1));
    return true;
}


}  // namespace

// Rows with a 3 have no case in Apply, those with a 1 do. The closing null row stays last and
// counts towards propsNum.
const JSPropertyExtraSpec s_props_extra[propsNum] = {
    {"compressionType", kCompressionType, 1, "String"},
    {"bits", kBits, 1, "String"},
    {"convertStereoToMono", kConvertStereoToMono, 1, "Boolean"},
    {"sampleRate", kSampleRate, 1, "String"},
    {"bitRate", kBitRate, 1, "String"},
    {"quality", kQuality, 1, "String"},
    {"useImportedMP3Quality", kUseImportedMP3Quality, 1, "Boolean"},
    {"sourceFilePath", kSourceFilePath, 3, "String"},
    {"sourceFileExists", kSourceFileExists, 3, "Boolean"},
    {"sourceFileIsCurrent", kSourceFileIsCurrent, 3, "Boolean"},
    {"fileLastModifiedDate", kFileLastModifiedDate, 3, "String"},
    {"originalCompressionType", kOriginalCompressionType, 3, "String"},
    {"lastModifiedDate", kLastModifiedDate, 3, ""},
    {nullptr, 0, 0, ""},
};

const JSFunctionExtraSpec s_methods_extra[methodsNum] = {
    {"exportToFile", ExportToFile, 1, "Boolean", "filePath:String"},
    {nullptr, nullptr, 0, "", ""},
};

const ScriptClassSpec& Spec()
{
    static const ScriptClassSpec spec{&s_class, s_props_extra, s_methods_extra, GetProperty, SetProperty};
    return spec;
}

const JSClass* Class()
{
    return &s_class;
}

JSObject* InitClass(JSContext* cx, JS::HandleObject window, JS::HandleObject parentProto)
{
    return jsbinding::InitScriptClass(cx, window, parentProto, Spec(), nullptr);
}

JSObject* CreateInstance(JSContext* cx, JS::HandleObject window, CLibraryItem* item)
{
    return jsbinding::NewInstance(cx, window, "SoundItem", &s_class, item);
}

}  // namespace JSObjLibItemSound
