/*
 * Finds the objects of a document that a script can address, and turns the one picked in a tree
 * into a path written from the object whose script is edited. Initialize settles the detail level,
 * then the calling object, and then has TargetFinder walk the scenes and nested symbols into a
 * tree of CTargetRec records. PopulateTargetTree makes a TargetItem row for each record, and
 * GetPathForCallingObj searches those rows, so it has to run after them and before a relative
 * PathFor. Picking a row first asks for the instance names still lacking on its way up, as
 * undoable edits, and then builds the path from the names the objects now bear. The icon
 * controller at the end picks a picture for a row from its record's object or kind.
 */
#include "Dialogs/TargetModel.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <set>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "AppFramework/SketchDocHistory.h"
#include "Alerts/Alerts.h"
#include "Dialogs/GenericPromptIlskDialog.h"
#include "History/TransactionDescriptor.h"
#include "History/UndoStep.h"
#include "Dialogs/ItemTree.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeSelect.h"
#include "ObjectStore/ActionContainer.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/DocumentPageHold.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSwf.h"
#include "ObjectStore/PicSymbol.h"
#include "Components/ComponentDefinition.h"
#include "SWFExport/InstanceName.h"
#include "Utility/Localizer.h"
#include "Application/Application.h"

namespace tarvel::model {

namespace {

// Gives an empty name for a null object as well as for an unnamed one, so callers need one test
// for both.
CString InstanceNameOf(CPicObj* object)
{
    CString name;
    if (object)
        CInstanceName::GetInstanceName(object, name);
    return name;
}

// The edit type of naming an instance ("Instance Name").
constexpr int kEditSetInstanceName = 46;

// The hook sits in a function's static, so it exists from its first use on, whatever the order of
// static initialisation, and all models share it.
TellTargetIlskDialogModel::ScriptedObjectSource& ScriptedSource()
{
    static TellTargetIlskDialogModel::ScriptedObjectSource source;
    return source;
}

// The stage view a model on the document works on: the active view when it
// shows the document, else the document's own view.
CSketchView* ViewFor(CSketchDoc* document)
{
    if (!document)
        return nullptr;
    // The active view is preferred because selection, active layer and active frame are read from
    // the view the model is given.
    CSketchView* active = sketch_controller::GetActiveSketchView();
    if (active && active->GetDocument() == document)
        return active;
    kestopro::Application* app = kestopro::Application::Get();
    return app ? app->GetSketchViewForSketchDoc(document) : nullptr;
}

// Folds ASCII letters only. The limit of 128 also keeps std::tolower within the values it accepts,
// as a larger char16_t would be undefined there.
std::u16string Lowered(const std::u16string& text)
{
    std::u16string out = text;
    for (char16_t& c : out)
        if (c < 128)
            c = static_cast<char16_t>(std::tolower(static_cast<int>(c)));
    return out;
}

// Empty for anything but a symbol instance, and for a symbol without a library page; callers take
// that as "no library name to show".
std::u16string LibraryNameOf(CPicObj* object)
{
    if (!object || !object->IsPicSymbol())
        return std::u16string();
    CDocumentPage* page = static_cast<CPicSymbol*>(object)->GetLibraryPage();
    CString name;
    if (page)
        page->GetNameForLibrary(name);
    return name.Str();
}

// The items of a comma-separated list, trimmed of blanks, empty ones left out.
std::vector<std::u16string> ListItems(const std::u16string& text)
{
    std::vector<std::u16string> items;
    size_t start = 0;
    // The test is <= so that the piece after the last comma is handled too. For "a, b" the first
    // round takes "a" and sets start to 2, the second trims the blank, takes "b" and sets start to
    // 5, past the size of 4, which ends the loop.
    while (start <= text.size()) {
        size_t end = text.find(u',', start);
        if (end == std::u16string::npos)
            end = text.size();
        size_t first = start;
        size_t last = end;
        while (first < last && (text[first] == u' ' || text[first] == u'\t'))
            ++first;
        while (last > first && (text[last - 1] == u' ' || text[last - 1] == u'\t'))
            --last;
        if (last > first)
            items.push_back(text.substr(first, last - first));
        start = end + 1;
    }
    return items;
}

// One prompt for all models. When set, it stands in GetInstanceName for both the alert and the
// name dialog.
TellTargetIlskDialogModel::NamePrompt& NamePromptHook()
{
    static TellTargetIlskDialogModel::NamePrompt prompt;
    return prompt;
}

// The walk over a document's timelines that fills the target records.
class TargetFinder {
public:
    using Holds = std::vector<std::unique_ptr<CDocumentPageHold>>;
    TargetFinder(TellTargetIlskDialogModel& model, Holds& holds) : m_model(model), m_holds(holds) {}
    // The timeline of a scene or symbol page, read in when it is not in
    // memory; the page stays held (its objects are the records' targets)
    // as long as the model lives.
    void FindInPage(CDocumentPage* page, CTargetRec& parent, bool symbol)
    {
        if (!page)
            return;
        // A symbol used by many instances is held once: the insert reports true just for the first
        // visit. The hold goes into the model's list, not the finder's, because the records keep
        // plain pointers into the page after the walk has ended.
        if (m_held.insert(page).second)
            m_holds.push_back(std::make_unique<CDocumentPageHold>(page));
        // A scene passes null for the page and so takes no part in the check against symbols
        // nested in themselves.
        FindInTimeline(page->GetContent(), parent, symbol ? page : nullptr);
    }

private:
    void FindInTimeline(CPicObj* timeline, CTargetRec& parent, CDocumentPage* page)
    {
        // A symbol that holds an instance of itself (a damaged document) is
        // not walked again inside itself.
        if (!timeline || (page && !m_open.insert(page).second))
            return;
        // The set is new for each timeline walked, so equal names clash within one timeline but
        // not between a clip and the clip inside it.
        std::set<std::u16string> names;
        Find(timeline, parent, names);
        // The page is marked as open just while it is being walked. Without the erase, a second
        // instance of the same symbol elsewhere would show no children.
        if (page)
            m_open.erase(page);
    }

