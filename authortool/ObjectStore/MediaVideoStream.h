// CMediaVideoStream: the library item of video kept inside the document (the
// frames of one video stream, the samples of its audio track, its size,
// codec and frame rate, a poster and the options it was imported with), and
// the empty "Video" item of script-controlled video objects (media type 0).
//
// Frames live in two lists (video, audio) of nodes over one contiguous
// buffer each: a node is an offset, a length, a duration in time units
// (document frames for video, 1 per chunk for audio) and flags. Nodes lie
// back to back; stored forms whose nodes do not are refused.
//
// Stored forms: a record inside the item's media stream (schemas 1 to 3) and
// a content file of its own in a document folder (content version 3); the
// item element's numbers are informational.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ObjectStore/MediaElem.h"

class CAuthorSound;
class CAuthorSoundChannel;
class CPicVideoStream;
class CWizardDataCollection;
class GorvikFile;
struct SBitmap;

class CMediaVideoStream : public CMediaElem
{
    DECLARE_SERIAL(CMediaVideoStream)
public:
    // Media types: the FLV video codec numbers of embedded video, 0 for the
    // script video object and 255 for any other codec.
    enum mediaType : uint32_t {
        kScriptVideo = 0,
        kSpark = 2,
        kScreenVideo = 3,
        kVP6 = 4,
        kVP6Alpha = 5,
        kOtherCodec = 255,
    };
    enum nodeType : int { kVideoList = 0, kAudioList = 1 };
    enum nodeFlags : uint32_t { kNoFlags = 0, kKeyFrame = 1, kFromFile = 4 };

    struct Node
    {
        uint32_t offset = 0;
        int32_t length = 0;
        int32_t duration = 0;
        uint32_t flags = 0;
    };

