// The import of video files: the video import wizard's answers and the
// deployment of a video as an embedded stream, a playback component or a
// device video, and the import dispatcher's video steps. The frame players
// of embedded video stand lower, in VideoPlayers/VideoPlayers.h.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

class CFileType;
class CMediaElem;
class CMediaVideoStream;
class CPicObj;
class CPicShape;
class CSketchDoc;
class CDocumentPage;
class CString;
class CSedrinVideoImportEncoder;
class CWizardDataCollection;

class CVideoImport
{
public:
    // The keys of the wizard's answers.
    struct SetStr {
        static constexpr const char16_t* clipItem = u"clip";
        static constexpr const char16_t* clipName = u"clipname";
        static constexpr const char16_t* clipInPoint = u"clipinpoint";
        static constexpr const char16_t* clipOutPoint = u"clipoutpoint";
        static constexpr const char16_t* audioTrack = u"audiotrack";
        static constexpr const char16_t* importInto = u"importinto";
        static constexpr const char16_t* deployMethod = u"deploymethod";
        static constexpr const char16_t* selectSourceType = u"sourcetype";
        static constexpr const char16_t* selectURLPath = u"sourceurlpath";
        static constexpr const char16_t* expandTimeline = u"expandtimeline";
        static constexpr const char16_t* placeOnStage = u"placeonstage";
        static constexpr const char16_t* componentSkinURL = u"componentskinurl";
        static constexpr const char16_t* componentSkinColor = u"componentskincolor";
        static constexpr const char16_t* componentSkinAlpha = u"componentskinalpha";
        static constexpr const char16_t* selectFilePath = u"sourcefilepath";
        static constexpr const char16_t* showHelpWhenDone = u"showhelpwhendone";
        // Reserved: nothing writes it and the import does not act on it.
        static constexpr const char16_t* matchFLVFrameRate = u"matchflvframerate";
        // Set before the wizard opens on a file just encoded for embedding:
        // the source page starts on embedding it.
        static constexpr const char16_t* embedEncoded = u"embedencoded";
    };
    enum { kAudioSeparate = 0, kAudioIntegrated = 1, kAudioNone = 2 };
    enum { kImportIntoTimeline = 0, kImportIntoMovieClip = 1, kImportIntoGraphic = 2 };
    enum { kSourceTypeURL = 10 };
    enum { kDeployProgressive = 0, kDeployNuvel = 1, kDeployKestoCom = 2, kDeployMobileDevice = 3, kDeployEmbed = 4 };

    // What the import asks of the stage view it was started from: where new
    // content goes, the page shown, and the selection.
    class ViewActions
    {
    public:
        virtual ~ViewActions() = default;
        virtual CPicShape* Destination() = 0;
        virtual CDocumentPage* Page() = 0;
        virtual void DeselectAll() = 0;
        virtual void CenterSelection() = 0;
    };

    // The video import wizard: fills the answers and the chosen file's path
    // from `path` (empty: the user chooses); 1 when the user finished it.
    // The dialog layer installs it; without one the wizard is left at once.
    // `encoder` carries the document's frame rate to the wizard's encoding.
    using WizardProc = int (*)(CSketchDoc* doc, const CString& path, bool toStage, CWizardDataCollection& answers,
                               CSedrinVideoImportEncoder& encoder, CString& outputPath);
    static void SetWizardProc(WizardProc proc);
    static bool HasWizard();

    // The dispatcher's entry: a check of the type with a null target, else
    // the wizard import (true whatever it did).
    static bool ImportFile(const CFileType& type, CPicShape* target, const CString& path);
    // The Import Video command: the wizard without a file chosen first.
    static bool WizardDialog(CSketchDoc& doc, ViewActions* view);
    // While it lives, the stage view an import runs from: a video that the
    // wizard places on the stage goes there when the import's own target
    // is the holder page of an import into the library.
    class StageScope
    {
    public:
        explicit StageScope(ViewActions* view);
        ~StageScope();
        StageScope(const StageScope&) = delete;
        StageScope& operator=(const StageScope&) = delete;
        static ViewActions* Current();

    private:
        ViewActions* m_previous;
    };
    // Runs the wizard and carries out its answers.
    static bool ImportFile(CSketchDoc& doc, CPicShape* target, const CString& path, bool toStage, bool* cancelled,
                           bool preview, ViewActions* view = nullptr);
    // A check of the type with a null target, else the file embedded into
    // the library without a user interface; `itemName` gets the item's name.
    static bool ImportFileForXKS(const CFileType& type, CPicShape* target, const CString& path, CString& itemName);

