// Objects leaving and entering the stage: Copy, Cut, Paste (centred and in
// place) with their enablers, Duplicate, and centring the selection in the
// view. Objects travel as a clipboard document in memory, so that the
// library items, folders and fonts they use travel with them.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "ObjectStore/PicSoundCreator.h"
#include "SketchView/StageClipboard.h"
#include "SketchView/SNAP.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "History/UndoStep.h"
#include "Library/LibraryController.h"
#include "ObjectStore/ClipContext.h"
#include "AppFramework/MediaDocument.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/MediaVideoStream.h"
#include "ImportExport/ImportFile.h"
#include "ImageExport/PNGExport.h"
#include "ImportExport/FileType.h"
#include "ImportExport/MP3Import.h"
#include "ImportExport/SoundImport.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObjCloner.h"
#include "ObjectStore/PicObjVector.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicText.h"
#include "Utility/CSMemFile.h"
#include "Utility/CStringZ.h"
#include "mivrel/Archive.h"
#include "SketchView/standin/StageAlerts.h"
#include "XKSBinding/KestoXKS.h"
#include "XKSBinding/XKSClipboardUtilities.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"
#include "nubraui/clipboard/Clipboard.h"
#include "playerengine/BitBuffer.h"

namespace {

// Carries objects between the stage and the clipboard, and within the stage for Duplicate. Copy
// writes the selection into a document in memory and offers it with a picture or plain text beside
// it; Paste tries the formats in a fixed order and puts what it finds on the destination frame,
// into an edited text or onto a motion tween. Pasted objects are left selected, because centring
// works on the selection afterwards. Images and other foreign data pass through a temporary file
// to the importers. History steps take a path of their own and run through an installed script
// runner.
constexpr int kEditTransferPlain = 1;
constexpr int kEditTransferCut = 22;
constexpr int kEditTransferPaste = 24;

// No undo is recorded while it lives, the paste context is put aside and
// the copy flag of the document writer is set.
class CopyScope
{
public:
    // The saved state is declared before the flag, so it is captured before the body changes the
    // undo globals and is put back after the destructor has reset the flag. Moving the members
    // would change that order.
    CopyScope() : m_copying(CKestoXKSHandler::m_performingCopyToClipboardOperation)
    {
        CUndoTransaction::theUndo = nullptr;
        CUndoTransaction::m_undoDisabled = true;
        CKestoXKSHandler::m_performingCopyToClipboardOperation = true;
    }
    ~CopyScope() { CKestoXKSHandler::m_performingCopyToClipboardOperation = m_copying; }
    CopyScope(const CopyScope&) = delete;
    CopyScope& operator=(const CopyScope&) = delete;

private:
    // Put back when the scope ends: the context and the undo switch.
    SavedPasteState m_saved;
    bool m_copying;
};

// The objects' clipboard document, or nothing.
bool WriteTransferDocument(CSketchDoc* doc, const std::vector<CPicObj*>& objects, std::vector<uint8_t>& out)
{
    TVectorOfPicObj list;
    for (CPicObj* object : objects)
        list.AddFast(object);
    const char* bytes = nullptr;
    uint64_t count = 0;
    if (!XKSClipboardUtilities::CopyObjectsToClipboard(doc, list, bytes, count))
        return false;
    // The returned buffer belongs to the caller. Holding it here frees it even if the copy into
    // the vector throws.
    std::unique_ptr<const char[]> owned(bytes);
    out.assign(bytes, bytes + count);
    // A document of zero bytes counts as a failure, so callers need not test the size.
    return !out.empty();
}

// A detached text object holding the selection of an edited field, its
// characters with their styles, growing in width with its text, placed
// where the selection starts; null for an empty selection.
CPicText* CopyOfTextSelection(CPicText* field)
{
    const int start = field->selStart;
    const int end = field->selEnd;
    if (end <= start)
        return nullptr;
    // The whole field is cloned and then trimmed, which keeps the styles of the characters that
    // remain.
    PicObjCloner cloner;
    auto* copy = dynamic_cast<CPicText*>(cloner.Clone(field));
    if (!copy)
        return nullptr;
    // The tail goes first so that offsets at the front stay valid. With 10 characters and a
    // selection from 3 to 7, this drops the 3 from position 7, the next pair drops the first 3,
    // and 4 remain.
    copy->Select(end, copy->GetLength() - end, false);
    copy->ClearSelection();
    copy->Select(0, start, false);
    copy->ClearSelection();
    copy->Select(0, 0, false);
    const bool fixedWidth = !field->autoExpand;
    // Composed once in growing mode even for a fixed-width field, so that the bounds measured
    // below fit the text and not the field's old width.
    copy->autoExpand = true;
    copy->needCompose = true;
    copy->Compose(false);
    // The selection's first caret position in the field's own space.
    MATRIX identity;
    MatrixIdentity(&identity);
    // Caret positions can be asked for only through the field's own selection, so it is moved to
    // each end in turn and put back afterwards; the field being edited must come out unchanged.
    const int savedStart = field->selStart, savedEnd = field->selEnd;
    SPOINT top{}, bottom{}, endTop{}, endBottom{};
    field->selStart = field->selEnd = start;
    field->GetTextCursorPos(&identity, &top, &bottom);
    field->selStart = field->selEnd = end;
    field->GetTextCursorPos(&identity, &endTop, &endBottom);
    field->selStart = savedStart;
    field->selEnd = savedEnd;
    CPicBounds bounds;
    copy->GetRawBounds(&bounds);
    MATRIX offset;
    MatrixIdentity(&offset);
    // A selection over several lines can end further left than it starts, so the smaller
    // coordinate is taken. With carets at x 400 and 100 and the copy's bounds starting at 20, the
    // offset is 80.
    offset.tx = std::min(top.x, endTop.x) - bounds.m_rect.xmin;
    offset.ty = std::min(top.y, endTop.y) - bounds.m_rect.ymin;
    MATRIX placed;
    // The offset is in the field's own space and so comes before the field's matrix; the other way
    // round, a rotated or scaled field would put the copy in the wrong place.
    MatrixConcat(&offset, &field->matrix, &placed);
    copy->matrix = placed;
    // The copy is no wider than the field it came from: text measuring 300 in a field of 200 is
    // cut to 200 and wraps again, while text of 120 keeps 120. Vertical text is limited in height
    // instead.
    if (fixedWidth) {
        copy->autoExpand = false;
        const SRECT& source = field->frameRect;
        SRECT& frame = copy->frameRect;
        if (field->IsVertical())
            frame.ymax = std::min(frame.ymax, frame.ymin + (source.ymax - source.ymin));
        else
            frame.xmax = std::min(frame.xmax, frame.xmin + (source.xmax - source.xmin));
        copy->needCompose = true;
        copy->Compose(false);
    }
    return copy;
}

// The whole styled text of a text object inserted at the edited field's
// insertion point (replacing its selection).
void PasteStyledText(CPicText* from, CPicText* field)
{
    CSMemFile file;
    {
        // The source object is only being read, so selecting and storing its text must leave no
        // undo records. The switch returns to its earlier value before the edited field changes,
        // because that change has to be recorded.
        const bool disabled = CUndoTransaction::m_undoDisabled;
        CUndoTransaction::m_undoDisabled = true;
        // Leaves the last character out of the selection; the max keeps the count from going
        // negative for an empty text.
        from->Select(0, std::max(0, from->GetLength() - 1), false);
        CArchive ar(&file, CArchive::store);
        from->CopySelection(ar);
        // Closing writes the archive's buffered bytes into the memory file; rewinding before that
        // would read an incomplete text.
        ar.Close();
        CUndoTransaction::m_undoDisabled = disabled;
    }
    file.SeekToBegin();
    // Saved before the selection is cleared, so that undo brings back the replaced characters as
    // well as removing the new ones.
    field->SaveUndo(0);
    field->ClearSelection();
    CArchive ar(&file, CArchive::load, 4096, nullptr);
    field->Paste(ar);
}

// A native payload of exactly one text object pasted into the edited field
// with its styles; false (nothing changed) for any other payload. The
// objects read are not placed, so their reading is not recorded.
bool PasteStyledTextInto(CSketchDoc* doc, const std::vector<uint8_t>& native, CPicText* field)
{
    TVectorOfPicObj objects;
    const bool disabled = CUndoTransaction::m_undoDisabled;
    CUndoTransaction::m_undoDisabled = true;
    // Read without a page, as the objects only serve as a source of text.
    XKSClipboardUtilities::ReadObjectsFromClipboard(doc, nullptr, kNoParentID, native, objects, false);
    CUndoTransaction::m_undoDisabled = disabled;
    auto* from = objects.size() == 1 ? dynamic_cast<CPicText*>(objects[0]) : nullptr;
    if (from)
        PasteStyledText(from, field);
    // The objects never joined a parent, so they are deleted directly, whether or not their text
    // was used.
    for (CPicObj* object : objects)
        delete object;
    return from != nullptr;
}

// Premultiplied pixel words to straight RGBA rows, encoded as PNG.
bool EncodeBufferAsPNG(CBitBuffer& buffer, std::vector<uint8_t>& out)
{
    // An invalid buffer just means no picture; the copy goes ahead without one.
    if (!buffer.BitsValid())
        return false;
    return PNGExport::WriteToMemory(buffer, out);
}

CString TransferText(const char* key)
{
    CStringZ text;
    text.LoadString(key);
    return text;
}

void Caution(const char* key)
{
    stagealerts::GetAlerts().ShowCaution(TransferText(key));
}

} // namespace