    // The drop ratios (x, y) the import settings name by index.
    static constexpr int32_t kDropRatios[7][2] = {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 8}, {2, 3}, {3, 4}};
    // The first capacity of a frame buffer; it then grows by a quarter.
    static constexpr uint32_t kFirstCapacity = 0x20000;
    // The most bytes a frame buffer holds (buffer offsets are 32-bit).
    static constexpr uint64_t kMaxBufferBytes = 0x7FFFFFFF;
    // The most device video bytes read.
    static constexpr uint64_t kMaxDeviceVideoBytes = uint64_t{1} << 30;

    CMediaVideoStream();
    explicit CMediaVideoStream(uint32_t type);
    ~CMediaVideoStream() override;
    CMediaVideoStream(const CMediaVideoStream&) = delete;
    CMediaVideoStream& operator=(const CMediaVideoStream&) = delete;

    void Accept(ksadocmodel::IVisitor& visitor) override;
    void Accept(ksadocmodel::IConstVisitor& visitor) const override;
    CMediaVideoStream* GetCMediaVideoStreamPtr() override { return this; }
    using IAcceptVisitor::GetCMediaVideoStreamPtr;

    // ----- The frame store ---------------------------------------------------
    // Appends a node (no data: a filler of length 0) and copies the data;
    // false when the buffer cannot grow (the item is then emptied).
    bool Attach(nodeType list, const void* data, int32_t length, int32_t duration, uint32_t flags);
    // The node that covers `time`: where its data for that time begins (null
    // for a filler), its bytes per time unit and its flags. False for a
    // negative time or one past the list's end.
    bool LinkTo(nodeType list, const uint8_t** data, int32_t* bytesPerUnit, int32_t time, uint32_t* flags) const;
    // A place in a frame list for walks through increasing times: each
    // lookup goes on from where the last one stopped, so a walk through
    // every time passes each node once. `steps` counts the nodes passed over.
    struct ListCursor
    {
        size_t index = 0;
        int64_t start = 0;
        int64_t steps = 0;
    };
    // LinkTo from the cursor on (from the list's start for a time before
    // the cursor's node); the cursor is left at the node found.
    bool LinkTo(nodeType list, const uint8_t** data, int32_t* bytesPerUnit, int32_t time, uint32_t* flags,
                ListCursor& cursor) const;
    // The sum of the list's durations.
    int32_t CountFrames(nodeType list) const;
    // The number of video nodes.
    int32_t CountFrames() const { return static_cast<int32_t>(m_lists[kVideoList].nodes.size()); }
    int GetFrameLength() override { return CountFrames(); }
    const std::vector<Node>& Nodes(nodeType list) const { return m_lists[list].nodes; }
    uint32_t UsedSize(nodeType list) const { return m_lists[list].used; }
    uint32_t Capacity(nodeType list) const { return m_lists[list].capacity; }
    const uint8_t* Data(nodeType list) const { return m_lists[list].bytes.get(); }
    void ClearMedia();
    // Empties the audio list and rebuilds (drops) the sound.
    void ClearAudio();
    void FreeContents() override;

    // ----- FLV files --------------------------------------------------------------
    // The most video messages an imported file may hold.
    static constexpr int kMaxFLVFrames = 16000;
    // Fills the item from an FLV file. `codec` is in and out: the codec the
    // item must keep (with keepCodec; 0 for none), then the codec chosen.
    // `reportAudio` allows the unsupported-audio messages, `interactive`
    // the progress, cancelling and the final messages.
    bool ImportFLV(CDocumentModel* document, const char16_t* path, int* codec, bool keepCodec, bool reportAudio,
                   bool interactive);
    // Writes the item as an FLV file (nothing is left of a cancelled one).
    void ExportFLV(const char16_t* path);
    // Writes the stored frame that covers `frame` as a video message.
    void ExportFLVVideoFrame(GorvikFile& file, double frameRate, int frame);
    // The same through a cursor, for writing the frames in order.
    void ExportFLVVideoFrame(GorvikFile& file, double frameRate, int frame, ListCursor& cursor);
    // The frame size of the first video frame of the file's first codec;
    // only files named ".flv" (any case) are read.
    bool GetFLVFrameDimensions(const char16_t* path, unsigned& width, unsigned& height);
    // Whole frames per second between the first and the last video
    // message; 0 with fewer than two.
    double CalculateAverageFrameRate(const char16_t* path);

    // ----- Sound and poster ----------------------------------------------------
    // The player engine's sound of the audio list (null without audio, or
    // when the sample size is 0 bytes).
    void InitializeSound();
    CAuthorSound* Sound() const { return m_sound.get(); }
    // A new channel playing the whole sound with one reference taken for
    // the caller; null without a sound.
    CAuthorSoundChannel* SoundChannel();
    void CreatePoster();
    // Takes `poster` (null: none) in place of the current one.
    void ReplacePoster(SBitmap* poster);
    SBitmap* Poster() const { return m_poster.get(); }

    // ----- Creation and identity ------------------------------------------------
    // Rebuilds sound and poster, registers the item in the document and
    // names it "Embedded Video <number>" when it has no name.
    void CreateVideoStream(CDocumentModel* doc);
    CPicObj* MakePicObj() override;
    void SetMediaType(uint32_t type) { mediaType = type; }
    void SetIsBundledDeviceVideo(bool on) { m_deviceVideo = on ? 1 : 0; }
    bool GetIsBundledDeviceVideo() const { return (m_deviceVideo & 0xFF) != 0; }
    uint32_t GetBundledDeviceVideoSize() const { return static_cast<uint32_t>(m_deviceVideoData.size()); }
    CString GetBundledDeviceVideoSrcPath() const { return m_deviceVideoPath; }
    const uint8_t* GetBundledDeviceVideoData(uint32_t& size) const;
    void SetBundledDeviceVideo(const CString& path, std::vector<uint8_t> data);
    // Reads the whole file as the device video the movie carries, and keeps
    // its path; an empty path drops the device video. False, with the item
    // left as it was, when the file cannot be read or holds more than
    // kMaxDeviceVideoBytes. The next save writes the item's content again.
    bool ImportBundledDeviceVideo(const CString& path);
    // The import settings (created on first use).
    CWizardDataCollection& ImportSettings();
    bool HasImportSettings() const { return m_settings != nullptr; }
    void DropImportSettings();

    // ----- The library's questions ---------------------------------------------
    bool IsMediaVideoStream() const override { return true; }
    bool GetSerializeWarning(int version, CStringArray& warnings) override;
    void PreLoadInstances() override;
    void DeleteInstances(bool undoable) override;
    void SaveUndo() override;
    using CMediaElem::SaveUndo;
    bool Loaded() const override;
    bool Equal(CMediaElem* other) override;
    void ReplaceInstances(CLibraryItem* other) override;
    void GetSourceFilePath(CString& path) const override;
    void UpdateObj(CPicObj* object, int flags) override;
    int GetBitmapIndexForLibrary() override { return 6; }
    void GetKindForLibrary(CString& kind, bool untranslated) override;
    bool IsPlayable() override { return false; }
    bool IsUpdatable() override { return false; }
    bool IsEditableWithExternalEditor() override { return false; }
    bool IsPreviewable() override { return true; }
    int GetUsageForLibrary() const override;
    bool AllowSerialize(CArchive& ar) override;
    void DoPlay() override;
    bool HasLinkage() override { return false; }
    void Delete() override;

    // ----- Stored forms ---------------------------------------------------------
    void SerializeContent(CArchive& ar) override;
    bool WriteXKS(wadr::IXKSHandler* handler, wadr::CXKSFile* file) override;
    // The item element's values as the reader hands them over; only the
    // media record and the library href are taken.
    bool ReadXKS(const wadr::CXKSDOMMediaItem& record, const char* libraryHref, const char* dataHref, int videoType,
                 double frameRate, double audioRate, int audioBits, double audioChannels, int width, int height,
                 double duration, bool scriptVideo, bool deviceVideo, const char* devicePath, const char* unused);
    bool WriteXKSContent(CXksIoFile& file) override;
    bool ReadXKSContent(CXksIoFile& file) override;
    // The video type of the element: 0 to 8 as they are, 9 for 255, else 0.
    int XKSVideoType() const;

    // ----- Fields ---------------------------------------------------------------
    int32_t exportSpan = 0;
    int32_t firstVideoTime = -1;
    int32_t videoMessageCount = 0;
    int32_t moreAudioMessageCount = 0;
    int32_t firstAudioSeen = -1;
    int32_t startFrame = 0;
    int32_t audioCodec = 255;
    uint32_t mediaType = kScriptVideo;
    double frameRate = 0;
    double audioRate = 0;
    double duration = 0;
    int32_t audioBits = 0;
    int32_t audioChannels = 0;
    int32_t width = 160;
    int32_t height = 120;
    int32_t contentRevision = 0;
    int32_t scriptVideo = 0;
    // The type id and content type of the file last imported into the item
    // (kept while the document is open, not stored).
    int32_t sourceFileType = 0;
    CString sourceContentType;

    // Schemas (1, 5), (2, 6), (3, 8).
    static const KsaSchemaTable verArray;

