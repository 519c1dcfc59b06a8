// The location texts of the results list and the navigation to a match.
#include <string>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "FindReplace/FindReplaceManager.h"
#include "FindReplace/FindReplaceModels.h"
#include "FindReplace/FindReplaceObjects_p.h"
#include "FindReplace/FindReplaceStringUtils.h"
#include "Library/LibraryController.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PicLayer.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeSelect.h"
#include "Geometry/ShapeStyle.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/TextBehavior.h"
#include "Utility/Localizer.h"
#include "AppMessages/AppDocuments.h"

namespace kestoauth {

using findreplace::FrameOf;
using findreplace::kEditChangeFrame;
using findreplace::PageOf;

namespace {

CString Quoted(const char* key, const CString& name)
{
    return CString(LoadLocalizedText(key)) + name + CString(u"'");
}

// The characters [start, end) of a code match in its script; false when
// the match is no longer there (control characters compared as blanks, as
// the match was logged).
bool CodeRange(const CString& code, const FindReplaceNavPoint& entry, int& start, int& end)
{
    if (entry.m_kind != FindReplaceNavPoint::kCode || entry.m_startLine < 0 || entry.m_endLine < entry.m_startLine)
        return false;
    start = FindReplaceStringUtils::GetRawIndexForLineAndIndex(code, entry.m_startLine, entry.m_startIndex);
    end = FindReplaceStringUtils::GetRawIndexForLineAndIndex(code, entry.m_endLine, entry.m_endIndex);
    int line = 0, column = 0;
    if (start < 0 || end < start || end > code.GetLength() ||
        !FindReplaceStringUtils::GetLineAndIndexForRawIndex(code, start, &line, &column) ||
        line != entry.m_startLine || column != entry.m_startIndex)
        return false;
    CString now = code.Mid(start, end - start);
    FindReplaceStringUtils::ReplaceControlCharacter(now);
    return now == entry.m_matchText;
}

// Holds the live stage's refreshes while a navigation changes the view,
// which then shows the outcome once.
class StageRefreshHold
{
public:
    explicit StageRefreshHold(CSketchView& view) : m_view(view), m_player(view.GetStagePlayer(false))
    {
        if (m_player)
            m_player->AllowRefresh(false, false, false);
    }
    ~StageRefreshHold()
    {
        // A player made again meanwhile holds nothing.
        if (m_player && m_view.GetStagePlayer(false) == m_player)
            m_player->AllowRefresh(true, true, false);
    }
    StageRefreshHold(const StageRefreshHold&) = delete;
    StageRefreshHold& operator=(const StageRefreshHold&) = delete;

private:
    CSketchView& m_view;
    IStagePlayer* m_player;
};

}  // namespace

CString FindReplaceManager::GetLocationString(CPicObj* object)
{
    CPicObj* parent = object ? object->GetParent() : nullptr;
    if (!parent)
        return CString();
    if (const auto cached = m_locationCache.find(parent); cached != m_locationCache.end())
        return cached->second;
    CString text = GetLocationString(parent);
    const auto append = [&](const CString& element) {
        text = text.IsEmpty() ? element : text + CString(u" -> ") + element;
    };
    // A symbol is named by its library item, as the current document's
    // library finds it; without one it adds nothing.
    const auto symbol = [&](CPicObj* user) {
        CSketchDoc* drawing = CurrentDrawing();
        CLibraryController* library = drawing ? drawing->GetLibraryController() : nullptr;
        CLibraryItem* item = library ? library->FindInLibrary(user) : nullptr;
        if (!item)
            return CString();
        CString name;
        item->GetNameForLibrary(name);
        return Quoted("$$$/IDS_FINDREPLACE_LOCATIONSYMBOL=Symbol '", name);
    };
    if (parent->IsPicPage()) {
        CDocumentPage* page = static_cast<CPicPage*>(parent)->GetOwner();
        text = CString();
        if (page && !page->IsSymbol())
            text = Quoted("$$$/IDS_FINDREPLACE_LOCATIONSCENE=Scene '", page->GetName());
        else if (page)
            // A symbol's timeline is the item of its first placed instance;
            // a symbol placed nowhere has none.
            text = symbol(page->GetFirstInstance());
    } else if (parent->IsPicSymbol()) {
        if (const CString element = symbol(parent); !element.IsEmpty())
            append(element);
    } else if (parent->IsPicLayer()) {
        append(Quoted("$$$/IDS_FINDREPLACE_LOCATIONLAYER=Layer '", static_cast<CPicLayer*>(parent)->GetName()));
    } else if (parent->IsPicFrame()) {
        append(Quoted("$$$/IDS_FINDREPLACE_LOCATIONFRAME=Frame '",
                      CString::FromUtf8(std::to_string(static_cast<CPicFrame*>(parent)->FrameNum() + 1))));
    }
    m_locationCache[parent] = text;
    return text;
}

bool FindReplaceManager::ValidateNavPoint(FindReplaceNavPoint& entry)
{
    if (!entry.m_document)
        return false;
    if (m_searchType == kSearchCode && entry.m_kind == FindReplaceNavPoint::kCode && !Drawing(entry.m_document))
        return true;
    if (!entry.m_object)
        return false;
    // An object logged in another document, or deleted since, is refused
    // like a replaced one.
    if (entry.m_document != m_currentDocument || !IsLive(entry))
        return false;
    if (m_searchType != kSearchText || entry.m_kind != FindReplaceNavPoint::kTextField)
        return true;
    ITextBehavior* text = entry.m_object->GetTextBehavior();
    if (!text || entry.m_startLine < 0)
        return false;
    CString rest;
    if (text->GetTextAfterParagraphPosition(entry.m_startLine, entry.m_startIndex, rest) &&
        rest.Left(entry.m_matchText.GetLength()) == entry.m_matchText)
        return true;
    // The text moved: look for the match again within its line.
    CString line;
    if (!text->GetTextAfterParagraphPosition(entry.m_startLine, 0, line))
        return false;
    const int lineStart = text->GetRawIndex(entry.m_startLine, 0);
    int nextStart = text->GetRawIndex(entry.m_startLine + 1, 0);
    int nextLine = 0, nextColumn = 0;
    // The last line has no next one: its end is the text's.
    if (!text->GetLineAndIndexForRawIndex(nextStart, nextLine, nextColumn) || nextLine != entry.m_startLine + 1)
        nextStart = text->GetLength();
    const int found = line.Find(entry.m_matchText.GetString());
    if (found < 0 || found >= nextStart - lineStart)
        return false;
    const int length = entry.m_matchText.GetLength();
    int endLine = 0, endIndex = 0;
    if (!text->GetLineAndIndexForRawIndex(lineStart + found + length, endLine, endIndex))
        return false;
    entry.m_startIndex = found;
    entry.m_endLine = endLine;
    entry.m_endIndex = endIndex;
    return true;
}

void FindReplaceManager::NavigateTo(FindReplaceNavPoint& entry, bool edit)
{
    kestopro::BaseDocument* document = entry.m_document;
    if (!document)
        return;
    if (m_environment->GetActiveDocument() != document)
        m_environment->BringToFront(document);
    // The tab has the keyboard focus, also when it was in front already;
    // what the match needs (the Actions panel's editor) takes it after.
    m_environment->FocusTab(document);
    if (document != m_currentDocument) {
        ActivateDoc(document);
        if (document != m_currentDocument)
            return;
    }
    CSketchDoc* drawing = Drawing(document);
    if (!drawing) {
        // A script or text document: the match in its editor.
        CString code;
        int start = 0, end = 0;
        if (m_environment->GetScriptText(document, code) && CodeRange(code, entry, start, end))
            m_environment->SelectScriptText(document, start, end);
        return;
    }
    CSketchView* view = m_environment->GetActiveStageView();
    if (!view || view->GetDocument() != drawing || !ValidateNavPoint(entry))
        return;
    const StageRefreshHold hold(*view);
    CPicObj* object = entry.m_object;
    if (view->ActiveText())
        view->ActivateText(nullptr);
    view->DeselectAll();
    for (int i = 0; i < 100 && view->InSymbolInPlace(); ++i)
        if (!view->ExitSymbolInPlace())
            break;
    CDocumentPage* page = PageOf(object);
    if (page && page != view->GetPage())
        view->SetPage(page);
    // The keys go to the stage from now on, not to the timeline (Delete
    // and the arrows act on the match's object, not on frames).
    view->SetTimelineHasFocus(false, false);
    // The match's frame becomes current, with its span selected in the
    // timeline: one "Change Frame" step of the page shown.
    if (CPicFrame* frame = FrameOf(object)) {
        TryAsUndoStep(view->GetPage(), TransactionDescriptor(kEditChangeFrame), [&] {
            view->ClearTimelineSelection();
            CPicLayer* layer = frame->Layer();
            if (layer)
                layer->SetCurrent();
            view->SetActiveFrame(frame->FrameNum());
            if (layer)
                view->SetSelection(CFrameSelection(layer, frame->FrameNum(), frame->GetDuration()));
        });
    }
    view->DeselectAll();
    if (object->IsPicSymbol()) {
        if (edit) {
            view->EditSymbolInPlace(static_cast<CPicSymbol*>(object));
            view->SelectAll(true, false, false, nullptr, false);
        } else {
            object->Select(true, false);
        }
        return;
    }
    if (entry.m_kind == FindReplaceNavPoint::kLayerName && object->IsPicLayer()) {
        // The whole layer in the timeline, as a click on its name selects
        // it.
        m_environment->ShowTimeline();
        view->SelectTimelineLayer(static_cast<CPicLayer*>(object), true);
        return;
    }
    if (entry.m_kind == FindReplaceNavPoint::kFrameLabel) {
        // The labelled span in the timeline.
        CPicFrame* frame = FrameOf(object);
        if (frame && frame->Layer() && view->GetPage()) {
            m_environment->ShowTimeline();
            view->SelectTimelineFrames(CFrameSelection(frame->Layer(), frame->FrameNum(), frame->GetDuration()), true);
        }
        return;
    }
    if (object->IsPicFrame() && entry.m_kind == FindReplaceNavPoint::kCode) {
        // A frame script's match: in the Actions panel's editor.
        auto* frame = static_cast<CPicFrame*>(object);
        int start = 0, end = 0;
        if (CodeRange(frame->Actions().GetActionText(), entry, start, end))
            m_environment->SelectFrameScriptText(frame, start, end, !m_replacingAll);
        return;
    }
    if (ITextBehavior* text = object->GetTextBehavior()) {
        object->Select(true, false);
        if (edit) {
            view->ActivateText(object);
            if (entry.m_startLine >= 0 && entry.m_endLine >= entry.m_startLine)
                text->SetSelection(entry.m_startLine, entry.m_startIndex, entry.m_endLine, entry.m_endIndex, false);
        }
        return;
    }
    if (object->IsPicFrame())
        return;
    if (object->IsPicShape()) {
        // The shape's parts of the match, each kind one "Change Selection"
        // step: contours of the fill colour, edges of the stroke colour,
        // contours filled with the bitmap.
        auto* shapeObject = static_cast<CPicShape*>(object);
        SHAPE* shape = &shapeObject->shape;
        ShapeSelectAll(shape, 0);
        const auto selectContours = [&](const auto& wanted) {
            TryAsUndoStep(PageOf(object), TransactionDescriptor(edittype::kSelectionChange), [&] {
                shapeObject->SaveUndo();
                SHAPE_CONTOUR_ITER walk;
                ShapeContourIterInit(&walk, shape);
                while (SHAPE_CONTOUR* contour = ShapeContourIterNext(&walk)) {
                    SHAPE_FILL fill{};
                    ShapeGetFill(shape, contour->fill, &fill);
                    if ((contour->fill & styleIndexMask) && wanted(fill))
                        ShapeContourSelect(contour, 1);
                }
            });
        };
        if (entry.m_hasFillColor)
            selectContours([&](const SHAPE_FILL& fill) {
                return fill.style == SHAPE_FILL::fillSolid && fill.color.all == entry.m_fillColor.all;
            });
        if (entry.m_hasStrokeColor) {
            TryAsUndoStep(PageOf(object), TransactionDescriptor(edittype::kSelectionChange), [&] {
                shapeObject->SaveUndo();
                QTREE_ITER iter;
                QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
                while (SHAPE_EDGE* edge = ShapeEdgeIterNext(&iter)) {
                    SHAPE_LINE line{};
                    ShapeGetLine(shape, edge->line, &line);
                    if ((edge->line & styleIndexMask) && line.fill.color.all == entry.m_strokeColor.all)
                        ShapeEdgeSelectLine(shape, edge, 1);
                }
            });
        }
        if (entry.m_mediaBits)
            selectContours([&](const SHAPE_FILL& fill) {
                return (fill.style & SHAPE_FILL::fillBitmapBit) && fill.media == entry.m_mediaBits;
            });
        ShapeDropSelectionAnswer(shape);
        object->Invalidate(CPicObj::kInvalidateSelf);
    }
    // Bitmaps, videos and sounds are only shown: their frame is current and
    // nothing is selected.
}

}  // namespace kestoauth