namespace stageclipboard {

std::string CreateTempFile(const char* baseName, const std::vector<uint8_t>& data)
{
    // An empty string stands for every failure here. On success the file exists, is closed, and is
    // the caller's to remove.
    if (data.empty() || !baseName)
        return {};
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error)
        return {};
    // mkstemp replaces the six X characters in place and creates the file itself, so the string
    // holds the real path afterwards and no other file is overwritten.
    std::string pattern = (folder / baseName).string() + "-XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0)
        return {};
    fchmod(fd, S_IRUSR | S_IWUSR);
    size_t written = 0;
    // A write may take fewer bytes than asked, so the loop goes on from what was taken. An
    // interrupted call is repeated; another error or a zero result ends the loop and leaves the
    // file incomplete.
    while (written < data.size()) {
        const ssize_t n = write(fd, data.data() + written, data.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += static_cast<size_t>(n);
    }
    const bool complete = written == data.size();
    close(fd);
    if (!complete) {
        // A partial file is removed, so that an importer is not handed truncated data.
        unlink(pattern.c_str());
        return {};
    }
    return pattern;
}

bool ReadHistorySteps(const std::vector<uint8_t>& payload, std::vector<TransactionDescriptor>& steps)
{
    steps.clear();
    if (payload.size() < 4)
        return false;
    // The count is stored low byte first, whatever the machine: the bytes 2, 1, 0, 0 give 258.
    const uint32_t count = static_cast<uint32_t>(payload[0]) | (static_cast<uint32_t>(payload[1]) << 8) |
                           (static_cast<uint32_t>(payload[2]) << 16) | (static_cast<uint32_t>(payload[3]) << 24);
    // A record takes 17 bytes at least (three lengths, the seal, the type).
    constexpr size_t kSmallestRecord = 17;
    // Checks the count against the size before reading. A payload of 38 bytes leaves 34 after the
    // header, room for 2 records of 17, so a count of 3 is refused.
    if (count == 0 || count > (payload.size() - 4) / kSmallestRecord)
        return false;
    std::vector<uint8_t> copy(payload.begin() + 4, payload.end());
    CMemFile file(copy.data(), copy.size(), 0);
    try {
        for (uint32_t i = 0; i < count; ++i) {
            TransactionDescriptor step;
            step.ReadClipFile(file);
            steps.push_back(step);
        }
    } catch (const CException&) {
        // One unreadable record discards the steps already read, so a caller gets the complete
        // list or none.
        steps.clear();
    }
    // The bytes belong to the vector, so the file gives them up before it is destroyed.
    file.Detach();
    return !steps.empty();
}

std::vector<uint8_t> WriteHistorySteps(const std::vector<const TransactionDescriptor*>& steps)
{
    CMemFile file;
    const auto count = static_cast<uint32_t>(steps.size());
    // Must match ReadHistorySteps: four count bytes, lowest first, then the records without a
    // separator.
    const uint8_t head[4] = {static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8),
                             static_cast<uint8_t>(count >> 16), static_cast<uint8_t>(count >> 24)};
    file.Write(head, sizeof head);
    for (const TransactionDescriptor* step : steps)
        step->WriteClipFile(file);
    const uint8_t* data = file.GetData();
    // Copied out, since the data pointer is the memory file's and the file ends with this
    // function.
    return std::vector<uint8_t>(data, data + file.GetLength());
}