    static int DeployMethodFromCollectionEx(const CWizardDataCollection* answers);
    static int DeployMethodFromURLEx(const CString& url);
    static bool FindBool(const CWizardDataCollection* answers, const char16_t* key, bool fallback);
    static int FindInt(const CWizardDataCollection* answers, const char16_t* key, int fallback);
    // The playback component's skin colour and alpha of the answers: a
    // colour other than "#" and six hexadecimal digits is "#666666", an
    // alpha that is no number from 0 to 1 is "0.85".
    static CString SkinColorFromCollection(const CWizardDataCollection* answers);
    static CString SkinAlphaFromCollection(const CWizardDataCollection* answers);
    static bool IsMPEG4(const CString& path);
    // What an H.264 or MPEG-4 file needs before it is embedded: encoding
    // into FLV with the program's encoder.
    static std::u16string EncodeFirstText();
    // The same need as a question: Yes encodes the file now into `output`,
    // which lies in the document's folder (`documentFolder`) or, for a
    // document never saved, beside the source; the question says which and
    // why.
    static std::u16string EncodeNowQuestion(const CString& output, bool documentFolder);
    // Where a file encoded for the document goes: the document's folder
    // once it is saved, else the source's; ends with "/".
    static CString EncodedFileFolder(CSketchDoc& doc, const CString& source);
    // A file of the MP4 family (H.264 video, or any file that begins with
    // an "ftyp" box) and no FLV file: it is encoded before it is embedded.
    static bool NeedsEncodingToEmbed(const CString& path);

    static bool DeployEmbeddedVideoFileEx(CSketchDoc& doc, CPicShape* target, const CString& path,
                                          CWizardDataCollection* answers, ViewActions* view = nullptr);
    // Asks whether a span may grow by the frames a placed video needs (the
    // timeline's question while no import decides it): true for Yes. With
    // alerts sent to the Output panel the text says so and the answer is no.
    static bool AddInstanceAlert(int frames);

    // Deployment as a playback component: a function of the deployment
    // script in the configuration folder places and sets up the component;
    // the import hands it what it knows of the video, in this order: the
    // content path or URL, width, height, target player version, script
    // version, skin URL, skin colour, skin alpha, cue points (parameter
    // text, empty before player 8), duration and frame rate.
    using ScriptValue = std::variant<CString, int, double>;
    // Opens the script file, calls the function with the arguments (alerts,
    // pop-ups and new documents allowed) and closes it: true when the
    // function ran without error. The script host installs it; without one
    // no deployment script opens.
    using ComponentScriptProc = std::function<bool(const CString& scriptFile, const char16_t* function,
                                                   const std::vector<ScriptValue>& arguments)>;
    static ComponentScriptProc SetComponentScriptProc(ComponentScriptProc proc);
    static constexpr const char16_t* kDeployFunctions[3] = {u"deployVideoAsProgressiveDownload", u"deployVideoAsNuvel",
                                                            u"deployVideoAsKestoCom"};
    // The content path: the URL when there is one; else the file relative
    // to the folder of the published SWF file when it lies in it or below
    // (letter case counts), else the file's full path.
    static CString ComponentContentPath(CSketchDoc& doc, const CString& path, const CString& url);
    // "DeployVideoPreview.jsks" for the Import Video command, else
    // "DeployVideo.jsks", in the configuration folder's "JavaScript".
    static CString DeploymentScriptPath(bool preview);
    // Runs the deployment script's function as one "Import" step on the
    // target's page (the view's without a target): true when it succeeded.
    static bool DeployVideoComponentEx(const char16_t* functionName, CSketchDoc& doc, CPicShape* target,
                                       const CString& path, const CString& url, const CString& skinURL,
                                       const CString& skinColor, const CString& skinAlpha, bool preview,
                                       ViewActions* view = nullptr);
    // Registers a device video item for the file, named after it with its
    // extension; the movie carries the file as it is, so no frame is read.
    // A user's cancel is passed on.
    static bool DeployMobileVideoEx(CSketchDoc& doc, const CString& path, ViewActions* view = nullptr);
    static void EmbedMultipleClipsEx(CSketchDoc& doc, CPicShape* target, const CString& path,
                                     CWizardDataCollection* answers, CPicObj** out, bool& cancelled, bool withAudio,
                                     bool interactive);
    static bool ImportClipEx(CSketchDoc& doc, CMediaVideoStream* item, const CString& path, bool withAudio,
                             bool interactive);
    static void EmbedVideoClipEx(CSketchDoc& doc, const CString& path, CWizardDataCollection* answers, int clipIndex,
                                 CMediaVideoStream* item, CPicObj** out);
    static void EmbedVideoStream(CSketchDoc& doc, CMediaVideoStream* item, int importInto, CString& name,
                                 CPicObj** out);
    // Makes `name` free among the document's library items (`item` aside):
    // " 1", " 2", ... are appended one after the other until it is.
    static void MakeSymbolNameUnique(CSketchDoc& doc, CMediaElem* item, CString& name);
};

// The import dispatcher's video steps.
namespace UImportFile {

// FLV, F4V, MP4, 3GP and 3G2 files and any file holding H.264 video of a
// supported profile: a null target checks the type; otherwise the wizard
// (interactive, while imports may show their user interface) or the
// embedding into the library. `itemName` receives the embedded item's name.
bool Import_FLVFile(const CString& path, int mode, CPicShape* target, CString& itemName, bool interactive);
// AVI and MPEG files go to the wizard (a null target: the H.264 test).
bool Import_AVIFile(const CString& path, int mode, CPicShape* target);
bool Import_MPGFile(const CString& path, int mode, CPicShape* target);
bool IsMPEG4(const CString& path);

} // namespace UImportFile
