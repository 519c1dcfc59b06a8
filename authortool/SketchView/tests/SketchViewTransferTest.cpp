// Copy, Cut, Paste and Duplicate on the stage through the clipboard inside
// the process: the flavours one content carries, the PNG's size, the steps
// they make, centring and pasting in place, History steps from the
// clipboard, and the private temporary file clipboard images go through.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "AppFramework/SketchDoc.h"
#include "SketchView/StageClipboard.h"
#include "SketchView/standin/StageAlerts.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaSound.h"
#include "ImportExport/VideoImport.h"
#include "ObjectStore/MediaVideoStream.h"
#include "ObjectStore/WizardDataCollection.h"
#include "ObjectStore/PicVideoStream.h"
#include "ObjectStore/GorvikFile.h"
#include "Library/LibraryController.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/tests/JpegFixtures.h"
#include "ObjectStore/PicObjVector.h"
#include "History/TransactionDescriptor.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicUpdate.h"
#include "ImportExport/tests/ExternalImporterTestSupport.h"
#include "ImportExport/tests/PngFixtures.h"
#include "SketchViewFixture.h"
#include "XKS/tests/binding/XKSDocumentDump.h"
#include "mivrel/File.h"
#include "nubraui/clipboard/Clipboard.h"
#include "playerengine/Bitmap.h"