std::u16string HistoryStepsText(const std::vector<const TransactionDescriptor*>& steps)
{
    std::u16string text;
    for (const TransactionDescriptor* step : steps) {
        // PasteHistorySteps compares the clipboard's text with this result character by character.
        // A carriage return follows each step, the last included; a change in this format would
        // make steps copied earlier look like outside ones.
        text += step->GetJavascript().Str();
        text += u'\r';
    }
    return text;
}

namespace {
ScriptRunner& Runner()
{
    // Built on first use, so a runner can be installed during start-up regardless of
    // initialisation order. Until then it is empty and ExecuteTransactionDescriptor returns false.
    static ScriptRunner runner;
    return runner;
}
} // namespace

ScriptRunner SetScriptRunner(ScriptRunner runner)
{
    // Hands back the runner that was installed, so that a caller can put it in place again later.
    ScriptRunner previous = std::move(Runner());
    Runner() = std::move(runner);
    return previous;
}

const ScriptRunner& GetScriptRunner()
{
    return Runner();
}

} // namespace stageclipboard

// ----- Enablers

bool CSketchView::IsPasteDataAvailable()
{
    using namespace stageclipboard;
    if (!DestParent(false, false))
        return false;
    // While text is being edited only plain text enables Paste; objects or a picture alone do not.
    if (ActiveText())
        return nubraui::clipboard::HasText();
    return nubraui::clipboard::HasData(kKestoNativeDrawingDataType) || nubraui::clipboard::HasText() ||
           nubraui::clipboard::HasData(kCorvaneMereth) || nubraui::clipboard::HasData(kPNG);
}

bool CSketchView::IsPasteInPlaceDataAvailable()
{
    using namespace stageclipboard;
    if (!DestParent(false, false))
        return false;
    // Pictures and plain text do not enable this command, although the paste it leads to would
    // accept them.
    return nubraui::clipboard::HasData(kKestoNativeDrawingDataType) || nubraui::clipboard::HasData(kCorvaneMereth);
}

// ----- Copy and Cut

void CSketchView::HandleEditCopy()
{
    using namespace stageclipboard;
    // Opened first, so that objects made and removed for the copy leave no undo records on any
    // path out of here.
    CopyScope scope;
    CSketchDoc* doc = GetDocument();
    if (!doc || !m_page)
        return;
    // The edited rich text container's selected characters travel as
    // text.
    if (CString selected; RichTextSelection(&selected)) {
        nubraui::clipboard::Content content;
        content.hasText = true;
        content.text = std::u16string(selected.View());
        nubraui::clipboard::PutContent(content);
        return;
    }
    // Reached with a rich text container in edit but nothing selected in it: the clipboard keeps
    // its former content.
    if (CPicObj* edited = ActiveText(); edited && edited->IsPicVeldsparText())
        return;
    if (auto* text = dynamic_cast<CPicText*>(ActiveText())) {
        CString selected;
        text->GetText(selected, true, 0);
        nubraui::clipboard::Content content;
        content.hasText = true;
        content.text = std::u16string(selected.View());
        // The selection also travels as a text object with its styles.
        if (CPicText* part = CopyOfTextSelection(text)) {
            // Indexing the map has already created the entry, so a failed write must erase it;
            // otherwise the clipboard would offer the native format with no bytes behind it.
            if (!WriteTransferDocument(doc, {part}, content.data[kKestoNativeDrawingDataType]))
                content.data.erase(kKestoNativeDrawingDataType);
            // The part was never given a parent, so it is deleted here once its document is
            // written.
            delete part;
        }
        nubraui::clipboard::PutContent(content);
        return;
    }
    std::vector<CPicShape*> lifted;
    // The shapes this lifts out are reported in the list and must stay until the objects and the
    // picture are written; the loop at the end clears them.
    ExtractSelection(false, &lifted, false);
    std::vector<CPicObj*> objects;
    GetSelectedStageObjectsBU(objects);
    nubraui::clipboard::Content content;
    // If nothing is selected or writing fails, nothing is put and the clipboard keeps what it
    // held.
    if (!objects.empty() && WriteTransferDocument(doc, objects, content.data[kKestoNativeDrawingDataType])) {
        CBitBuffer pixels;
        try {
            RenderToBits(&pixels, this, doc);
            std::vector<uint8_t> png;
            if (EncodeBufferAsPNG(pixels, png))
                content.data[kPNG] = std::move(png);
        } catch (const CException&) {
            // No image: the objects still travel.
        }
        // A lone text object also offers its characters as plain text, so that it can be pasted
        // into an edited field or another program.
        if (objects.size() == 1)
            if (auto* single = dynamic_cast<CPicText*>(objects.front())) {
                CString whole;
                single->GetText(whole, false, 0);
                content.hasText = true;
                content.text = std::u16string(whole.View());
            }
        nubraui::clipboard::PutContent(content);
    }
    for (CPicShape* shape : lifted)
        shape->Clear();
}