    void Find(CPicObj* object, CTargetRec& parent, std::set<std::u16string>& names)
    {
        if (!object)
            return;
        // A timeline is searched up to its frame 16000.
        if (CPicFrame* frame = object->IsPicFrame() ? object->GetCPicFramePtr() : nullptr;
            frame && frame->FrameNum() > kLastFrame)
            return;
        // The kinds that get a record of their own. Everything else passes its parent record and
        // name set down unchanged, so a movie clip inside a group on a layer is listed directly
        // under the timeline's record.
        const bool nameable = !object->IsPicFrame() && !object->IsPicLayer() && !object->IsPicPage() &&
                              (object->IsScreenObj() || object->IsPicSprite() || object->IsPicButton() ||
                               object->IsPicVideoStream() || object->IsPicText() || object->IsPicVeldsparText() ||
                               object->IsPicSwf());
        if (!nameable) {
            // Layers, frames, groups, shapes and graphic instances: their
            // children may be targets.
            for (CPicObj* child = object->GetFirstChild(); child; child = child->GetNext())
                Find(child, parent, names);
            return;
        }
        // A kind the detail level leaves out goes with what it holds.
        if (!m_model.CanDisplayObj(object, true))
            return;
        const CString instanceName = InstanceNameOf(object);
        // An unnamed instance of the library symbol Ball is labelled "  (Ball)". This text is for
        // display and for spotting duplicates; paths use the instance name or the placeholder
        // instead.
        const CString label = instanceName.IsEmpty() ? CString(u"  (" + LibraryNameOf(object) + u")") : instanceName;
        // One record per name in one timeline: the same instance on several
        // frames, or unnamed instances of one symbol.
        if (!names.insert(label.Str()).second)
            return;
        // Text is the value left when no test below matches. Screens are tested first because
        // GetObjectClass shows that a screen can have the same symbol behaviour as a movie clip.
        CTargetRec::Kind kind = CTargetRec::kText;
        if (object->IsScreenObj())
            kind = CTargetRec::kScreen;
        else if (object->IsPicSprite())
            kind = CTargetRec::kMovieClip;
        else if (object->IsPicButton())
            kind = CTargetRec::kButton;
        else if (object->IsPicVideoStream())
            kind = CTargetRec::kVideo;
        else if (object->IsPicSwf())
            kind = CTargetRec::kCompiledClip;
        // The first record found gets INT_MAX, the next INT_MAX - 1, so between two screens Sort
        // ranks the one found later ahead.
        CTargetRec* record = parent.AddChild(label, kind, object, m_order--);
        // The numbered placeholder tells unnamed objects apart in a path until they are named.
        if (instanceName.IsEmpty())
            record->SetPlaceholder(m_model.InstanceObjToName(object));
        // The clip's library timeline is walked with this record as parent, so records nest as the
        // instances do and a path can be read off by climbing.
        if (object->IsPicSprite())
            FindInPage(static_cast<CPicSymbol*>(object)->GetLibraryPage(), *record, true);
    }