namespace {

using namespace sketchviewtest;
namespace clip = nubraui::clipboard;
namespace fs = std::filesystem;

// One document with a single layer of one frame, and a view showing its scene. The members are
// initialised in the order they are declared, so d must stay before layer and layer before frame:
// each later one is taken from the one above it.
struct TransferScene {
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    CPicFrame* frame = layer->FindFrame(0);
    TestSketchView view;
    // The clipboard belongs to the process, not to the scene. Constructing any scene empties it,
    // so a test must fill the clipboard after its last scene is made, or make the receiving scene
    // before the copying one.
    TransferScene()
    {
        layer->SetCurrent();
        view.SetPage(&d.scene);
        view.Zoom(3277, nullptr);
        clip::PutContent({});
    }
    // A selected drawing object filling the rectangle.
    CPicShape* AddBox(SRECT r)
    {
        CPicShape* box = AddDrawingBox(frame, r);
        // AddDrawingBox alone adds a box without selecting it; tests that need an unselected
        // neighbour call it directly instead of this helper.
        box->Select(true, true);
        return box;
    }
    std::string UndoText() { return sketchviewtest::UndoText(view); }
    // A new current layer whose first span, `frames` long, is a motion span.
    CPicFrame* AddMotionSpanLayer(int frames)
    {
        // The list given to AddLayer holds span lengths, so {frames} makes one span of that many
        // frames, while the scene's own layer is made with {1}.
        CPicLayer* tween = d.AddLayer({frames});
        CPicFrame* span = tween->FindFrame(0);
        span->SetKeyMode(CPicFrame::NormalizeKeyMode(CPicFrame::kMotionSpan | CPicFrame::kDefaultKeyMode));
        // From here a paste goes to the new layer, but the member frame still points into the
        // first one. Children() therefore keeps counting the old frame, and a test has to look at
        // the returned span instead.
        tween->SetCurrent();
        return span;
    }
    // Walks the sibling chain of the first layer's frame and counts direct children only; what a
    // group or symbol contains is not counted.
    int Children()
    {
        int n = 0;
        for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
            ++n;
        return n;
    }
    // Returned by value, so a rectangle taken before an edit stays as it was and can be compared
    // with one taken afterwards.
    SRECT Bounds(CPicObj* object)
    {
        CPicBounds b;
        object->GetBounds(&b, false, true);
        return b.m_rect;
    }
};

// Reads four bytes with the highest first, so 00 00 00 07 gives 7. Nothing checks the range: the
// caller must make sure that at + 3 lies inside the vector. Each byte is widened to unsigned
// before shifting, because a byte of 0x80 or more moved up 24 bits would not fit a signed int.
uint32_t TransferBigEndian(const std::vector<uint8_t>& bytes, size_t at)
{
    return (uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) | (uint32_t{bytes[at + 2]} << 8) |
           uint32_t{bytes[at + 3]};
}

TEST(SketchViewTransfer, CopyPutsTheFlavoursOfTheSelectionInOneContent)
{
    struct Case {
        const char* name;
        bool text;
        int boxes;
        bool expectText;
    };
    const Case cases[] = {
        {"one text object", true, 0, true},
        {"two objects", false, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TransferScene s;
        if (c.text) {
            auto* text = new CPicText;
            s.frame->AddChild(text, CPicObj::kLast);
            text->SetText(CString(u"Hello"));
            // The text is selected as an object on the stage and is not being edited, so this
            // covers the object copy; copying a range inside a field is tested separately further
            // down.
            text->Select(true, true);
        }
        // The boxes start 400 twips apart and are 200 wide, at 0 to 200 and 400 to 600, so they
        // stay two separate objects with a gap between them.
        for (int i = 0; i < c.boxes; ++i)
            s.AddBox(SRECT{i * 400, i * 400 + 200, 0, 200});
        ASSERT_TRUE(s.view.CanEditCopy());
        s.view.HandleEditCopy();
        EXPECT_TRUE(clip::HasData(stageclipboard::kKestoNativeDrawingDataType));
        EXPECT_TRUE(clip::HasData(stageclipboard::kPNG));
        EXPECT_EQ(c.expectText, clip::HasText());
        if (c.expectText) {
            std::u16string text;
            ASSERT_TRUE(clip::GetText(text));
            EXPECT_EQ(u"Hello", text);
        }
        // The helper joins the enabled state and the menu text. With no step recorded the step
        // name is empty, which is why the expected string ends in a space.
        EXPECT_EQ("off Undo ", s.UndoText()) << "a copy records no step";
    }
}

TEST(SketchViewTransfer, TheCopiedImageIsOnePixelPerTwentyTwipsWithItsMargin)
{
    TransferScene s;
    s.AddBox(SRECT{1000, 1100, 1000, 1040});   // 100 by 40 twips
    s.view.HandleEditCopy();
    std::vector<uint8_t> png;
    ASSERT_TRUE(clip::GetData(stageclipboard::kPNG, png));
    // Width and height are read at offsets 16 and 20, the second read ending at byte 24, so a
    // shorter result has to stop the test here.
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(0, std::memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8));
    // A PNG begins with an 8-byte signature, then the length and type of the IHDR chunk, 4 bytes
    // each, so the width sits at offset 16 and the height at 20. 100 twips make 5 pixels and 40
    // make 2; the margin adds two to each, giving 7 by 4.
    EXPECT_EQ(7u, TransferBigEndian(png, 16));
    EXPECT_EQ(4u, TransferBigEndian(png, 20));
    SBitmap decoded;
    // Decoding the whole image proves that the pixel data agree with the size the header states.
    ASSERT_TRUE(pngfixture::Decode(png, decoded));
    EXPECT_EQ(7, decoded.width);
    EXPECT_EQ(4, decoded.height);
}

TEST(SketchViewTransfer, CutAndPasteAreTwoStepsAndThePasteIsCentred)
{
    TransferScene s;
    s.AddBox(SRECT{0, 400, 0, 200});
    s.view.HandleEditCut();
    // The cut must already have emptied the frame, otherwise the single child counted after the
    // paste could be the original.
    EXPECT_EQ(0, s.Children());
    EXPECT_EQ("on Undo Cut", s.UndoText());
    ASSERT_TRUE(s.view.IsPasteDataAvailable());
    ASSERT_TRUE(s.view.IsPasteInPlaceDataAvailable());
    s.view.HandleEditPaste(true, false);
    EXPECT_EQ("on Undo Paste", s.UndoText());
    ASSERT_EQ(1, s.Children());
    CPicObj* pasted = s.frame->GetFirstChild();
    EXPECT_TRUE(pasted->IsSelected());
    SRECT view;
    s.view.ViewRect(&view, true);
    const SRECT r = s.Bounds(pasted);
    // Centres are compared rather than edges, with a tolerance of 20 twips, which is one pixel, to
    // leave room for rounding.
    EXPECT_NEAR((view.xmin + view.xmax) / 2, (r.xmin + r.xmax) / 2, 20);
    EXPECT_NEAR((view.ymin + view.ymax) / 2, (r.ymin + r.ymax) / 2, 20);

    // Undo runs backwards through the two steps: the first call takes away the pasted object, the
    // second restores the one that was cut. Had both been recorded as one step, the first count
    // would be 1 instead of 0.
    s.view.HandleEditUndo();
    EXPECT_EQ(0, s.Children());
    s.view.HandleEditUndo();
    EXPECT_EQ(1, s.Children()) << "undoing the cut brings the object back";
}

TEST(SketchViewTransfer, ACentredPasteWiderThanTheViewKeepsItsLeftAndTopEdgesOnTheStage)
{
    TransferScene s;
    // This is exactly eight times the zoom the scene starts with (26216 against 3277).
    s.view.Zoom(6554 * 4, nullptr);   // the view shows far less than the box
    s.AddBox(SRECT{0, 11000, 0, 8000});
    s.view.HandleEditCopy();
    s.view.HandleEditPaste(true, false);
    // The copied box is still the first child, so the last child is the pasted one. Centring a box
    // 11000 wide puts its left edge 5500 twips left of the view's centre, which is negative
    // whenever that centre lies below 5500; the paste has to hold such an edge at 0 or more.
    const SRECT r = s.Bounds(s.frame->GetLastChild());
    EXPECT_GE(r.xmin, 0);
    EXPECT_GE(r.ymin, 0);
}

TEST(SketchViewTransfer, PasteInPlaceKeepsPositionsAndTheSnapToPixelSetting)
{
    TransferScene s;
    s.d.doc.SetSnapToPixels(1);
    // None of these coordinates is a multiple of 20, so none lies on a whole pixel. With snapping
    // on, a paste that obeyed the setting would move 1013 to a multiple of 20 and the comparisons
    // below would notice.
    CPicShape* box = s.AddBox(SRECT{1013, 1413, 507, 707});
    const SRECT before = s.Bounds(box);
    s.view.HandleEditCopy();
    s.view.HandleEditPasteInPlace();
    ASSERT_EQ(2, s.Children());
    const SRECT after = s.Bounds(s.frame->GetLastChild());
    EXPECT_EQ(before.xmin, after.xmin);
    EXPECT_EQ(before.ymin, after.ymin);
    EXPECT_EQ(before.xmax, after.xmax);
    // The paste must leave the document's setting on, whatever it does about snapping while it
    // places the object.
    EXPECT_EQ(1, s.d.doc.GetSnapToPixels());
    EXPECT_EQ("on Undo Paste", s.UndoText());
}

TEST(SketchViewTransfer, PasteTellsWhenNothingUsableIsOnTheClipboard)
{
    // An empty expected string means that the paste must do nothing and also say nothing;
    // otherwise exactly one alert with that text is required.
    struct Case {
        const char* name;
        const char* format;
        bool editText;
        const char* expected;
    };
    const Case cases[] = {
        {"unknown data", "Other", false,
         "caution Embedding OLE objects is unsupported. Use File->Import to import media."},
        {"vector art", stageclipboard::kCorvaneMereth, false,
         "caution Could not import the file because the file type is unrecognized."},
        {"only an image while a text is edited", stageclipboard::kPNG, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TransferScene s;
        CPicText* text = nullptr;
        if (c.editText) {
            text = new CPicText;
            s.frame->AddChild(text, CPicObj::kLast);
            text->SetText(CString(u"abc"));
            // With a field active the paste is aimed at the text, so an image has nowhere to go
            // and is passed over without an alert.
            s.view.ActivateText(text);
        }
        clip::Content content;
        content.data[c.format] = {1, 2, 3};
        clip::PutContent(content);
        stagealerts::RecordingAlerts alerts;
        // The count is taken rather than assumed, because the case with a text already has one
        // child and the others have none.
        const int before = s.Children();
        s.view.HandleEditPaste(true, false);
        EXPECT_EQ(before, s.Children());
        if (*c.expected) {
            ASSERT_EQ(1u, alerts.calls.size());
            EXPECT_EQ(c.expected, alerts.calls[0]);
        } else {
            EXPECT_TRUE(alerts.calls.empty());
        }
        if (text) {
            CString now;
            text->GetText(now, false, 0);
            EXPECT_EQ("abc", now.ToUtf8());
        }
    }
}

// Vector artwork of another application on the clipboard, pasted or
// dropped: written to a temporary file of its own ("KestoPallick-..." in the
// temporary folder), imported by the importer that takes it (here a
// plug-in, which draws a box into the frame it is given) in one step, and
// the file removed; with no importer that takes it, the unrecognized-type
// caution and nothing placed.
TEST(SketchViewTransfer, PastedOrDroppedVectorArtIsImportedThroughATemporaryFile)
{
    // The bytes after the line end include a zero, so code that handled the artwork as a C string
    // would pass on 9 of the 12 bytes and fail the comparison with seenBytes.
    const std::vector<uint8_t> artwork{'%', 'P', 'D', 'F', '-', '1', '.', '4', '\n', 0, 1, 2};
    struct Road {
        const char* name;
        std::function<void(TransferScene&)> paste;
        const char* step;
    };
    // Both roads must lead to the same import. The drop brings its own content with it, and its
    // null step means that the name of the undo step is not checked for it.
    const Road roads[] = {
        {"Edit > Paste", [](TransferScene& s) { s.view.HandleEditPaste(true, false); }, "on Undo Paste"},
        {"a drop", [&](TransferScene& s) {
             clip::Content data;
             data.data[stageclipboard::kCorvaneMereth] = artwork;
             s.view.HandleDrop(SPOINT{400, 300}, data);
         }, nullptr},
    };
    for (const bool taken : {true, false})
        for (const Road& road : roads) {
            SCOPED_TRACE(std::string(road.name) + (taken ? ", taken" : ", taken by nothing"));
            TransferScene s;
            clip::Content content;
            content.data[stageclipboard::kCorvaneMereth] = artwork;
            clip::PutContent(content);
            // The plug-in list is scoped to one pass of the loop, so the plug-in of one case
            // cannot answer for the next.
            importtest::ScopedPlugIns plugIns;
            importtest::InProcessPlugIn plugIn;
            std::string seenPath;
            std::vector<uint8_t> seenBytes;
            // This answer alone separates the two halves of the test: when it is false no importer
            // claims the file and the import callback below should not be needed.
            plugIn.canImport = [&](const std::string&) { return taken; };
            plugIn.import = [&](const std::string& path, std::int32_t) {
                seenPath = path;
                // The file has to be read here, during the import, because it is expected to be
                // gone by the time the paste returns.
                std::ifstream in(path, std::ios::binary);
                seenBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
                // The plug-in gets no frame as an argument; it asks the application for the group
                // it is to draw into. A missing group, or one that is not a frame, is reported as
                // a failed import instead of being drawn into.
                CPicShape* group = ZNXKestoApplication::GetInstance()->GetGroup();
                if (!group)
                    return std::int32_t{kZNXImportFailed};
                auto* frame = dynamic_cast<CPicFrame*>(group);
                if (!frame)
                    return std::int32_t{kZNXImportFailed};
                AddDrawingBox(frame, SRECT{0, 400, 0, 400});
                return std::int32_t{kZNXImportDone};
            };
            plugIns.Add(plugIn);
            stagealerts::RecordingAlerts alerts;
            road.paste(s);
            if (!taken) {
                EXPECT_EQ(0, s.Children());
                ASSERT_EQ(1u, alerts.calls.size());
                EXPECT_EQ("caution Could not import the file because the file type is unrecognized.",
                          alerts.calls[0]);
                // The checks that follow need a path seen by the plug-in, and in this case
                // seenPath is still empty.
                continue;
            }
            EXPECT_TRUE(alerts.calls.empty());
            EXPECT_EQ(1, plugIn.importCalls);
            const std::filesystem::path file(seenPath);
            EXPECT_EQ(file.parent_path(), std::filesystem::temp_directory_path());
            // Searching backwards from position 0 can match only at the very start, so this tests
            // that the name begins with the prefix; whatever follows it is left open.
            EXPECT_EQ(file.filename().string().rfind("KestoPallick-", 0), 0u) << seenPath;
            EXPECT_EQ(seenBytes, artwork);
            EXPECT_FALSE(std::filesystem::exists(file)) << "the temporary file goes";
            EXPECT_EQ(1, s.Children());
            if (road.step)
                EXPECT_EQ(road.step, s.UndoText());
        }
}

// The Library panel's paste: the copied objects' library items arrive in
// one Paste step, the objects do not; images and text on the clipboard
// paste nothing there.
TEST(SketchViewTransfer, ALibraryPasteBringsOnlyTheItemsOfCopiedObjects)
{
    // Counts the library items that the filter value 2 selects, which here are the symbols. The
    // sound test passes 4 to get its media items.
    auto symbols = [](TransferScene& scene) {
        std::vector<CLibraryItem*> items;
        scene.d.doc.BuildLibraryItemList(items, 2);
        return items.size();
    };
    TransferScene target;  // made first: a new scene empties the clipboard
    TransferScene source;
    source.AddBox(SRECT{0, 200, 0, 200});
    CString name(u"Tile");
    // Turns the selected box into a symbol, so that what is copied next is an object that depends
    // on a library item.
    ASSERT_NE(nullptr, source.view.DoConvertToSymbol(0, name, 0, kNoParentID, false, nullptr));
    ASSERT_EQ(1u, symbols(source));
    source.view.HandleEditCopy();

    // The target gets a box of its own, so the count of 1 below means that this box is still there
    // and nothing joined it; a pasted instance would make it 2.
    target.AddBox(SRECT{0, 200, 0, 200});
    stagealerts::RecordingAlerts alerts;
    // The second argument makes this a paste into the Library panel; the stage pastes in the other
    // tests pass false.
    target.view.HandleEditPaste(true, true);
    EXPECT_EQ(1u, symbols(target));
    EXPECT_EQ(1, target.Children()) << "no object arrives on the stage";
    EXPECT_EQ("on Undo Paste", target.UndoText());

    for (const char* kind : {"image", "text"}) {
        SCOPED_TRACE(kind);
        // A fresh scene has an empty undo history, so a paste that wrongly recorded a step would
        // show in the undo text. It also empties the clipboard, so the content has to be put there
        // afterwards.
        TransferScene other;
        clip::Content content;
        if (std::string(kind) == "image") {
            content.data[stageclipboard::kPNG] = {1, 2, 3};
        } else {
            content.hasText = true;
            content.text = u"words";
        }
        clip::PutContent(content);
        other.view.HandleEditPaste(true, true);
        EXPECT_EQ(0, other.Children());
        EXPECT_EQ("off Undo ", other.UndoText());
    }
    // Checked once at the end, this covers the paste that brought the symbol as well as the two
    // that brought nothing: none of them may raise an alert.
    EXPECT_TRUE(alerts.calls.empty());
}

TEST(SketchViewTransfer, TextPastesIntoTheEditedFieldAndAsANewTextOnTheStage)
{
    TransferScene s;
    clip::PutText(u"xy");
    s.view.HandleEditPaste(true, false);
    ASSERT_EQ(1, s.Children());
    auto* made = dynamic_cast<CPicText*>(s.frame->GetFirstChild());
    ASSERT_NE(nullptr, made);
    CString got;
    made->GetText(got, false, 0);
    EXPECT_EQ("xy", got.ToUtf8());

    s.view.ActivateText(made);
    // Position 2 with length 0 is a caret behind "xy", so the pasted "z" is inserted there and
    // replaces nothing.
    made->Select(2, 0, false);
    clip::PutText(u"z");
    ASSERT_TRUE(s.view.IsPasteDataAvailable());
    s.view.HandleEditPaste(true, false);
    made->GetText(got, false, 0);
    EXPECT_EQ("xyz", got.ToUtf8());
    // Still one child: the second paste went into the field and did not make another text object.
    EXPECT_EQ(1, s.Children());
}

// A "KsHd" payload of the steps' clip records.
std::vector<uint8_t> TransferHistoryPayload(const std::vector<TransactionDescriptor>& steps)
{
    CMemFile file;
    const uint32_t n = static_cast<uint32_t>(steps.size());
    // The step count comes first, as four bytes with the lowest first; two steps give 02 00 00 00.
    // The records follow without separators.
    const uint8_t count[4] = {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16),
                              static_cast<uint8_t>(n >> 24)};
    file.Write(count, 4);
    for (const TransactionDescriptor& step : steps)
        step.WriteClipFile(file);
    // The bytes are copied into a vector of their own before the local file goes out of scope.
    const uint8_t* data = file.GetData();
    return std::vector<uint8_t>(data, data + file.GetLength());
}

// Copy inside a field puts the selection as plain text and as a text object
// with its styles: pasted into another field it keeps its size, pasted in
// place on the stage it stands where the selection stood.
TEST(SketchViewTransfer, ACopiedTextSelectionKeepsItsStylesAndItsPlace)
{
    TransferScene s;
    auto* source = new CPicText;
    s.frame->AddChild(source, CPicObj::kLast);
    source->SetText(CString(u"Hello World"));
    MATRIX at;
    MatrixIdentity(&at);
    // Moves the field away from the origin, so a paste in place that ignored the field's matrix
    // would land visibly elsewhere.
    at.tx = 1000;
    at.ty = 600;
    source->matrix = at;
    // In "Hello World" position 6 with length 5 is "World".
    source->Select(6, 5, false);
    CTextStyle big;
    big.size = 30 * 20;
    // The mask limits the change to the size, so the other members of the style object are not
    // applied. The size is in twips: 30 points times 20 is 600.
    source->ApplyStyle(&big, CTextStyle::kSize, true);
    auto* target = new CPicText;
    s.frame->AddChild(target, CPicObj::kLast);
    target->SetText(CString(u"ab"));

    s.view.ActivateText(source);
    // Selected again after activation, so the copied range does not depend on what activating a
    // field does to its selection.
    source->Select(6, 5, false);
    SPOINT top{}, bottom{};
    // Records where the selection begins on the stage, with the field's matrix applied. It has to
    // be taken before the copy and the later edits, and it is what the pasted object's corner is
    // compared with at the end.
    source->GetTextCursorPos(&source->matrix, &top, &bottom);
    s.view.HandleEditCopy();
    std::u16string plain;
    ASSERT_TRUE(clip::GetText(plain));
    EXPECT_EQ(u"World", plain);
    ASSERT_TRUE(clip::HasData(stageclipboard::kKestoNativeDrawingDataType));

    s.view.ActivateText(target);
    // A caret between "a" and "b".
    target->Select(1, 0, false);
    s.view.HandleEditPaste(true, false);
    CString got;
    target->GetText(got, false, 0);
    EXPECT_EQ("aWorldb", got.ToUtf8());
    CTextStyle style;
    // The inserted word takes up positions 1 to 5 of "aWorldb", so position 2 lies well inside it
    // and the size found there is that of the pasted text, not of its neighbours.
    target->GetStyleFromPos(&style, 2);
    EXPECT_EQ(30 * 20, style.size);
    EXPECT_EQ(2, s.Children()) << "nothing new on the stage";
    // One undo must take out the whole insertion, text and style together.
    s.view.HandleEditUndo();
    target->GetText(got, false, 0);
    EXPECT_EQ("ab", got.ToUtf8());

    // Editing has to end first; while a field is active a paste goes into the field, as the one
    // above did.
    s.view.ActivateText(nullptr);
    s.view.HandleEditPasteInPlace();
    ASSERT_EQ(3, s.Children());
    auto* placed = dynamic_cast<CPicText*>(s.frame->GetLastChild());
    ASSERT_NE(nullptr, placed);
    placed->GetText(got, false, 0);
    EXPECT_EQ("World", got.ToUtf8());
    placed->GetStyleFromPos(&style, 0);
    EXPECT_EQ(30 * 20, style.size);
    const SRECT r = s.Bounds(placed);
    // Within 60 twips, or three pixels, since a caret position and the bounds of a text object
    // need not agree exactly.
    EXPECT_NEAR(top.x, r.xmin, 60);
    EXPECT_NEAR(top.y, r.ymin, 60);
}

TEST(SketchViewTransfer, HistoryStepsReplayUnderTheirOwnKindOrAsOnePaste)
{
    // A single step keeps its own type, 30, and runs the script stored in its record. Several
    // steps run as one step of type 24, with the scripts joined and each ended by a carriage
    // return.
    struct Case {
        const char* name;
        int steps;
        int expectedType;
        const char* expectedScript;
    };
    const Case cases[] = {
        {"one step", 1, 30, "one();"},
        {"two steps", 2, 24, "one();\rtwo();\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TransferScene s;
        std::vector<TransactionDescriptor> steps;
        for (int i = 0; i < c.steps; ++i) {
            TransactionDescriptor step(30);
            step.SetJavascript(CString(i == 0 ? u"one();" : u"two();"));
            steps.push_back(step);
        }
        clip::Content content;
        content.data[stageclipboard::kHistoryDataType] = TransferHistoryPayload(steps);
        content.hasText = true;
        // This is the text Copy Steps puts beside its records, with every script ended by a
        // carriage return. For one step the expected script has no such ending, which shows that
        // it comes from the record and not from this text.
        content.text = c.steps == 1 ? u"one();\r" : u"one();\rtwo();\r";
        clip::PutContent(content);
        stagealerts::RecordingAlerts alerts;
        std::vector<std::pair<int, std::string>> ran;
        // The runner stands in for running the script: it notes type and script, and returns true
        // for success without touching the document.
        auto previous = stageclipboard::SetScriptRunner([&](const TransactionDescriptor& d, CDocumentPage*) {
            ran.emplace_back(d.GetEditType(), d.GetJavascript().ToUtf8());
            return true;
        });
        s.view.HandleEditPaste(true, false);
        // The earlier runner goes back before any assertion can leave the test, because the lambda
        // refers to local variables that would then be gone.
        stageclipboard::SetScriptRunner(previous);
        EXPECT_TRUE(alerts.calls.empty()) << "copied in this session: nothing to ask";
        // Even two steps must reach the runner in a single call.
        ASSERT_EQ(1u, ran.size());
        EXPECT_EQ(c.expectedType, ran[0].first);
        EXPECT_EQ(c.expectedScript, ran[0].second);
    }
}

// Steps this process never wrote came from outside, with a script of their
// own or without one; so do steps it wrote beside a text that is not what
// Copy Steps put with them (another program may pair the two): the script
// that would run (the step's, or the clipboard's text pasted with several
// steps) waits for the user's yes.
TEST(SketchViewTransfer, HistoryStepsFromOutsideRunOnlyWhenTheUserAgrees)
{
    // A payload of records named "Step" of type 30 with the given scripts.
    auto payloadOf = [](const std::vector<std::u16string>& scripts) {
        std::vector<uint8_t> payload;
        auto u32 = [&](uint32_t n) {
            for (int i = 0; i < 4; ++i)
                payload.push_back(static_cast<uint8_t>(n >> (8 * i)));
        };
        auto units = [&](const std::u16string& s) {
            // The length counts UTF-16 units, not bytes: "Step" is written as 4 followed by 8
            // bytes.
            u32(static_cast<uint32_t>(s.size()));
            for (char16_t u : s) {
                payload.push_back(static_cast<uint8_t>(u));
                payload.push_back(static_cast<uint8_t>(u >> 8));
            }
        };
        u32(static_cast<uint32_t>(scripts.size()));
        for (const std::u16string& script : scripts) {
            units(u"Step");
            units(u"");
            units(script);
            payload.push_back(0);
            u32(30);
        }
        return payload;
    };
    // Records this process wrote, of type 30 with the given scripts.
    auto ownPayloadOf = [](const std::vector<std::u16string>& scripts) {
        std::vector<TransactionDescriptor> steps;
        for (const std::u16string& script : scripts) {
            TransactionDescriptor step(30);
            step.SetJavascript(CString(script));
            steps.push_back(step);
        }
        return TransferHistoryPayload(steps);
    };
    struct Case {
        const char* name;
        bool own;
        std::vector<std::u16string> scripts;
        const char16_t* text;
    };
    // For the two steps of this session the matching text would be "one();\rtwo();\r". The later
    // cases depart from it by as little as one missing carriage return or an added line feed, so
    // the comparison has to be exact.
    const Case cases[] = {
        {"one step with a script", false, {u"planted();"}, u"planted();"},
        {"two steps without scripts", false, {u"", u""}, u"planted();"},
        {"a script and an empty step", false, {u"", u"planted();"}, u"planted();"},
        {"two steps of this session, another text", true, {u"one();", u"two();"}, u"planted();"},
        {"their scripts and more", true, {u"one();", u"two();"}, u"one();\rtwo();\rplanted();\r"},
        {"one script missing", true, {u"one();", u"two();"}, u"one();\r"},
        {"no last line end", true, {u"one();", u"two();"}, u"one();\rtwo();"},
        {"other line ends", true, {u"one();", u"two();"}, u"one();\r\ntwo();\r\n"},
        {"one step of this session, another text", true, {u"one();"}, u"planted();\r"},
    };
    for (const Case& c : cases) {
        for (bool yes : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (yes ? ", yes" : ", no"));
            TransferScene s;
            clip::Content content;
            content.data[stageclipboard::kHistoryDataType] = c.own ? ownPayloadOf(c.scripts) : payloadOf(c.scripts);
            content.hasText = true;
            content.text = c.text;
            clip::PutContent(content);
            stagealerts::RecordingAlerts alerts;
            // The recorder also plays the user: this is the answer it gives to the question.
            alerts.yes = yes;
            int ran = 0;
            auto previous = stageclipboard::SetScriptRunner([&](const TransactionDescriptor&, CDocumentPage*) {
                ++ran;
                return true;
            });
            s.view.HandleEditPaste(true, false);
            stageclipboard::SetScriptRunner(previous);
            // One question for each paste, however many steps it holds, and the runner is called
            // once after a yes and not at all after a no.
            EXPECT_EQ(1u, alerts.calls.size());
            EXPECT_EQ(yes ? 1 : 0, ran);
        }
    }
}

// With nothing to redo, Redo offers the newest repeatable step again and
// replays its script on the page; a redo step wins, and without a script
// runner there is nothing to offer.
TEST(SketchViewTransfer, RedoRepeatsTheNewestStepWhenNothingIsLeftToRedo)
{
    TransferScene s;
    s.AddBox(SRECT{0, 200, 0, 200});
    // Stays unselected, so the Delete below removes only the first box and this one is left to be
    // selected later.
    CPicShape* other = AddDrawingBox(s.frame, SRECT{400, 600, 0, 200});
    s.view.HandleEditClear();
    auto redoText = [&] {
        CString text;
        const bool on = s.view.CanEditRedo(text);
        return (on ? "on " : "off ") + text.ToUtf8();
    };
    EXPECT_EQ("off Redo ", redoText()) << "no script runner";

    std::vector<std::pair<int, CDocumentPage*>> ran;
    auto previous = stageclipboard::SetScriptRunner([&](const TransactionDescriptor& d, CDocumentPage* page) {
        ran.emplace_back(d.GetEditType(), page);
        return true;
    });
    // The runner is now there and the Delete is repeatable, but the deleted box was the whole
    // selection, so the command has nothing to act on and stays off.
    EXPECT_EQ("off Redo ", redoText()) << "a Delete with nothing selected";
    other->Select(true, true);
    EXPECT_EQ("on Repeat Delete", redoText());
    // Only the recording runner is called, so the document does not change and the first Delete
    // stays the newest step to undo.
    s.view.HandleEditRedo();
    ASSERT_EQ(1u, ran.size());
    EXPECT_EQ(30, ran[0].first);
    EXPECT_EQ(&s.d.scene, ran[0].second);

    ran.clear();
    s.view.HandleEditUndo();
    // Now there is a real step to redo. The command's text changes from Repeat to Redo, and
    // running it must not reach the script runner.
    EXPECT_EQ("on Redo Delete", redoText());
    s.view.HandleEditRedo();
    EXPECT_TRUE(ran.empty()) << "a redo is no repeat";
    EXPECT_FALSE(CSketchView::RepeatPage(nullptr));
    stageclipboard::SetScriptRunner(previous);
}

TEST(SketchViewTransfer, AHistoryPayloadStatingMoreStepsThanItHoldsReadsNothing)
{
    std::vector<TransactionDescriptor> steps;
    // In turn: no bytes at all, too few for the four-byte count, a count of 2147483647 with three
    // bytes behind it, and a count of 2 with only one record. An empty record takes three lengths
    // of 4 bytes, one byte and a 4-byte type, 17 in all. The huge count must fail without room
    // being set aside for that many steps.
    const std::vector<std::vector<uint8_t>> payloads = {
        {},
        {1, 0},
        {0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3},
        {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& payload : payloads)
        EXPECT_FALSE(stageclipboard::ReadHistorySteps(payload, steps));
}

TEST(SketchViewTransfer, DuplicateLiftsAShapePartAndPlacesItsCopyTenPixelsOff)
{
    TransferScene s;
    // A frame is itself a shape, so the rectangle is drawn straight into the frame's own artwork
    // and the frame has no children yet.
    auto* drawing = static_cast<CPicShape*>(s.frame);
    AddFilledRect(drawing, SRECT{0, 400, 0, 400}, kRed);
    // Selects the loose artwork inside the shape; no object on the stage is selected.
    ShapeSelectAll(&drawing->shape, 1);
    ASSERT_TRUE(s.view.CanEditDuplicate());
    s.view.HandleEditDuplicate();
    EXPECT_EQ("on Undo Duplicate", s.UndoText());
    // The lifted part and its copy, both drawing objects of their own.
    ASSERT_EQ(2, s.Children());
    CPicObj* copy = s.frame->GetLastChild();
    EXPECT_TRUE(copy->IsSelected());
    EXPECT_FALSE(s.frame->GetFirstChild()->IsSelected());
    const SRECT original = s.Bounds(s.frame->GetFirstChild());
    const SRECT moved = s.Bounds(copy);
    // Ten pixels of 20 twips each make 200 twips, in both directions.
    EXPECT_EQ(original.xmin + 200, moved.xmin);
    EXPECT_EQ(original.ymin + 200, moved.ymin);
}

TEST(SketchViewTransfer, AnUndoneDuplicateLeavesTheObjectsAsTheyWereAndCanBeRepeated)
{
    TransferScene s;
    s.AddBox(SRECT{0, 400, 0, 400});
    s.AddBox(SRECT{1000, 1400, 0, 400});
    // A text dump of the whole document, so the comparison after the undo also catches changes
    // other than a wrong number of objects.
    const std::string before = XKSDocumentDump(&s.d.doc);
    s.view.HandleEditDuplicate();
    ASSERT_EQ(4, s.Children());
    s.view.HandleEditUndo();
    EXPECT_EQ(2, s.Children());
    EXPECT_EQ(before, XKSDocumentDump(&s.d.doc));
    // Selects explicitly, so the second duplicate does not depend on the selection the undo leaves
    // behind.
    s.view.SelectAll(true, false, false, nullptr, false);
    s.view.HandleEditDuplicate();
    EXPECT_EQ(4, s.Children());
}

TEST(SketchViewTransfer, ADuplicateWhoseCopiesCannotBeReadPlacesNothing)
{
    // Overrides the step that reads the copied objects back from their bytes and makes it fail, a
    // failure that valid objects would not produce by themselves.
    struct FailingView : TestSketchView {
        bool ReadTransferObjects(CDocumentPage*, const std::vector<uint8_t>&, TVectorOfPicObj&) override
        {
            return false;
        }
    };
    // Put together by hand because TransferScene holds a plain TestSketchView, which has no
    // failing read.
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    layer->SetCurrent();
    FailingView view;
    view.SetPage(&d.scene);
    auto* box = new CPicShape(false);
    layer->FindFrame(0)->AddChild(box, CPicObj::kLast);
    AddFilledRect(box, SRECT{0, 400, 0, 400}, kRed);
    box->SetObjectBits(CPicShape::kDrawingObject);
    box->Select(true, true);
    const SRECT before = [&] {
        CPicBounds b;
        box->GetBounds(&b, false, true);
        return b.m_rect;
    }();
    EXPECT_NO_THROW(view.HandleEditDuplicate());
    EXPECT_EQ(box, layer->FindFrame(0)->GetFirstChild());
    // Being the first child and having no sibling, the box is alone in the frame: the failed
    // duplicate added nothing and did not replace it.
    EXPECT_EQ(nullptr, box->GetNext());
    EXPECT_TRUE(box->IsSelected());
    CPicBounds after;
    box->GetBounds(&after, false, true);
    EXPECT_EQ(before.xmin, after.m_rect.xmin) << "nothing moved";
}

TEST(SketchViewTransfer, ATemporaryImageFileIsNewPrivateAndNeverAPlantedOne)
{
    // A file that already has the bare prefix as its name. The new file must get a different name
    // and not write into this one.
    const std::filesystem::path planted = std::filesystem::temp_directory_path() / "KestoPNG";
    {
        std::ofstream out(planted, std::ios::binary | std::ios::trunc);
        out << "planted";
    }
    const std::string path = stageclipboard::CreateTempFile("KestoPNG", {1, 2, 3});
    ASSERT_FALSE(path.empty());
    EXPECT_NE(planted.string(), path);
    struct stat info{};
    // Unlike stat, lstat does not follow a symbolic link, so a link at this path would fail the
    // check for a regular file.
    ASSERT_EQ(0, lstat(path.c_str(), &info));
    EXPECT_TRUE(S_ISREG(info.st_mode));
    // Read and write for the owner, nothing for group and others.
    EXPECT_EQ(0600u, info.st_mode & 0777u);
    EXPECT_EQ(3, info.st_size);
    std::filesystem::remove(path);
    std::filesystem::remove(planted);
    // Without bytes there is nothing to write, and the empty path tells the caller that no file
    // was made.
    EXPECT_TRUE(stageclipboard::CreateTempFile("KestoPNG", {}).empty());
}

// Counts the Library panel's item-list refreshes of a document.
struct TransferLibraryHeard : orrin::messaging::Listener<const InvalidateItemListMessage&> {
    // Listening begins at construction, so a listener has to be made after the scene and before
    // the action it is meant to observe.
    explicit TransferLibraryHeard(CSketchDoc& doc) { ListenTo(doc.GetLibraryController()->m_itemListBroadcaster); }
    int times = 0;
    void ListenToMessage(const InvalidateItemListMessage&) override { ++times; }
};

// Dropped or pasted image files: PNG, JPEG and GIF become bitmap items told apart
// by their bytes (a JPEG keeps its file for publishing); anything else, a
// damaged JPEG included, places nothing.
TEST(SketchViewTransfer, ImageFilesArePlacedByWhatTheyHold)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kesto-place-image-test";
    std::filesystem::create_directories(folder);
    const std::vector<uint8_t> jpeg = jpegfixture::Make({});
    const uint32_t pixels[8 * 4] = {};
    const std::vector<uint8_t> png = pngfixture::Encode(pixels, 8, 4, 8 * 4);
    ASSERT_FALSE(png.empty());
    // The first 20 bytes still look like the start of a JPEG, so the file has to be turned down
    // because it cannot be decoded, not because its type is unknown.
    std::vector<uint8_t> cutJpeg(jpeg.begin(), jpeg.begin() + 20);
    // Two by two red pixels.
    const std::vector<uint8_t> gif{'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0, 0x80, 0, 0, 0xFF, 0, 0, 0, 0, 0,
                                   0x2C, 0, 0, 0, 0, 2, 0, 2, 0, 0, 2, 2, 0x84, 0x51, 0, 0x3B};
    // Width and height default to 8 by 4, the size of the JPEG and PNG samples; only the GIF case
    // states its own. They are not looked at in the cases that place nothing.
    struct Case {
        const char* name;
        const char* file;
        std::vector<uint8_t> bytes;
        bool placed;
        bool keepsJpeg;
        int width = 8;
        int height = 4;
    };
    const Case cases[] = {
        {"a JPEG", "photo.jpg", jpeg, true, true},
        {"a JPEG named otherwise", "photo.png", jpeg, true, true},
        {"a PNG", "image.png", png, true, false},
        {"a GIF", "dot.gif", gif, true, false, 2, 2},
        {"a damaged JPEG", "cut.jpg", cutJpeg, false, false},
        {"a cut GIF", "cut.gif", {gif.begin(), gif.begin() + 24}, false, false},
        {"a text", "notes.txt", {'h', 'i'}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TransferScene s;
        const std::filesystem::path path = folder / c.file;
        {
            // The inner block closes the stream, so all bytes are on disk before the view opens
            // the file.
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
        }
        TransferLibraryHeard heard(s.d.doc);
        EXPECT_EQ(c.placed, s.view.PlaceImageFile(CString::FromUtf8(path.string()), CString(u"Picture")));
        // The listener must hear something exactly when a picture was placed: a refused file may
        // not refresh the panel either.
        EXPECT_EQ(c.placed, heard.times > 0) << "the Library panel hears of a new item";
        EXPECT_EQ(c.placed ? 1u : 0u, s.d.doc.GetLibraryController()->GetItems().size());
        CPicObj* placed = s.frame->GetFirstChild();
        ASSERT_EQ(c.placed, placed != nullptr);
        if (!placed)
            continue;
        ASSERT_TRUE(placed->IsPicBitmap());
        CMediaBits* item = static_cast<CPicBitmap*>(placed)->GetHeldBits();
        ASSERT_NE(nullptr, item);
        EXPECT_EQ(CString(u"Picture"), item->GetLabel());
        EXPECT_EQ(c.width, item->bitmap.width);
        EXPECT_EQ(c.height, item->bitmap.height);
        // The bitmap's frame is in twips, 20 to a pixel, so 8 pixels make 160 and the GIF's 2 make
        // 40.
        EXPECT_EQ(c.width * 20, item->bitmap.frame.xmax - item->bitmap.frame.xmin);
        // A JPEG item keeps as many bytes as the file had, even when the file was named .png; the
        // other formats keep none.
        EXPECT_EQ(c.keepsJpeg ? static_cast<int32_t>(jpeg.size()) : 0, item->jpegDataLength);
        EXPECT_TRUE(placed->IsSelected());
    }
    std::filesystem::remove_all(folder);
}

// A mono 16-bit WAV file of `frames` frames at `rate`.
std::vector<uint8_t> TransferWavBytes(uint32_t rate, uint32_t frames)
{
    std::vector<uint8_t> out;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    // Appends exactly four characters without the terminating zero, so a shorter tag needs its
    // padding, as in "fmt ".
    auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
    tag("RIFF");
    // The RIFF size leaves out its own first 8 bytes. The header takes 44, so 36 remain plus two
    // bytes for each frame: 8 frames give 36 + 16 = 52.
    u32(36 + frames * 2);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    // Bytes per second: one channel of two bytes for each frame.
    u32(rate * 2);
    u16(2);
    u16(16);
    tag("data");
    u32(frames * 2);
    for (uint32_t i = 0; i < frames; ++i)
        u16(static_cast<uint16_t>(i * 100));
    return out;
}

TEST(SketchViewTransfer, SoundFilesBecomeSoundItemsOfTheLibrary)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kesto-import-sound-test";
    std::filesystem::create_directories(folder);
    // The stream is local, so it is closed by the time the caller receives the path and hands it
    // to the import.
    auto write = [&](const char* name, const std::vector<uint8_t>& bytes) {
        std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return CString::FromUtf8((folder / name).string());
    };
    TransferScene s;
    auto media = [&] {
        std::vector<CLibraryItem*> items;
        s.d.doc.BuildLibraryItemList(items, 4);
        return items;
    };
    TransferLibraryHeard heard(s.d.doc);
    CMediaSound* sound = s.view.ImportSoundFile(write("beep.wav", TransferWavBytes(11025, 8)), CString(u"beep.wav"));
    ASSERT_NE(nullptr, sound);
    EXPECT_GE(heard.times, 1);
    EXPECT_TRUE(s.d.doc.GetLibraryController()->GetItems().Contains(sound));
    // Comparing the whole list shows both that the sound is filed as media and that no second item
    // came with it.
    EXPECT_EQ(std::vector<CLibraryItem*>{sound}, media());
    EXPECT_EQ(CString(u"beep.wav"), sound->GetLabel());
    EXPECT_EQ(11025, sound->sound.Rate());
    EXPECT_EQ(8u, sound->sound.nSamples);
    EXPECT_EQ(0, s.Children()) << "a sound is not placed";
    EXPECT_EQ(nullptr, s.view.ImportSoundFile(write("notes.txt", {'h', 'i'}), CString(u"notes.txt")));
    // The refused text file returned null and must not have left an item in the library either.
    EXPECT_EQ(1u, media().size());
    std::filesystem::remove_all(folder);
}

// A dropped FLV file becomes an embedded video of the library with its
// instance placed and selected; other files place nothing.
TEST(SketchViewTransfer, VideoFilesBecomeEmbeddedVideosOnTheStage)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kesto-place-video-test";
    std::filesystem::create_directories(folder);
    const std::u16string flv = (folder / "clip.flv").u16string();
    {
        // Spark pictures of 320 x 240.
        const uint8_t frame[] = {0x00, 0x00, 0x80, 0x02, 0x80, 0xAA, 0xBB};
        GorvikFile file;
        ASSERT_TRUE(file.Open(flv.c_str(), true));
        // The pictures stand at times 0, 100 and 200, and the first must be the key frame, since
        // inter frames build on a picture before them.
        for (int i = 0; i < 3; ++i)
            file.WriteVideoMessage(i * 100, GorvikFile::kCodecSpark,
                                   i == 0 ? GorvikFile::kKeyFrame : GorvikFile::kInterFrame, frame, sizeof frame);
        file.Close();
    }
    std::ofstream(folder / "notes.flv") << "not a video";
    TransferScene s;
    TransferLibraryHeard heard(s.d.doc);
    // The video import's wizard, answered: embed the one clip, placed.
    static std::u16string chosen;
    chosen = flv;
    CVideoImport::SetWizardProc([](CSketchDoc*, const CString& path, bool, CWizardDataCollection& answers, CSedrinVideoImportEncoder&, CString& out) {
        answers.ReplaceNumber("deploymethod", CVideoImport::kDeployEmbed);
        CWizardDataCollection clip;
        clip.ReplaceString("clipname", "clip");
        answers.ReplaceCollection("clip", clip);
        out = path;
        // Agrees only to the expected file; for any other path the wizard answers 0.
        return CString(chosen) == path ? 1 : 0;
    });
    EXPECT_FALSE(s.view.PlaceVideoFile(CString((folder / "notes.flv").u16string()), CString(u"notes.flv")));
    EXPECT_EQ(0, s.Children());
    ASSERT_TRUE(s.view.PlaceVideoFile(CString(flv), CString(u"clip.flv")));
    ASSERT_EQ(1, s.Children());
    auto* placed = dynamic_cast<CPicVideoStream*>(s.frame->GetFirstChild());
    ASSERT_NE(nullptr, placed);
    EXPECT_TRUE(placed->IsSelected());
    CMediaVideoStream* video = placed->MediaVideoStream();
    ASSERT_NE(nullptr, video);
    EXPECT_EQ(CString(u"clip.flv"), video->GetLabel());
    EXPECT_EQ(320, video->width);
    EXPECT_TRUE(s.d.doc.GetLibraryController()->GetItems().Contains(video));
    EXPECT_GE(heard.times, 1);
    // The wizard callback is shared by the whole process, so it is taken out again before later
    // tests run.
    CVideoImport::SetWizardProc(nullptr);
    std::filesystem::remove_all(folder);
}