void CSketchView::HandleEditCut()
{
    if (!m_page)
        return;
    // Copying happens inside the step but turns recording off only for its own scope. Recording is
    // back on when the deletion starts, which is what undo has to restore.
    RunAsUndoStep(m_page, TransactionDescriptor(kEditTransferCut), [&] {
        HandleEditCopy();
        if (CPicObj* edited = ActiveText(); edited && edited->IsPicVeldsparText()) {
            DeleteRichTextSelection();
            return;
        }
        if (auto* text = dynamic_cast<CPicText*>(ActiveText())) {
            text->ClearSelection();
            InvalidateDocRect(nullptr, false, false);
        } else {
            DeleteSelection(false);
        }
    });
}

// ----- Paste

bool CSketchView::DoPaste(bool center, bool libraryOnly, const std::vector<uint8_t>& data)
{
    CSketchDoc* doc = GetDocument();
    if (!doc)
        return false;
    // Clearing the selection first means that only the pasted objects are selected at the end, and
    // CenterSelection then moves nothing else.
    SelectAll(false, false, false, nullptr, false);
    TVectorOfPicObj objects;
    bool result = XKSClipboardUtilities::ReadObjectsFromClipboard(doc, libraryOnly ? nullptr : m_page, kNoParentID,
                                                                 data, objects, false);
    CPicObj* dest = libraryOnly ? nullptr : DestParent(false, false);
    bool tweened = false;
    for (CPicObj* object : objects) {
        // In a library paste the objects themselves are dropped, as reading the document has
        // already brought in the items they use.
        if (libraryOnly || tweened) {
            object->Clear();
            continue;
        }
        bool placed = false;
        // True means the tween span has dealt with the object, even by refusing it; placed tells
        // whether it was taken. A refused object is cleared, and the remaining ones are dropped
        // either way.
        if (PasteIntoMotionTween(object, false, placed, !center)) {
            // The span takes the first object; the others are not pasted.
            tweened = true;
            result = placed;
            // A stroke that became the path is no object of the stage.
            if (placed && object->GetParent())
                object->Select(true, false);
            else
                object->Clear();
            continue;
        }
        // Without a destination frame the object would have no parent, so it is cleared.
        if (!dest) {
            object->Clear();
            continue;
        }
        // A library sound is no object of the stage: the keyframe it lands
        // on plays it.
        if (CPicSoundCreator* sound = object->GetCPicSoundCreatorPtr()) {
            // Saved for undo before the sound changes. A destination that is not a keyframe, or a
            // creator without a sound, leaves only the clearing below.
            if (CPicFrame* frame = dest->GetCPicFramePtr(); frame && sound->GetSound()) {
                frame->SaveUndo();
                frame->SetSound(sound->GetSound());
            }
            object->Clear();
            continue;
        }
        // A font placement only brought its font item into the library.
        if (object->IsPicFont()) {
            object->Clear();
            continue;
        }
        // Each object goes in last, so the pasted objects keep their order among themselves and
        // lie together at the end of the list.
        dest->AddChild(object, CPicObj::kLast);
        object->Select(true, false);
    }
    return result;
}

namespace {

// A pasted object becomes the span's target: where the playhead lies in
// the span, it stands where the tween puts its target there; the old
// target goes, and the motion drops what the new one cannot carry.
void TakeAsMotionTarget(CPicFrame* span, CPicObj* object, int playhead)
{
    // The span's end is exclusive: one starting at frame 10 with length 5 holds the playhead from
    // 10 to 14.
    const bool within = playhead >= span->FrameNum() && playhead < span->FrameNum() + span->GetDuration();
    const bool threeD = span->Has3DMotionProperties();
    if (within) {
        if (!threeD && !object->HasCenter()) {
            SPOINT centre;
            object->GetCenter(&centre);
            object->SetCenter(&centre);
        }
        double sx = 0, sy = 0, sz = 0, cx = 0, cy = 0, cz = 0;
        // The positions come from the target still in the span, so they must be read before the
        // loop below removes it. On the span's first frame no offset is needed.
        if (span->HasMotionTargetObject() && span->GetTargetObjStartingPosition(sx, sy, sz) &&
            span->GetCurrentObjPosition(cx, cy, cz) && playhead > span->FrameNum()) {
            MATRIX back;
            MatrixIdentity(&back);
            // Moves the object back by the distance the tween has covered so far. A start of 100
            // and a current position of 130 give -30, times 20 a shift of -600, which the tween
            // makes up again at the playhead.
            back.tx = static_cast<SCOORD>(std::lround((sx - cx) * 20));
            back.ty = static_cast<SCOORD>(std::lround((sy - cy) * 20));
            if (back.tx != 0 || back.ty != 0)
                object->Transform(&back, false, false, false);
        }
    }
    // Takes the first child afresh each time, because clearing it changes the list being walked.
    while (CPicObj* old = span->GetFirstChild())
        old->Clear();
    span->AddChild(object, CPicObj::kLast);
    // The motion is told only now that the new target is in the span and can be examined.
    span->NotifyMotionObjectOfTargetObjectChange(true);
    span->SetMotionObjectBetweenFramesInvalidState(true);
}

} // namespace