    static constexpr int kLastFrame = 16000;
    TellTargetIlskDialogModel& m_model;
    // Refers to the model's own list, which has to outlive the finder.
    Holds& m_holds;
    // Order numbers fall in discovery order.
    int m_order = INT_MAX;
    // Pages that already have a hold; entries stay for the whole walk.
    std::set<CDocumentPage*> m_held;
    // Symbol pages on the current way down, each taken out again when its walk ends.
    std::set<CDocumentPage*> m_open;
};

} // namespace

// With an object, its present name is asked rather than the label kept here, so a name written a
// moment ago counts at once. A record without an object goes by its label, where kUnnamed is the
// filler AddChild puts in for an empty name.
bool CTargetRec::IsNamed() const
{
    if (m_object)
        return !InstanceNameOf(m_object).IsEmpty();
    return !m_name.IsEmpty() && m_name.Str() != kUnnamed;
}

// Takes the object's present name first, then the numbered placeholder, then the bare kUnnamed.
// The result can therefore change once the instance is named, which is why paths are built after
// naming.
std::u16string CTargetRec::GetPathComponent() const
{
    if (!m_object)
        return m_name.Str();
    const CString name = InstanceNameOf(m_object);
    if (!name.IsEmpty())
        return name.Str();
    return m_placeholder.empty() ? std::u16string(kUnnamed) : m_placeholder;
}

// The returned pointer stays good while siblings are added and sorted, because the list holds
// pointers to the records and moves just those.
CTargetRec* CTargetRec::AddChild(const CString& name, Kind kind, CPicObj* object, int order)
{
    m_children.push_back(std::make_unique<CTargetRec>(name.IsEmpty() ? CString(kUnnamed) : name, kind, object));
    m_children.back()->m_order = order;
    return m_children.back().get();
}

void CTargetRec::Sort()
{
    std::stable_sort(m_children.begin(), m_children.end(),
                     [](const std::unique_ptr<CTargetRec>& a, const std::unique_ptr<CTargetRec>& b) {
                         if (a->m_kind == kScreen && b->m_kind == kScreen)
                             return a->m_order < b->m_order;
                         return a->m_name.CompareNoCase(b->m_name.Str().c_str()) < 0;
                     });
    for (auto& child : m_children)
        child->Sort();
}

std::u16string TargetItem::GetLabel(unsigned) const
{
    return m_record ? m_record->GetName().Str() : std::u16string();
}

TellTargetIlskDialogModel::TellTargetIlskDialogModel(CString& path, CSketchDoc* document)
    : TellTargetIlskDialogModel(path, document, ViewFor(document))
{
}

TellTargetIlskDialogModel::TellTargetIlskDialogModel(CString& path, CSketchDoc* document, CSketchView* view)
    : DialogModel(document, view), m_path(path), m_root(CString(u"root"), CTargetRec::kRoot)
{
    Initialize();
}

void TellTargetIlskDialogModel::SetScriptedObjectSource(ScriptedObjectSource source)
{
    ScriptedSource() = std::move(source);
}

void TellTargetIlskDialogModel::Initialize()
{
    // This has to come before the walk: TargetFinder asks CanDisplayObj about the objects it
    // meets, and that reads the flags and words set here.
    SetDisplayDetailLevel(CString(kDefaultDetailLevel));
    m_callingObject = GetCurrentObject();
    m_actionContainer = GetCurrentActionContainer();
    if (!m_document)
        return;
    // On a view whose context holds no script (a text field selected, a
    // button's own timeline, several objects) no target can be addressed:
    // the root only. Without a view (a document on its own) the targets
    // are listed.
    if (m_view && !m_actionContainer)
        return;
    TargetFinder finder(*this, m_heldPages);
    // Scenes get no record of their own, so the targets of every scene hang directly below the
    // root.
    for (CDocumentPage* scene = m_document->GetFirstPage(); scene; scene = scene->GetNextPage())
        finder.FindInPage(scene, m_root, false);
    m_root.Sort();
}

// Takes a list such as "Button, MovieClip", in any case. That sets the button and movie clip flags
// and leaves the words "button", "movieclip" and "movie clip". An unknown word sets no flag but
// stays in the word list, where CanDisplayObj can still match it against an object's class.
void TellTargetIlskDialogModel::SetDisplayDetailLevel(const CString& level)
{
    std::u16string text = Lowered(level.Str());
    uint64_t flags = 0;
    bool lastClipWordJoined = false;
    m_detailItems = ListItems(text);
    for (const std::u16string& item : m_detailItems) {
        if (item == u"button") {
            flags |= kDetailButton;
        } else if (item == u"screen") {
            flags |= kDetailScreen;
        } else if (item == u"movieclip" || item == u"movie clip") {
            flags |= kDetailMovieClip;
            // The last clip word decides: "movieclip, movie clip" already ends with the spaced
            // form and gets nothing added.
            lastClipWordJoined = item == u"movieclip";
        } else if (item == u"video") {
            flags |= kDetailVideo;
        } else if (item == u"text") {
            flags |= kDetailText;
        } else if (item == u"component") {
            flags |= kDetailComponent;
        }
    }
    // The class word of a clip is "movie clip": the joined spelling stands
    // for it too.
    if (lastClipWordJoined) {
        // Appended after the loop, since growing m_detailItems while it is being iterated would
        // invalidate the iteration.
        text += u", movie clip";
        m_detailItems.push_back(u"movie clip");
    }
    m_detailLevel = CString(text);
    m_detailFlags = flags;
}

// Gives the word that CanDisplayObj compares with the detail list, hence in lower case.
// "selection" is the answer when no class can be told, as for a null object or a component without
// a class name.
std::u16string TellTargetIlskDialogModel::GetObjectClass(CPicObj* object)
{
    if (!object)
        return u"selection";
    if (object->IsPicSymbol()) {
        CDocumentPage* page = static_cast<CPicSymbol*>(object)->GetLibraryPage();
        // Components are recognised before the plain behaviours below, so one built as a movie
        // clip answers with its own class name and not "movie clip".
        if (page && page->GetPropertySymbol().IsSmart()) {
            const CString& name = page->GetPropertySymbol().GetActionScriptClass();
            return name.IsEmpty() ? std::u16string(u"selection") : Lowered(name.Str());
        }
    }
    if (object->IsPicSwf())
        return u"compiled clip";
    if (!object->IsPicSymbol())
        return u"frame";
    switch (static_cast<CPicSymbol*>(object)->GetBehavior()) {
    case 2: return object->IsScreenObj() ? u"screen" : u"movie clip";
    case 1: return u"button";
    case 0: return u"graphic";
    default: break;
    }
    return u"selection";
}

// Answers two questions. With forTree it tells whether the object gets a row, which lets through
// containers that may hold a wanted object; without it, whether the object itself may be a target.
// With "button" alone, a movie clip gets a row, yet PathFor gives it an empty path.
bool TellTargetIlskDialogModel::CanDisplayObj(CPicObj* object, bool forTree) const
{
    if (!object)
        return false;
    const auto listed = [this](const std::u16string& word) {
        return std::find(m_detailItems.begin(), m_detailItems.end(), word) != m_detailItems.end();
    };
    const uint64_t flags = m_detailFlags;
    if (flags != 0) {
        if (object->IsScreenObj())
            return forTree || (flags & kDetailScreen);
        if (object->IsPicButton())
            return flags & kDetailButton;
        if (object->IsPicVideoStream())
            return flags & kDetailVideo;
        if (object->IsPicText() || object->IsPicVeldsparText())
            return flags & kDetailText;
        // Clips get rows for the sake of their contents under every set of flags except screens
        // alone.
        if (object->IsPicSprite())
            return (flags & kDetailMovieClip) || (forTree && flags != kDetailScreen);
        // A compiled clip is also taken by its class word, so "button, compiled clip" lists it
        // without the word "component".
        if (object->IsPicSwf())
            return (flags & kDetailComponent) || listed(GetObjectClass(object));
        return false;
    }
    // Reached when no known word was given. An empty level shows everything; otherwise the
    // object's class word has to be in the list, with screens and movie clips still kept as rows.
    if (m_detailLevel.IsEmpty())
        return true;
    const std::u16string word = GetObjectClass(object);
    if (forTree && (word == u"screen" || word == u"movie clip"))
        return true;
    return listed(word);
}

// The returned object is the last selected one met, so it means something only when the count is
// 1. A lone shape selection also counts as 1 but returns null, and shapeSelected tells that case
// from an empty selection.
CPicObj* TellTargetIlskDialogModel::GetXFormObj(int* count, bool* shapeSelected) const
{
    *count = 0;
    *shapeSelected = false;
    if (!m_view || m_view->ActiveText())
        return nullptr;
    CPicObj* result = nullptr;
    CViewParentIter frames(m_view, CViewParentIter::kReverse);
    while (CPicShape* frameShape = frames.NextFrame()) {
        SHAPE* shape = &frameShape->shape;
        if (ShapeHasSelection(shape)) {
            SRECT tight;
            SRECT withStrokes;
            RectSetEmpty(&tight);
            RectSetEmpty(&withStrokes);
            ShapeBounds(shape, 1, &tight, &withStrokes);
            // Selected drawing on a frame counts as one thing, however many pieces it has, and not
            // at all when its bounds come out empty.
            if (!RectIsEmpty(&withStrokes)) {
                *shapeSelected = true;
                ++*count;
            }
        }
        // Looks at the frame's direct children only, so a selected group counts once and its
        // members are not counted.
        for (CPicObj* child = frameShape->GetFirstChild(); child; child = child->GetNext())
            if (child->IsSelected()) {
                ++*count;
                result = child;
            }
    }
    return result;
}

CPicObj* TellTargetIlskDialogModel::GetCurrentObject() const
{
    if (!m_view)
        return nullptr;
    // The hook, when set, goes before the stage selection; when it returns null the selection
    // decides after all.
    if (ScriptedSource()) {
        if (CPicObj* shown = ScriptedSource()(m_view)) {
            // No frame pointer means the source named an instance, which is itself the calling
            // object.
            CPicFrame* frame = shown->GetCPicFramePtr();
            if (!frame)
                return shown;
            // A frame script of a symbol's timeline runs in the symbol's
            // instances: the first one stands for them.
            CDocumentPage* page = frame->OwnerPage();
            if (page && (page->IsSymbol() || page->GetSymbolType() == CDocumentPage::kButton ||
                         page->GetSymbolType() == CDocumentPage::kMovieClip))
                return page->GetFirstInstance();
            return frame;
        }
    }
    int count = 0;
    bool shapeSelected = false;
    CPicObj* object = GetXFormObj(&count, &shapeSelected);
    // Several objects have no common script, so anything but exactly one gives null.
    return count == 1 ? object : nullptr;
}

bool TellTargetIlskDialogModel::InvalidSelection() const
{
    if (!m_view)
        return false;
    CDocumentPage* page = m_view->GetPage();
    // On a button symbol's own timeline the answer is settled before the selection is looked at.
    if (page && page->IsSymbol() && page->GetSymbolType() == CDocumentPage::kButton)
        return true;
    if (CPicObj* calling = GetCurrentObject())
        return !(calling->GetCPicFramePtr() || calling->IsPicButton() || calling->IsPicSprite());
    int count = 0;
    bool shapeSelected = false;
    GetXFormObj(&count, &shapeSelected);
    // With no calling object left, this tells an empty selection, which is valid and means the
    // current frame, from several objects, selected drawing or text being edited.
    return count > 1 || shapeSelected || m_view->ActiveText();
}

CActionContainer* TellTargetIlskDialogModel::GetCurrentActionContainer() const
{
    if (!m_view)
        return nullptr;
    if (CPicObj* calling = GetCurrentObject()) {
        // The frame test comes before the symbol cast, which is right only for buttons and clips.
        if (CPicFrame* frame = calling->GetCPicFramePtr())
            return &frame->Actions();
        if (calling->IsPicButton() || calling->IsPicSprite())
            return &static_cast<CPicSymbol*>(calling)->Actions();
        // A compiled clip keeps no script of its own here.
        return nullptr;
    }
    if (InvalidSelection())
        return nullptr;
    // Nothing is selected here, so the script meant is that of the active layer's frame at the
    // playhead; a view with no such layer or frame gives null.
    CPicLayer* layer = m_view->ActiveLayer();
    CPicFrame* frame = layer ? layer->FindFrame(m_view->ActiveFrame()) : nullptr;
    return frame ? &frame->Actions() : nullptr;
}

TellTargetIlskDialogModel::~TellTargetIlskDialogModel()
{
    ClearItems();
}

// The model owns the item from here on. Items stay in the order they were added, and
// ReSetupTargetTree relies on a parent coming before its children.
TargetItem* TellTargetIlskDialogModel::AddItem(TargetItem* parent, CTargetRec* record)
{
    m_items.push_back(new TargetItem(parent, record));
    return m_items.back();
}

// Pointers handed out by AddItem are dead after this, which is why the selected item is cleared
// along with the list.
void TellTargetIlskDialogModel::ClearItems()
{
    for (TargetItem* item : m_items)
        delete item;
    m_items.clear();
    m_selectedItem = nullptr;
}

// Gives an empty path when the item cannot be a target. With the calling path "a.b." for a clip b,
// the target "a.c." becomes "Object(this.parent).c" in relative mode and "Object(root).a.c" in
// absolute mode.
CString TellTargetIlskDialogModel::PathFor(const TargetItem* item, int mode) const
{
    if (!item)
        return CString();
    CPicObj* object = item->GetRecord() ? item->GetRecord()->GetObject() : nullptr;
    // The root stands for a movie clip; a kind the detail level leaves out
    // has no path.
    if (!item->GetParentItem() && !(m_detailFlags & kDetailMovieClip))
        return CString();
    // Rows kept in the tree just for what they hold are refused here.
    if (object && !CanDisplayObj(object, false))
        return CString();
    if (object && object == m_callingObject)
        return CString(u"this");
    // The components from below the root down to the item, each followed by ".".
    std::u16string text;
    // Climbing meets the innermost component first, so each is put in front: "c." and then "b.c.".
    // The root adds nothing.
    for (const TargetItem* at = item; at && at->GetParentItem(); at = at->GetParentItem())
        text.insert(0, (at->GetRecord() ? at->GetRecord()->GetPathComponent() : std::u16string()) + u".");
    const bool isRoot = !item->GetParentItem();
    if (mode == kAbsolute) {
        const TargetItem* top = item;
        while (top->GetParentItem())
            top = top->GetParentItem();
        const std::u16string rootName = top->GetRecord() ? top->GetRecord()->GetName().Str() : u"root";
        if (!text.empty())
            text.pop_back();
        return CString(u"Object(" + rootName + u")" + (isRoot ? std::u16string() : u"." + text));
    }
    // Relative: the components the calling path and the target share go;
    // each component left in the calling path is one level up.
    std::u16string base = m_callingPath.Str();
    // Whole components are compared, since the dots must stand at the same place: "ab." and "a."
    // do not match. For "a.b." and "a.c." the first round drops "a." from both and the second
    // stops at "b" against "c". An empty component (f < 1) stops it too.
    for (;;) {
        const size_t e = base.find(u'.');
        const size_t f = text.find(u'.');
        if (e == std::u16string::npos || f == std::u16string::npos || f < 1 || f != e ||
            text.compare(0, f, base, 0, e) != 0)
            break;
        base.erase(0, e + 1);
        text.erase(0, f + 1);
    }
    int levels = static_cast<int>(std::count(base.begin(), base.end(), u'.'));
    if (!text.empty() && text.back() == u'.')
        text.pop_back();
    if (!text.empty() && text.front() == u'.')
        text.erase(0, 1);
    std::u16string out = levels != 0 ? u"Object(this" : u"this";
    // Fixed before the button case lowers the count, so a button b inside a, aiming at its sibling
    // c, still gets the brackets: "Object(this).c".
    const bool wrapped = levels != 0;
    // A button's own component is not a level to climb: its script counts from the timeline that
    // holds it. The count may fall to -1, and then the loop below adds nothing.
    if (m_callingObject && m_callingObject->IsPicButton())
        --levels;
    else if (!isRoot && !m_callingObject)
        --levels;
    for (int i = 0; i < levels; ++i)
        out += u".parent";
    if (wrapped)
        out += u")";
    // For the root the text is empty and leaves a dot at the end, which the loop below strips:
    // "this." becomes "this".
    out += u"." + text;
    while (!out.empty() && out.back() == u'.')
        out.pop_back();
    return CString(out);
}

std::u16string TellTargetIlskDialogModel::InstanceObjToName(CPicObj* object)
{
    // The number is worked out before the insertion, so the first object gets 1 and the second 2.
    // An object already known keeps its number, because emplace leaves an existing entry alone.
    const auto [at, added] = m_placeholders.emplace(object, static_cast<int>(m_placeholders.size()) + 1);
    const std::string number = std::to_string(at->second);
    return std::u16string(CTargetRec::kUnnamed) + std::u16string(number.begin(), number.end());
}

void TellTargetIlskDialogModel::SetNamePrompt(NamePrompt prompt)
{
    NamePromptHook() = std::move(prompt);
}

// The name is emptied first, so an early return hands back no stale text. True means that a name
// which is not empty was given.
bool TellTargetIlskDialogModel::GetInstanceName(CPicObj* object, CString& name)
{
    name = CString();
    if (!object || !m_view || !m_document)
        return false;
    std::u16string text =
        LoadLocalizedText("$$$/IDS_NAME_TARGET_INSTANCE=Instance name required to use this object as a target.");
    const std::u16string library = LibraryNameOf(object);
    if (!library.empty())
        text += u"\r\n <" + library + u">";
    if (NamePromptHook())
        return NamePromptHook()(CString(text), name) && !name.IsEmpty();
    // An answer of 2 declines, and the name dialog is then not shown.
    if (alerts::DoAskRenameAlert(CString(text)) == 2)
        return false;
    name = dialogs::DoGenericPromptIlskDialog(CString(LoadLocalizedText("$$$/IDS_INSTANCE_NAME=Instance name:")),
                                              CString());
    return !name.IsEmpty();
}

// Climbs from the item to just below the root and asks for each missing name. Declining the item's
// own name gives false and stops; declining one further up goes on and leaves a placeholder in the
// path.
bool TellTargetIlskDialogModel::NameInstancesOnPath(TargetItem* item)
{
    m_needRebuild = false;
    for (TargetItem* at = item; at && at->GetParentItem(); at = at->GetParentItem()) {
        CTargetRec* record = at->GetRecord();
        CPicObj* object = record ? record->GetObject() : nullptr;
        // Skipped are the calling object, which is written as "this", objects already named, and
        // kinds the detail level does not allow as targets.
        if (!object || object == m_callingObject || record->IsNamed() || !CanDisplayObj(object, false))
            continue;
        // An instance the calling object lies in is climbed over, never named.
        const std::u16string placeholder = record->GetPathComponent();
        if (m_callingPath.Str().find(placeholder) != std::u16string::npos)
            continue;
        CString name;
        if (!GetInstanceName(object, name)) {
            if (at == item)
                return false;
            continue;
        }
        // Each name is an undo step of its own, so names given before a later prompt is declined
        // stay in place.
        CDocumentPage* page = m_document ? HistoryOf(*m_document).GetUndoContext() : nullptr;
        const bool written =
            TryAsUndoStep(page, TransactionDescriptor(kEditSetInstanceName),
                          [&] { CInstanceName::SetInstanceName(object, name); }, CDocumentPage::kTransEdit);
        // The object is asked again whether it now bears a name; if not, the row keeps its old
        // label.
        if (!written || !record->IsNamed())
            continue;
        // The label has to follow the object's new name. The flag tells the caller that the rows
        // are out of date, and ReSetupTargetTree clears it.
        record->SetName(name);
        m_needRebuild = true;
    }
    return true;
}

// The item becomes the selected one even when false is returned, with the path then empty. A null
// item clears the selection and leaves the path as it was.
bool TellTargetIlskDialogModel::UpdateSelectedItem(TargetItem* item)
{
    m_selectedItem = item;
    if (!item)
        return true;
    if (!NameInstancesOnPath(item)) {
        m_path = CString();
        return false;
    }
    // Built only after the naming, since PathFor reads the names from the objects.
    m_path = PathFor(item, m_mode);
    return true;
}

bool TellTargetIlskDialogModel::UpdateTargetPath(bool warn)
{
    if (!m_selectedItem)
        return true;
    if (!NameInstancesOnPath(m_selectedItem)) {
        m_path = CString();
        return true;
    }
    const CString path = PathFor(m_selectedItem, m_mode);
    // A placeholder is left when naming an instance further up was declined. With the warning
    // wanted, the path is then refused and m_path keeps its earlier value.
    if (warn && path.Str().find(CTargetRec::kUnnamed) != std::u16string::npos) {
        alerts::ShowCaution("$$$/IDS_WARN_INSTANCENAMESBLANK=All objects in path require instance names.", 0);
        return false;
    }
    m_path = path;
    return true;
}

// Keeps the result for relative paths and for NameInstancesOnPath. A clip b inside a gives "a.b.";
// the path is empty when no row stands for the calling object, as with a frame script, since
// frames get no record.
CString TellTargetIlskDialogModel::GetPathForCallingObj()
{
    std::u16string path;
    if (m_callingObject) {
        for (const TargetItem* item : m_items) {
            if (!item->GetRecord() || item->GetRecord()->GetObject() != m_callingObject)
                continue;
            for (const TargetItem* at = item; at && at->GetParentItem(); at = at->GetParentItem())
                path.insert(0, at->GetRecord()->GetPathComponent() + u".");
            break;
        }
    }
    m_callingPath = CString(path);
    return m_callingPath;
}

// Adds the record, then its children depth first, so a parent's row exists before the rows that
// hang below it.
void PopulateTargetTree(TellTargetIlskDialogModel& model, controls::ItemTree& tree, CTargetRec* record,
                        TargetItem* parent, int depth)
{
    if (!record)
        return;
    TargetItem* item = model.AddItem(parent, record);
    tree.AddOneItem(item, parent);
    const float label = tree.MeasureCellString(nullptr, record->GetName().Str());
    // Each level adds 20 to an indent that starts at 30, so a row at depth 2 needs 70 plus its
    // label. The width keeps the largest value seen.
    model.m_treeWidth = std::max(model.m_treeWidth, static_cast<float>((depth + 1) * 20 + 10) + label);
    for (const auto& child : record->GetChildren())
        PopulateTargetTree(model, tree, child.get(), item, depth + 1);
}

void CloseTargetRowsWithChildren(TellTargetIlskDialogModel& model, controls::ItemTree& tree)
{
    // The root has no parent item and so stays open, showing the first level.
    for (TargetItem* item : model.GetItems())
        if (item->GetRecord() && item->GetRecord()->GetChildCount() > 0 && item->GetParentItem())
            if (controls::ItemTree::Row* row = tree.GetRow(item))
                tree.CloseRow(row);
}

// Gives one flag per item in the order of GetItems, the same pairing by index that
// ReSetupTargetTree uses for m_openRows.
void GetTargetOpenRowStatus(TellTargetIlskDialogModel& model, controls::ItemTree& tree, std::vector<bool>& open)
{
    open.clear();
    for (TargetItem* item : model.GetItems())
        open.push_back(tree.IsRowOpen(tree.GetRow(item)));
}

// Rebuilds the rows from the items already there, so item pointers, the selection included, stay
// good and changed labels show.
void ReSetupTargetTree(TellTargetIlskDialogModel& model, controls::ItemTree& tree,
                       const std::function<void(controls::ItemTreeNode*)>& select)
{
    tree.EmptyTree();
    const std::vector<TargetItem*>& items = model.GetItems();
    for (TargetItem* item : items)
        tree.AddOneItem(item, item->GetParentItem());
    // The list of open rows may be shorter than the items or empty; rows without an entry are left
    // as they were added.
    for (size_t i = 0; i < items.size() && i < model.m_openRows.size(); ++i)
        if (!model.m_openRows[i])
            if (controls::ItemTree::Row* row = tree.GetRow(items[i]))
                tree.CloseRow(row);
    tree.SortTree();
    // The selection comes last, when the rows stand in their final order; it is passed on even
    // when null.
    if (select)
        select(model.m_selectedItem);
    model.m_needRebuild = false;
}

} // namespace tarvel::model