private:
    struct List
    {
        std::unique_ptr<uint8_t[]> bytes;
        uint32_t used = 0;
        uint32_t capacity = 0;
        std::vector<Node> nodes;
    };
    struct Settings
    {
        uint8_t importAudio = 0;
        uint8_t syncVideo = 0;
        int32_t dropRatio = 0;
        int32_t quality = 0;
        double scale = 0;
        int32_t keyFrames = 0;
    };
    // The first node of positive duration of a list, or null.
    const Node* FirstTimedNode(nodeType list) const;
    Settings SettingsToStore() const;
    void TakeSettings(const Settings& settings);
    // Frame lists whose nodes lie back to back inside the used size.
    bool ListIsSound(nodeType list) const;
    bool SetListData(nodeType list, std::vector<uint8_t> bytes);

    List m_lists[2];
    std::unique_ptr<CWizardDataCollection> m_settings;
    std::unique_ptr<CAuthorSound> m_sound;
    std::unique_ptr<SBitmap> m_poster;
    CString m_missingSource;
    int32_t m_deviceVideo = 0;
    std::vector<uint8_t> m_deviceVideoData;
    CString m_deviceVideoPath;
    int m_videoUndoId = 0;

    template <class Reader>
    friend bool ReadVideoLists(CMediaVideoStream& item, Reader& read);
};

// The first embedded video item outside the trash with this media number;
// null for a null document or number 0.
CMediaVideoStream* FindVideoStream(CDocumentModel* doc, uint16_t number);

// The undo record of an embedded video item: its properties come back
// through the media item base's record.
class CMediaVideoStreamUndoItem : public CUndoItem
{
public:
    explicit CMediaVideoStreamUndoItem(CMediaVideoStream* item) : m_item(item) {}
    void Apply() override {}
    CMediaVideoStream* Item() const { return m_item; }

private:
    CMediaVideoStream* m_item;
};