// Returns false when the active frame is not a motion span, and the caller then pastes in the
// ordinary way. True means the matter is settled, even if the user was only shown a message;
// placed alone says whether the object was used.
bool CSketchView::PasteIntoMotionTween(CPicObj* object, bool, bool& placed, bool inPlace)
{
    CPicLayer* layer = ActiveLayer();
    CPicFrame* span = layer ? layer->FindFrame(ActiveFrame()) : nullptr;
    if (!span || !span->IsMotionObject())
        return false;
    placed = false;
    if (!object) {
        Caution("$$$/IDS_WARNING_INVALID_MOTION_TARGET=That object type cannot be pasted as a tween target.");
        return true;
    }
    if (CPicShape* shape = object->GetCPicShapePtr()) {
        // A path needs a start and an end on different frames, so a span of a single frame is
        // refused with its own message.
        if (span->GetDuration() < 2) {
            Caution("$$$/IDS_WARNING_NOT_ENOUGH_FRAMES_TO_PASTE_MOTION_PATH=A path can only be applied to a tween "
                    "span with 2 or more frames.");
            return true;
        }
        bool cancelled = false;
        // The stroke's edges where it stands on the stage.
        shape->Normalize();
        RunAsUndoStep(m_page, TransactionDescriptor(kEditTransferPaste),
                      [&] { placed = span->UpdateMotionObjectWithNewPath(&shape->shape, inPlace, &cancelled); });
        // A cancel is the user's own choice and gets no warning; only a stroke that could not
        // become a path does.
        if (!placed && !cancelled)
            Caution("$$$/IDS_WARNING_UNABLE_TO_PASTE_MOTION_PATH=The object you are trying to paste cannot be "
                    "interpreted as a path.^nOnly strokes with two endpoints are valid for this operation.");
        return true;
    }
    if (!object->IsTweenable()) {
        Caution("$$$/IDS_WARNING_INVALID_MOTION_TARGET=That object type cannot be pasted as a tween target.");
        return true;
    }
    if (span->HasMotionTargetObject()) {
        const int answer = stagealerts::GetAlerts().ShowWarning(
            TransferText("$$$/IDS_MOTION_REPLACE_TARGET_TITLE=Replace current tween target"),
            TransferText("$$$/IDS_MOTION_REPLACE_TARGET=Do you wish to replace the existing tween target object?"));
        // Any answer but 1 keeps the present target, and placed stays false so that the caller
        // discards the new object.
        if (answer != 1)
            return true;
    }
    span->SaveUndo();
    TakeAsMotionTarget(span, object, ActiveFrame());
    // The result is read back from the span, not assumed from the call above.
    placed = span->HasMotionTargetObject();
    return true;
}

void CSketchView::HandleEditPaste(bool center, bool libraryOnly)
{
    using namespace stageclipboard;
    CSketchDoc* doc = GetDocument();
    if (!doc || !m_page)
        return;
    TransactionDescriptor paste(kEditTransferPaste);
    // The recorded step carries an argument for a paste in place, which sets it apart from a
    // centred one in the history.
    if (!center)
        paste.SetArguments(1, true);
    auto* text = dynamic_cast<CPicText*>(ActiveText());

    std::vector<uint8_t> history;
    // History steps come first, before the selection is cleared or an undo step is opened, because
    // running them opens a step of its own.
    if (nubraui::clipboard::GetData(kHistoryDataType, history)) {
        PasteHistorySteps(history);
        return;
    }

    // An edited rich text container takes the clipboard's text in place of
    // its selection.
    if (CPicObj* edited = ActiveText(); edited && edited->IsPicVeldsparText() && !libraryOnly) {
        std::u16string plain;
        // Empty text leaves the selected characters alone; replacing them with nothing would
        // amount to a deletion.
        if (nubraui::clipboard::GetText(plain) && !plain.empty())
            RunAsUndoStep(m_page, paste, [&] { ReplaceRichTextSelection(CString(plain)); });
        return;
    }

    // The Library panel's paste takes only the library items of copied
    // objects; images and text would land on the stage.
    if (libraryOnly && !nubraui::clipboard::HasData(kKestoNativeDrawingDataType))
        return;
    SelectAll(false, false, false, nullptr, false);
    RunAsUndoStep(m_page, paste, [&] {
        std::vector<uint8_t> native;
        std::u16string plain;
        // The order within this condition matters: the data is fetched before the text test, so
        // native is filled even when a text is in edit, and the next branch relies on that.
        if (nubraui::clipboard::GetData(kKestoNativeDrawingDataType, native) && (!text || libraryOnly)) {
            DoPaste(center, libraryOnly, native);
        } else if (text) {
            // A payload that is not exactly one text object changes nothing, and the plain text
            // below is used instead.
            if (!native.empty() && PasteStyledTextInto(doc, native, text)) {
                InvalidateDocRect(nullptr, false, false);
                return;
            }
            if (nubraui::clipboard::GetText(plain)) {
                text->SaveUndo(0);
                text->ClearSelection();
                text->InsertChars(CString(plain));
                InvalidateDocRect(nullptr, false, false);
            }
            // Leaves before the centring step, since text typed into a field must not move it.
            return;
        } else if (std::vector<uint8_t> vector; nubraui::clipboard::GetData(kCorvaneMereth, vector)) {
            if (!PasteMereth(vector)) {
                Caution("$$$/IDS_IMPORTBADFILETYPE=Could not import the file because the file type is unrecognized.");
                return;
            }
        } else if (std::vector<uint8_t> png; nubraui::clipboard::GetData(kPNG, png)) {
            PastePNG(png);
        } else if (nubraui::clipboard::GetText(plain) && !plain.empty()) {
            PasteText(plain);
        } else {
            Caution("$$$/IDS_OLE_UNSUPPORTED=Embedding OLE objects is unsupported. Use File->Import to import media.");
            return;
        }
        // Moves what is selected now, which is why each way of pasting objects leaves them
        // selected.
        if (center)
            CenterSelection();
    });
    InvalidateDocRect(nullptr, false, false);
}