namespace tarvel::dialogs {

TargetTreeController::TargetTreeController(controls::ItemTreeContainer* container, controls::ItemTree* tree)
    : ItemTreeController(container), m_tree(tree)
{
}

void TargetTreeController::InitializePngIcon()
{
    // Sizes the table before slots are written by index, so kIconSlots must be at least 28 for the
    // list below. Slots not filled stay empty and give no picture.
    m_iconNames.assign(kIconSlots, std::u16string());
    const std::pair<int, const char16_t*> names[] = {
        {0, u"MovieClipSymbol"}, {1, u"GraphicSymbol"}, {2, u"FontSymbol"},    {3, u"ButtonSymbol"},
        {4, u"MovieClipSymbol"}, {5, u"Component"},     {6, u"VideoSymbol"},   {8, u"FolderOpen"},
        {12, u"scene"},          {13, u"FontSymbol"},   {20, u"ButtonSymbol"}, {21, u"MovieClipSymbol"},
        {22, u"GraphicSymbol"},  {26, u"screen"},       {27, u"Component"},
    };
    for (const auto& [slot, name] : names)
        m_iconNames[static_cast<size_t>(slot)] = name;
    // The components' own icons have no pictures of their own here: they
    // show as components.
    for (int slot = 28; slot < kIconSlots; ++slot)
        m_iconNames[static_cast<size_t>(slot)] = u"Component";
}

// Goes by the object where its kind is known and otherwise by the record's kind, whose numbers
// serve as slots too. The root, having no object, takes that second way.
int TargetTreeController::IconSlotFor(const model::CTargetRec& record)
{
    CPicObj* object = record.GetObject();
    if (object) {
        if (object->IsScreenObj())
            return 26;
        if (object->IsPicSprite())
            return 4;
        if (object->IsPicButton())
            return 3;
        if (object->IsPicVideoStream())
            return 6;
        if (object->IsPicSwf()) {
            if (const CPropertySymbol* definition = static_cast<CPicSwf*>(object)->GetPropertyInstance().m_definition) {
                // A custom icon number of 0 gives slot 27 and 3 gives slot 30. A number past the
                // table falls through to the record's kind.
                const int slot = 27 + definition->GetCustomIconID();
                if (slot < kIconSlots)
                    return slot;
            }
        }
    }
    const int kind = record.GetKind();
    // The range check keeps the table lookup in GetPngForTreeItem within bounds for a kind without
    // a slot.
    return kind >= 0 && kind < kIconSlots ? kind : model::CTargetRec::kText;
}

nubraui::drawbot::BufferImageP TargetTreeController::GetPngForTreeItem(controls::ItemTreeNode* item, unsigned)
{
    // A node that is no TargetItem, or has no record, gets no picture.
    auto* row = dynamic_cast<model::TargetItem*>(item);
    if (!row || !row->GetRecord())
        return nullptr;
    const std::u16string& name = m_iconNames[static_cast<size_t>(IconSlotFor(*row->GetRecord()))];
    return name.empty() ? nullptr : controls::GetTreeIcon(CString(name).ToUtf8());
}

} // namespace tarvel::dialogs
