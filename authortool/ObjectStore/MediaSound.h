// CMediaSound: the library item of an imported sound. It keeps the samples
// in a sound record (for an imported MP3 file, the MP3 data itself), an
// 8-bit 5.5 kHz copy of a compressed sound for drawing its wave, and its own
// export compression (-1 and -1: the document's publish settings).
//
// Content (media stream or the item's binary file in a document folder):
// the sound's bytes, and for a compressed sound the byte 1 followed by the
// copy's bytes. A record's counts are checked against the content's size
// before sample memory is claimed.
//
// Keyframes that play a sound point at the item directly and hold one use
// of it; CPicSoundCreator is the item's form as an object of the tree.
#pragma once

#include <cstdint>
#include <memory>

#include "ObjectStore/MediaElem.h"
#include "playerengine/AuthorSound.h"

class CPicPage;
class CXksIoFile;
namespace wadr {
enum CXKSoundFormatType : int32_t;
}

class CMediaSound : public CMediaElem
{
    DECLARE_SERIAL(CMediaSound)
public:
    // Export compression kinds.
    enum Compression : int32_t {
        kDefault = -1,
        kRaw = 0,
        kADPCM2 = 2,
        kADPCM5 = 5,
        kMP3First = 6,   // 8 kbps
        kMP3Last = 17,   // 160 kbps
        kSpeech = 18,
        kSixthKind = 19,
    };
    // The MP3 bit rates of kinds 6 to 17, in kbit/s.
    static constexpr int kMP3BitRates[12] = {8, 16, 20, 24, 32, 48, 56, 64, 80, 112, 128, 160};

    CMediaSound();
    ~CMediaSound() override;

    void Accept(ksadocmodel::IVisitor& visitor) override;
    void Accept(ksadocmodel::IConstVisitor& visitor) const override;
    CMediaSound* GetCMediaSoundPtr() override { return this; }
    using IAcceptVisitor::GetCMediaSoundPtr;

    // ----- Records and content ---------------------------------------------
    void Serialize(CArchive& ar) override;
    void SerializeContent(CArchive& ar) override;
    bool ReadXKSContent(CXksIoFile& file) override;
    bool WriteXKSContent(CXksIoFile& file) override;
    // A binary file of exactly data + copy + 1 bytes holds MP3 data: the
    // element keeps only the low four bits of the format code.
    void PrepareToSerializeXKSContent(CXksIoFile& file) override;
    bool WriteXKS(wadr::IXKSHandler* handler, wadr::CXKSFile* file) override;
    // The sound item element's values as the reader hands them over.
    bool ReadXKS(const wadr::CXKSDOMMediaItem& record, const char* libraryHref, const char* dataHref,
                 const char* unused, wadr::CXKSoundFormatType format, int sampleCount, int options,
                 int compression, int dataLength, bool useImportedMP3Quality, wadr::CXKSoundFormatType cacheFormat,
                 int cacheSampleCount, bool unusedFlag, bool keepFormat);

    // ----- Kinds and the library's questions -----------------------------
    bool IsMediaSound() const override { return true; }
    void FreeContents() override;
    bool Loaded() const override { return sound.Loaded(); }
    bool Equal(CMediaElem* other) override;
    void SaveUndo() override;
    using CMediaElem::SaveUndo;
    void PreLoadInstances() override;
    int GetBitmapIndexForLibrary() override { return 5; }
    void GetKindForLibrary(CString& kind, bool literal) override;
    bool IsPlayable() override { return true; }
    bool IsPreviewable() override { return true; }
    bool AllowASExport() override { return true; }
    CPicObj* MakePicObj() override;
    int GetFrameLength() override;
    // "44 kHz Stereo 16 Bit 3.2 s 564.5 kB".
    void GetSourceFileFormat(CString& text);
    static void FormatSoundString(CString* out, int kHz, bool stereo, int bits, double seconds, double kilobytes);
    void InitSourceFileInfo(const CString& path, bool rename);
    void Delete() override;

    // ----- Keyframes that play the item -------------------------------------
    int GetUsageForLibrary() const override;
    // Points the keyframes at `other` (a sound item), one undoable step each.
    void ReplaceInstances(CLibraryItem* other) override;
    void DeleteInstances(bool undoable) override;
    void UpdateObj(CPicObj* object, int flags) override;
    int GetUsageCountOnAllFrames(CPicPage* page) const;
    void ReplaceReferencesOnAllFrames(CPicPage* page, CMediaSound* other);
    void DeleteReferencesFromAllFrames(CPicPage* page, bool undoable);

    // ----- Making and loading ---------------------------------------------------
    // Registers the item, names it "Sound <number>" when it has no name and
    // takes a copy of `from` when given.
    void CreateSound(CDocumentModel* doc, const CAuthorSound* from);
    // New sample buffers: `given` becomes the sound's (data length kept),
    // else one of the sound's size (the data length set to it); a buffer for
    // the copy when it has samples. Takes one use; false when the memory is
    // not there.
    bool NewBuffer(std::shared_ptr<CSampleBuffer> given);
    bool AllocateBuffer() { return NewBuffer(nullptr); }
    // Makes the 5.5 kHz 8-bit copy of a compressed sound.
    void BuildCache();

    // ----- Preview --------------------------------------------------------------
    void DoPlay() override;
    void DoStopPlay() override;
    bool IsPlaying() const;
    bool IsPlaying() override { return static_cast<const CMediaSound*>(this)->IsPlaying(); }

    // The first sound item outside the trash with this number (null for 0)
    // or this name (ignoring case).
    static CMediaSound* FindSound(CDocumentModel* doc, uint16_t number);
    static CMediaSound* FindSound(CDocumentModel* doc, const char16_t* name);

    // ----- Fields ---------------------------------------------------------------
    CString reservedText;
    CAuthorSound sound;
    CAuthorSound cacheSound;
    int32_t exportOptions = -1;
    int32_t exportCompression = -1;
    bool useImportedMP3Quality = false;
    int32_t reservedValue = 0;

    static CAuthorSoundChannel* s_PreviewSoundChannel;
    // Schemas (7, 5), (8, 6), (9, 7), (10, 8).
    static const KsaSchemaTable verArray;
    // The largest sample content read (1 GiB).
    static constexpr uint64_t kMaxContentBytes = uint64_t{1} << 30;

private:
    template <class Reader>
    bool ReadContent(Reader read, uint64_t available);

    int m_soundUndoId = 0;
};

// Restores a sound item's export settings.
class CMediaSoundUndoItem : public CUndoItem
{
public:
    explicit CMediaSoundUndoItem(CMediaSound* item);
    void Apply() override;

private:
    CMediaSound* m_item;
    int32_t m_exportOptions;
    int32_t m_exportCompression;
    bool m_useImportedMP3Quality;
};

// The empty audio settings record of publish profiles: an int32 0; a
// non-zero length read is followed by that many bytes, skipped.
class CQTAudioSettings : public CObject
{
public:
    CQTAudioSettings& operator=(const CQTAudioSettings&) { return *this; }
    void Serialize(CArchive& ar) override;
};