void CSketchView::HandleEditPasteInPlace()
{
    CSketchDoc* doc = GetDocument();
    if (!doc)
        return;
    // Snapping is off during the paste so that objects keep their exact positions, and the setting
    // is put back both on a normal return and when an exception passes through.
    const int32_t snap = doc->GetSnapToPixels();
    doc->SetSnapToPixels(0);
    try {
        HandleEditPaste(false, false);
    } catch (...) {
        doc->SetSnapToPixels(snap);
        throw;
    }
    doc->SetSnapToPixels(snap);
}

void CSketchView::PasteHistorySteps(const std::vector<uint8_t>& payload)
{
    // Steps being replayed may themselves paste and arrive here again; the flag stops them from
    // replaying the same clipboard without end.
    if (m_replayingHistory || !m_page)
        return;
    m_replayingHistory = true;
    std::u16string script;
    std::vector<TransactionDescriptor> steps;
    // Needs both the text and readable records; with either one missing nothing runs and no
    // message appears.
    if (nubraui::clipboard::GetText(script) && !script.empty() && stageclipboard::ReadHistorySteps(payload, steps)) {
        TransactionDescriptor descriptor(kEditTransferPaste);
        descriptor.SetJavascript(CString(script));
        // The clipboard's text may come from anywhere, and any other program
        // may offer records this process wrote beside a text of its own: it
        // runs unasked only when every step was written by this process and
        // the text is exactly what Copy Steps put beside them.
        std::vector<const TransactionDescriptor*> read;
        bool outside = false;
        for (const TransactionDescriptor& step : steps) {
            outside = outside || step.IsScriptFromOutside();
            read.push_back(&step);
        }
        outside = outside || script != stageclipboard::HistoryStepsText(read);
        // A single step is recorded as itself, so the history shows that step and not a general
        // paste with a script.
        if (steps.size() == 1)
            descriptor = steps.front();
        bool run = !outside;
        if (outside)
            run = stagealerts::GetAlerts().AskYesNo(
                TransferText("$$$/IDS_RUN_OUTSIDE_HISTORY=The clipboard holds steps that were not copied in this "
                             "session. Do you want to run them?"));
        if (run) {
            // Reached after the comparison held or the user said yes; consent is noted on the
            // descriptor before it is executed.
            descriptor.AcceptOutsideScript();
            ExecuteTransactionDescriptor(descriptor, m_page);
        }
    }
    m_replayingHistory = false;
}

bool CSketchView::ExecuteTransactionDescriptor(const TransactionDescriptor& descriptor, CDocumentPage* page)
{
    // Everything that could refuse is checked before the undo step opens, so a refusal leaves no
    // empty step behind.
    if (!page || !descriptor.CanExecute(page) || !page->GetDocument())
        return false;
    const stageclipboard::ScriptRunner& runner = stageclipboard::GetScriptRunner();
    if (!runner)
        return false;
    bool ran = false;
    RunAsUndoStep(page, descriptor, [&] { ran = runner(descriptor, page); });
    return ran;
}

bool CSketchView::RepeatPage(CDocumentPage* page)
{
    CSketchDoc* doc = page ? page->GetDocument() : nullptr;
    TransactionDescriptor next;
    if (!doc || !doc->GetNextRepeatDescriptor(next))
        return false;
    return ExecuteTransactionDescriptor(next, page);
}

namespace {

// Clipboard bytes imported through a private temporary file of that base
// name, as pasted data, onto the view's destination frame; the file goes
// afterwards. False without a destination or a file.
bool ImportPastedBytes(CSketchView& view, const char* baseName, const std::vector<uint8_t>& data, CPicShape*& frame)
{
    // The frame is set before the checks and is an output: when the function returns true it is
    // not null, and callers may use it without testing.
    frame = dynamic_cast<CPicShape*>(view.DestParent(false, false));
    if (!view.GetDocument() || !frame)
        return false;
    const std::string path = stageclipboard::CreateTempFile(baseName, data);
    if (path.empty())
        return false;
    bool imported = false;
    try {
        // The file must go on both ways out. The removal reports through an error code, so it
        // cannot replace the importer's exception with one of its own.
        imported = ImportFile(CString::FromUtf8(path), kImportTryAll | kImportPasted, view.GetPage(), frame);
    } catch (...) {
        std::error_code error;
        std::filesystem::remove(path, error);
        throw;
    }
    std::error_code error;
    std::filesystem::remove(path, error);
    return imported;
}

} // namespace

