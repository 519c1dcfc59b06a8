// Library items leaving a library by drag and drop, and a library tree as
// the target of drops: the running drag's in-process container, the rules
// for where dragged items may go, and the tree's drop side (which folder a
// drop goes into, the effect it shows, carrying it out, scrolling the tree
// while the drag rests near its edge).
//
// Items dragged from this process are known by the container's pointers;
// the bytes under the container's type are decoded only when copying into
// another document of this process. Bytes from another process come with
// no container and are refused.
#pragma once

#include <string>
#include <vector>

#include "Library/LibraryItem.h"
#include "nubraui/ui/SubView.h"

class CLibraryDragContainer;
class CSketchDoc;

namespace tarvel {

class LibraryItemTree;

// The container of the library drag running now, or null.
CLibraryDragContainer* GetDragContainer();

// Makes a container the running drag's for its lifetime; the pointer is
// null again however the drag loop ends (an exception included).
class LibraryDragContainerScope {
public:
    explicit LibraryDragContainerScope(CLibraryDragContainer* container);
    ~LibraryDragContainerScope();
    LibraryDragContainerScope(const LibraryDragContainerScope&) = delete;
    LibraryDragContainerScope& operator=(const LibraryDragContainerScope&) = delete;
};

// Items of the target's own document: the top level always takes them; a
// folder never takes itself, one inside a dragged folder, or items that
// already lie in it.
bool AllowDropDomestic(const TVectorOfLibraryItems* items, CLibraryItem* target);
// Items of any document into a folder (null: the top level) of another.
bool AllowDrop(CSketchDoc* targetDoc, CLibraryItem* target, CSketchDoc* source, const TVectorOfLibraryItems* items);

// What a drag over the tree gives (a test gives its own).
class LibraryDropData {
public:
    static constexpr int kEffectNone = 0;
    static constexpr int kEffectCopy = 1;
    static constexpr int kEffectMove = 4;
    virtual ~LibraryDropData() = default;
    virtual bool HasType(const std::string& type) const = 0;
    // False when the bytes of the type cannot be read.
    virtual bool GetBytes(const std::string& type, std::vector<unsigned char>& bytes) const = 0;
    // False when the drag gives no files.
    virtual bool GetFiles(std::vector<std::u16string>& files, std::vector<std::u16string>& folders) const = 0;
    // The drag point in the tree's coordinates.
    virtual nubraui::ui::PointF GetDragPoint() const = 0;

    // Written by the tree.
    int effect = kEffectNone;
    bool valid = false;
};

// The data types of drags.
extern const char* const kLibraryDropStageType;     // objects from the stage
extern const char* const kLibraryDropContainerType; // library items
extern const char* const kLibraryDropFilesType;     // files of the system

// The tree's side of a drop. The owner places the tree, finds the row at a
// point and scrolls; the tree's controller decides and carries out.
class LibraryTreeDropSupport {
public:
    enum Action { kEnter = 0, kMove = 1, kLeave = 2, kDrop = 3 };
    static constexpr double kAutoScrollInterval = 0.05;
    static constexpr float kAutoScrollBand = 20;
    static constexpr float kAutoScrollMinStep = 5;

    class Host {
    public:
        virtual ~Host() = default;
        // The item of the row at a point of the tree, or null.
        virtual CLibraryItem* DropRowItemAt(nubraui::ui::PointF point) = 0;
        // The tree's rectangle in its own coordinates.
        virtual nubraui::ui::RectF DropTreeRect() const = 0;
        virtual void SetAutoScrollTimer(bool on) = 0;
        // A positive step moves the view towards the top or left edge.
        virtual void OffsetDropScroll(float dx, float dy) = 0;
        // The drop target row or the whole-tree feedback changed.
        virtual void DropFeedbackChanged() = 0;
    };

    LibraryTreeDropSupport(LibraryItemTree& tree, Host& host) : m_tree(tree), m_host(host) {}

    // The drag entered, moved, left or dropped (data may be null).
    bool OnDropSupport(int action, LibraryDropData* data);
    // The folder a drop onto a row's item goes into (null: the top level).
    static CLibraryItem* GetDropTargetItem(const LibraryItemTree& tree, CLibraryItem* rowItem);
    // Whether the data holds stage objects, library items, files.
    static void GetDragType(const LibraryDropData* data, bool& stage, bool& library, bool& files);
    bool AllowDropReturnMovingRows(const LibraryDropData& data, CLibraryItem* target, bool& moving);
    void Drop(LibraryDropData& data, CLibraryItem* target);
    // The auto-scroll timer fired: scrolls by the remembered point.
    void AutoScrollTimerFired() { HandleAutoScrollDrag(m_dragPoint); }
    // The step towards the edge a point is near, and scrolls by it.
    nubraui::ui::PointF HandleAutoScrollDrag(nubraui::ui::PointF point);
    static nubraui::ui::PointF AutoScrollStep(nubraui::ui::RectF tree, nubraui::ui::PointF point);

    bool IsDropping() const { return m_dropping; }
    bool IsAutoScrolling() const { return m_autoScroll; }
    // The folder row highlighted as the drop's target, or null.
    CLibraryItem* GetDropTarget() const { return m_target; }
    // The drop goes to the top level: the whole tree is highlighted.
    bool ShowsWholeTreeFeedback() const { return m_wholeTree; }

private:
    LibraryItemTree& m_tree;
    Host& m_host;
    bool m_dropping = false;
    bool m_autoScroll = false;
    bool m_wholeTree = false;
    CLibraryItem* m_target = nullptr;
    nubraui::ui::PointF m_dragPoint{0, 0};
};

} // namespace tarvel
