// Rich text to classic text. Rich text containers are read from documents
// but no longer edited: once a document (or clipboard document) of the
// folder format has been read, every container is laid out by the live
// stage, described as one classic text element of the folder vocabulary,
// and replaced by a classic text built from that description.
//
// The description is outside input: it is parsed with a bound on nesting
// and on its length, each sibling is visited once, and a description that
// does not parse gives an empty classic text.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "mivrel/String.h"
#include "playerengine/Geometry.h"

class CDocumentModel;
class CPicText;
class CPicVeldsparText;
class CTextStyle;
class ChangedConnectionTracker;

namespace veldspar2classic {

// The texts of the message shown after a conversion.
extern const char* const kConvertedMessage;
extern const char* const kConvertedTransformsMessage;

// Converts every container of the document and shows one message (forced
// as a dialog when `showMessage`). Nothing without containers or without a
// live-stage player; a container the live stage gives no description of
// is kept. Answers the number of containers converted.
int ChangeAllToClassic(CDocumentModel* doc, bool showMessage);
// Gives a document that has no live stage of its own (a clipboard
// document read for a paste) one, so that its rich text can be converted;
// true when one was given. The live stage installs it.
using GiveLiveStageProc = bool (*)(CDocumentModel* doc);
void SetGiveLiveStageProc(GiveLiveStageProc proc);
// Every container of the scenes, then of the symbols outside the trash.
void GetAllVeldsparObjectsInDoc(CDocumentModel* doc, std::vector<CPicVeldsparText*>& out);
// Cuts the container's links in both directions.
void VeldsparBreakLinks(CPicVeldsparText* container, ChangedConnectionTracker* tracker);

// What a conversion read from one description.
struct BuildResult
{
    bool parsed = false;
    int orientation = 0;
    // Where the description puts the lines in the box: 0 from the top,
    // 1 in the middle, 2 at the bottom, 3 spread over its height; the first
    // baseline's distance from the top (pixels) when it gives one.
    int verticalAlign = 0;
    bool hasFirstBaseline = false;
    double firstBaseline = 0;
    // The columns the stage lays the lines into, and the gap between them
    // (pixels); the text's frame is then its first column's. Columns of
    // rows follow each other from the box's right edge when the flow runs
    // right to left.
    int columns = 1;
    double columnGap = 0;
    bool columnsFromRight = false;
    // The first column's frame (twips), when there are columns.
    SRECT firstColumn{0, 0, 0, 0};
    // For the stage: the box's own look (colours 0xRRGGBB, opacities 0 to
    // 1, the border's width in pixels centred on the box's edge), and
    // whether it grows with its text.
    struct BoxLook {
        bool background = false;
        std::uint32_t backgroundColor = 0;
        double backgroundAlpha = 1;
        double borderWidth = 0;
        std::uint32_t borderColor = 0;
        double borderAlpha = 1;
        bool pointText = false;
        // The box less its paddings, in twips from the box's corner, as the
        // description places the text in it.
        SRECT padded{0, 0, 0, 0};
    } look;
};
// A new classic text (owned by the caller) built from one description.
// For the stage (`forStage`) its runs also keep what only the stage draws:
// underlines, strike-throughs and baseline shifts.
CPicText* buildPicTextFromXML(const CString& description, BuildResult* result = nullptr, bool forStage = false);
// Name, string id, filters, matrix and transformation point of the
// container on the text; true when rotation, skew or flip had to go.
bool copyObjAttributes(CPicVeldsparText* from, CPicText* to);

// The text of a container's flow laid out as classic texts, one for each
// container of its chain in chain order (null for a container the live
// stage describes nothing of and into which no text flows): each container
// starts with what the one before could not hold, then its own text; the
// lines that do not fit in its box go on into the next, and the last keeps
// what is left; then each text's lines move down in its box as its
// vertical alignment or first baseline asks. The stage shows these texts
// (`forStage`) and a conversion places them.
struct ChainLayout
{
    std::vector<CPicVeldsparText*> chain;
    std::vector<std::unique_ptr<CPicText>> texts;
    // Each container's look, as its description gives it.
    std::vector<BuildResult::BoxLook> looks;
};
ChainLayout LayOutChain(CPicVeldsparText* container, bool forStage = true);
// The stage's layout: each container's text is described with its inline
// graphics in their places (U+FFFC), and `prepare` sizes them in the
// container's own text before any of it flows on.
ChainLayout LayOutChain(CPicVeldsparText* container,
                        const std::function<void(CPicVeldsparText*, CPicText&)>& prepare, bool forStage = true);

// The description's limits: elements nested deeper, or a text longer,
// stop the reading.
constexpr int kMaxDepth = 256;
constexpr std::size_t kMaxDescriptionLength = 1u << 20;

} // namespace veldspar2classic

// The font of a run of rich text on a style: false only for a registered
// rich text font ("*" at the end) that is not found.
bool VeldsparFontReferenceToStyle(const CString& face, bool bold, bool italic, CTextStyle* style);