bool CSketchView::PastePNG(const std::vector<uint8_t>& data)
{
    CPicShape* frame = dynamic_cast<CPicShape*>(DestParent(false, false));
    const CPicObj* lastBefore = frame ? frame->GetLastChild() : nullptr;
    // An importer can report success without placing anything, so the frame's last child must have
    // changed as well. The frame is read only after the import succeeded, when it cannot be null.
    return ImportPastedBytes(*this, "KestoPNG", data, frame) && frame->GetLastChild() != lastBefore;
}

bool CSketchView::PasteMereth(const std::vector<uint8_t>& data)
{
    CPicShape* frame = nullptr;
    return ImportPastedBytes(*this, "KestoPallick", data, frame);
}

namespace {

// The bitmap items of the instances added to `frame` after `lastBefore`.
std::vector<CMediaBits*> PlacedBitmapItems(CPicObj* frame, const CPicObj* lastBefore)
{
    std::vector<CMediaBits*> items;
    // A null marker means the frame was empty before, so the walk starts at its first child.
    CPicObj* child = lastBefore ? lastBefore->GetNext() : frame->GetFirstChild();
    for (; child; child = child->GetNext())
        if (child->IsPicBitmap())
            if (CMediaBits* item = static_cast<CPicBitmap*>(child)->GetHeldBits())
                items.push_back(item);
    return items;
}

} // namespace

CMediaBits* CSketchView::ImportImageFile(const CString& path, const CString& itemName)
{
    CSketchDoc* doc = GetDocument();
    if (!doc)
        return nullptr;
    // The import reports no item, so the media list is remembered beforehand and the new item is
    // found by its absence from it.
    std::vector<CMediaElem*> before;
    for (CMediaElem* media = MediaDocument::GetFirstMedia(doc); media; media = media->nextMedia)
        before.push_back(media);
    // The stage's selection (the instances a swap works on) stays as it is.
    const bool keepSelection = m_bitmapFillImport;
    m_bitmapFillImport = true;
    const bool imported = DoFileImportToLibrary(path, kNoParentID);
    m_bitmapFillImport = keepSelection;
    if (!imported)
        return nullptr;
    CMediaBits* item = nullptr;
    // Takes the first new bitmap in list order that is not in the trash; other kinds of item
    // brought by the import are passed over. With none found the result is null.
    for (CMediaElem* media = MediaDocument::GetFirstMedia(doc); media && !item; media = media->nextMedia)
        if (media->IsMediaBits() && !(media->GetParentID() == kTrashFolderID) &&
            std::find(before.begin(), before.end(), media) == before.end())
            item = static_cast<CMediaBits*>(media);
    if (item && !itemName.IsEmpty())
        item->SetLabel(itemName.GetString());
    return item;
}

CMediaSound* CSketchView::ImportSoundFile(const CString& path, const CString& itemName)
{
    CSketchDoc* doc = GetDocument();
    CDocumentPage* page = GetRootPage();
    // The importers work through the page, while the new item is looked for in the document, so
    // the two must belong together.
    if (!doc || !page || page->GetDocument() != doc)
        return nullptr;
    CMediaElem* last = nullptr;
    for (CMediaElem* item = MediaDocument::GetFirstMedia(doc); item; item = item->nextMedia)
        last = item;
    const bool imported = CFileType(path).type == kFileTypeMP3 ? UImportFile::Import_MP3(path, page, nullptr)
                                                               : UImportFile::Import_libsndfile(path, page, nullptr);
    if (!imported)
        return nullptr;
    // The importers add the new item at the end of the media list.
    CMediaElem* made = last ? last->nextMedia : MediaDocument::GetFirstMedia(doc);
    // If the import added several items, the last one is returned. If it added none, the pointer
    // is already null and the test below refuses it.
    while (made && made->nextMedia)
        made = made->nextMedia;
    if (!made || !made->IsMediaSound())
        return nullptr;
    if (!itemName.IsEmpty())
        made->SetLabel(itemName);
    return static_cast<CMediaSound*>(made);
}

bool CSketchView::PlaceVideoFile(const CString& path, const CString& itemName)
{
    // Through the import dispatcher, which hands video files to the video
    // import (its wizard, when one is installed).
    CPicObj* dest = DestParent(false, false);
    auto* frame = dynamic_cast<CPicShape*>(dest);
    CSketchDoc* doc = GetDocument();
    if (!doc || !frame || CFileType(path).type != kFileTypeFLV)
        return false;
    const CPicObj* lastBefore = frame->GetLastChild();
    CMediaElem* lastItem = nullptr;
    for (CMediaElem* item = MediaDocument::GetFirstMedia(doc); item; item = item->nextMedia)
        lastItem = item;
    // Success needs a new last child on the frame as well as the importer's word, as in the other
    // placing functions.
    if (!ImportFile(path, 2, GetPage(), frame, nullptr, nullptr) || frame->GetLastChild() == lastBefore)
        return false;
    if (!itemName.IsEmpty())
        for (CMediaElem* item = lastItem ? lastItem->nextMedia : MediaDocument::GetFirstMedia(doc); item;
             item = item->nextMedia)
            if (item->IsMediaVideoStream())
                item->SetLabel(itemName.GetString());
    return true;
}