// A shape pasted onto a span of one frame is refused: a path needs two
// frames. (The real spans' pastes are in the motion tests.)
TEST(SketchViewTransfer, AShapeOnAOneFrameTweenSpanIsRefused)
{
    TransferScene s;
    s.AddBox(SRECT{0, 200, 0, 200});
    // The copy is made while the first layer is still current; adding the span layer afterwards
    // only changes where the paste goes.
    s.view.HandleEditCopy();
    CPicFrame* span = s.AddMotionSpanLayer(1);
    stagealerts::RecordingAlerts alerts;
    s.view.HandleEditPaste(true, false);
    ASSERT_EQ(1u, alerts.calls.size());
    EXPECT_EQ("caution A path can only be applied to a tween span with 2 or more frames.", alerts.calls[0]);
    // The refusal must come with an untouched span, not only with the alert.
    EXPECT_EQ(nullptr, span->GetFirstChild());
}

} // namespace

namespace {

// Seeds of the paste and drop targets, from what a copy puts on the
// clipboard: KESTO_SEED_DIR=... --gtest_also_run_disabled_tests. The paste
// target's first byte: the format (0 PNG, 1 text, 2 drawing), 0x08 in
// place, 0x10 into the edited field; the drop target's: 0 container,
// 1 drawing, 2 PNG, 3 text, and the drop point above.
TEST(SketchViewTransfer, DISABLED_WritePasteAndDropFuzzSeeds)
{
    // The prefix DISABLED_ keeps this out of normal runs, since it writes files instead of
    // testing; without the variable it stops at once.
    const char* dir = std::getenv("KESTO_SEED_DIR");
    ASSERT_NE(dir, nullptr);
    const fs::path paste = fs::path(dir) / "paste-corpus";
    const fs::path drop = fs::path(dir) / "drop-corpus";
    fs::create_directories(paste);
    fs::create_directories(drop);
    // Writes one control byte and then the raw payload.
    auto save = [](const fs::path& path, uint8_t how, const std::vector<uint8_t>& bytes) {
        std::ofstream out(path, std::ios::binary);
        out.put(static_cast<char>(how));
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    // Text seeds hold UTF-16 units with the low byte first.
    auto units = [](const std::u16string& text) {
        std::vector<uint8_t> bytes;
        for (char16_t c : text) {
            bytes.push_back(static_cast<uint8_t>(c));
            bytes.push_back(static_cast<uint8_t>(c >> 8));
        }
        return bytes;
    };
    std::vector<uint8_t> drawing, png, styled;
    {
        // The bytes have to be fetched from the clipboard before the next scene is made, because
        // its constructor empties it.
        TransferScene s;
        s.AddBox(SRECT{0, 400, 0, 200});
        s.view.HandleEditCopy();
        ASSERT_TRUE(clip::GetData(stageclipboard::kKestoNativeDrawingDataType, drawing));
        ASSERT_TRUE(clip::GetData(stageclipboard::kPNG, png));
    }
    {
        TransferScene s;
        auto* source = new CPicText;
        s.frame->AddChild(source, CPicObj::kLast);
        source->SetText(CString(u"Hello World"));
        s.view.ActivateText(source);
        source->Select(6, 5, false);
        s.view.HandleEditCopy();
        ASSERT_TRUE(clip::GetData(stageclipboard::kKestoNativeDrawingDataType, styled));
        s.view.ActivateText(nullptr);
    }
    save(paste / "png", 0x00, png);
    save(paste / "text", 0x01, units(u"Pasted text\rtwo lines"));
    save(paste / "drawing", 0x02, drawing);
    // 0x0A is 0x02 for a drawing with 0x08 for in place; in the same way 0x12 and 0x11 add 0x10
    // for the edited field to a drawing and to text.
    save(paste / "drawing-in-place", 0x0A, drawing);
    save(paste / "styled-text-into-a-field", 0x12, styled);
    save(paste / "text-into-a-field", 0x11, units(u"typed"));
    save(paste / "png-and-text", 0x04, png);
    // The lowest two bits hold the kind, and the drop point is two numbers of three bits above
    // them, each from 0 to 7. Here 3 and 2 give 12 + 64 = 0x4C, and the PNG seed uses the largest
    // value for both, 0xFE.
    save(drop / "container", 0x00 | (3 << 2) | (2 << 5), drawing);
    save(drop / "drawing", 0x01, drawing);
    save(drop / "png", 0x02 | (7 << 2) | (7 << 5), png);
    save(drop / "text", 0x03 | (1 << 2), units(u"Dropped"));
    clip::PutContent({});
}

} // namespace