bool CSketchView::PlaceImageFile(const CString& path, const CString& itemName)
{
    CPicObj* dest = DestParent(false, false);
    auto* frame = dynamic_cast<CPicShape*>(dest);
    if (!GetDocument() || !frame)
        return false;
    const CPicObj* lastBefore = frame->GetLastChild();
    signed char placesContent = 0;
    if (!ImportFile(path, 2, GetPage(), frame, &placesContent, nullptr) || frame->GetLastChild() == lastBefore)
        return false;
    // Names the items held by the instances just placed, so several pictures from one file all get
    // the same name.
    if (!itemName.IsEmpty())
        for (CMediaBits* item : PlacedBitmapItems(frame, lastBefore))
            item->SetLabel(itemName.GetString());
    return true;
}

void CSketchView::PasteText(const std::u16string& text)
{
    auto* object = new CPicText;
    object->SetText(CString(text));
    bool placed = false;
    // The new object has no parent yet. If the span takes it, the span owns it; if the span
    // refuses it, nothing else does and it is deleted here.
    if (PasteIntoMotionTween(object, false, placed, false)) {
        if (placed)
            object->Select(true, false);
        else
            delete object;
        return;
    }
    CPicObj* dest = DestParent(false, false);
    if (!dest) {
        delete object;
        return;
    }
    dest->AddChild(object, CPicObj::kLast);
    object->Select(true, false);
}

// ----- Duplicate and centring

bool CSketchView::DuplicateSelection()
{
    CSketchDoc* doc = GetDocument();
    if (!doc || !m_page)
        return false;
    bool placed = false;
    TransactionBlock block(m_page);
    // Opened by hand, as the exception path must abort the whole step and not merely end it.
    block.BeginTransaction(256, TransactionDescriptor(kEditTransferPlain));
    try {
        ExtractSelection(true, nullptr, false);
        std::vector<CPicObj*> taken;
        std::vector<CPicObj*> parents;
        CViewParentIterBU iter(this, 0);
        while (CPicShape* frame = iter.NextFrame()) {
            CPicFrame* key = frame->GetCPicFramePtr();
            // Motion spans are passed over: pasting shows that such a span holds one target, and a
            // second child would not fit.
            if (key && key->IsMotionObject())
                continue;
            for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext()) {
                if (!child->IsSelected() || child->IsScreenObj())
                    continue;
                // The two lists grow together, so entry i of one is the parent of entry i of the
                // other; the copies below must come back in this same order.
                taken.push_back(child);
                parents.push_back(frame);
            }
        }
        // The originals are deselected, so that the copies alone are selected in the end.
        for (CPicObj* object : taken)
            object->Select(false, false);
        std::vector<uint8_t> bytes;
        TVectorOfPicObj copies;
        if (!taken.empty() && WriteTransferDocument(doc, taken, bytes))
            ReadTransferObjects(m_page, bytes, copies);
        // A failed write or read gives 0 copies against, say, 3 parents and ends here with the
        // selection restored. With nothing selected both counts are 0, and the function goes on to
        // return false.
        if (copies.size() != parents.size()) {
            // The copies cannot be paired with their parents: nothing is
            // placed and the objects stay selected.
            for (CPicObj* copy : copies)
                copy->Clear();
            for (CPicObj* object : taken)
                object->Select(true, false);
            block.EndTransaction();
            return false;
        }
        for (size_t i = 0; i < copies.size(); ++i) {
            parents[i]->AddChild(copies[i], CPicObj::kLast);
            copies[i]->Select(true, false);
            AddToUpdateSymbolBitmapList(copies[i]);
        }
        placed = !copies.empty();
    } catch (...) {
        // The abort rolls the step back and raises the cancel again.
        block.AbortTransaction(nullptr);
        throw;
    }
    block.EndTransaction();
    return placed;
}

void CSketchView::CenterSelection()
{
    SRECT bounds;
    SelectionBounds(&bounds, false);
    // An empty selection has no centre to work from, so nothing moves.
    if (RectIsEmpty(&bounds))
        return;
    SRECT view;
    ViewRect(&view, true);
    // The distance between the two centres: a view from 0 to 800 and a selection from 100 to 300
    // give 400 - 200, a move of 200 to the right.
    int32_t dx = (view.xmin + view.xmax) / 2 - (bounds.xmin + bounds.xmax) / 2;
    int32_t dy = (view.ymin + view.ymax) / 2 - (bounds.ymin + bounds.ymax) / 2;
    CSketchDoc* doc = GetDocument();
    if (doc && !IsSymbolMode()) {
        const SRECT& stage = doc->PaperBounds();
        // Keeps the selection from passing the stage's left edge: with bounds from 500, a stage
        // from 0 and a move of -700, the move becomes -500. Top is treated alike; right and bottom
        // have no limit, and symbol editing has none at all.
        if (bounds.xmin + dx < stage.xmin)
            dx = stage.xmin - bounds.xmin;
        if (bounds.ymin + dy < stage.ymin)
            dy = stage.ymin - bounds.ymin;
    }
    if (DoPixelSnapping(this)) {
        // Snaps the centre as it will stand after the move and adds the difference. If 407 snaps
        // to 400, the move becomes 7 shorter.
        SPOINT centre{(bounds.xmin + bounds.xmax) / 2 + dx, (bounds.ymin + bounds.ymax) / 2 + dy};
        SPOINT snapped = centre;
        SnapToPixel(false, 20, &centre, &snapped);
        dx += snapped.x - centre.x;
        dy += snapped.y - centre.y;
    }
    // Without a distance to cover, the selection is not transformed at all.
    if (dx == 0 && dy == 0)
        return;
    MATRIX move;
    MatrixIdentity(&move);
    move.tx = dx;
    move.ty = dy;
    TransformSelection(&move, false, false, false, true, false);
}
