/*
 * Implements a text container that has a frame, starting markup and two-way links to its
 * neighbours in a text flow. The mutators call SaveUndo before they change anything, which adds a
 * snapshot of the container to the open transaction. Applying a snapshot first takes another one,
 * so the same mechanism serves undo and redo. The chain walks are bounded, so they end even when
 * the links form a cycle.
 */
#include "ObjectStore/standin/VeldsparText.h"

#include "History/Undo.h"
#include "ObjectStore/DrawContext.h"
#include "ObjectStore/PicUpdate.h"

// One recorded state of a container: applying it records the present one
// and brings the recorded one back.
class CVeldsparTextUndoItem : public CUndoItem
{
public:
    // Copies the whole recorded state at construction. The container and its neighbours are held
    // by plain pointers that the item does not own.
    explicit CVeldsparTextUndoItem(CPicVeldsparText* text)
        : m_text(text), m_frame(text->m_frame), m_prev(text->m_prev), m_next(text->m_next), m_markup(text->m_markup)
    {
    }
    void Apply() override
    {
        // Must come before the assignments, or the state being replaced could not be brought back.
        m_text->SaveUndo();
        m_text->m_frame = m_frame;
        m_text->m_prev = m_prev;
        m_text->m_next = m_next;
        m_text->m_markup = m_markup;
    }

private:
    CPicVeldsparText* m_text;
    SRECT m_frame;
    CPicVeldsparText* m_prev;
    CPicVeldsparText* m_next;
    CString m_markup;
};

const CString CPicVeldsparText::TYPE_NAME(u"veldsparText");
const CString CPicVeldsparText::STAGE_CLASSNAME(u"ks.text.VeldsparTextField");
const CString CPicVeldsparText::RUNTIME_CLASSNAME(u"ks.text.RuntimeManager");
const CString CPicVeldsparText::PREVIEW_CLASSNAME(u"ks.text.PreviewManager");
// The layout engine's component libraries (the layout library itself and
// its runtime).
const CString CPicVeldsparText::LIBRARY_PATHS[] = {CString(u"$(AppConfig)/VeldsparConversion/veldsparLayout.swc"),
                                                   CString(u"$(AppConfig)/VeldsparConversion/veldsparRuntime.swc")};
// Must match the number of entries above, since Init receives the array and this count separately.
const int CPicVeldsparText::LIBRARY_PATHS_COUNT = 2;

CPicVeldsparText::CPicVeldsparText(const SRECT& frame) : CPicASObj(nullptr, CString(), true), m_frame(frame)
{
    Init(&TYPE_NAME, &STAGE_CLASSNAME, &RUNTIME_CLASSNAME, &PREVIEW_CLASSNAME, LIBRARY_PATHS, LIBRARY_PATHS_COUNT);
}

CPicVeldsparText::~CPicVeldsparText()
{
    // A neighbour's link is cleared only while it still points here; one that has since been
    // joined to another container keeps its new link.
    if (m_prev && m_prev->m_next == this)
        m_prev->m_next = nullptr;
    if (m_next && m_next->m_prev == this)
        m_next->m_prev = nullptr;
}

void CPicVeldsparText::SaveUndo()
{
    // With no open transaction the change goes ahead unrecorded. Otherwise the transaction takes
    // ownership and deletes the item with itself.
    if (CUndoTransaction::theUndo)
        CUndoTransaction::theUndo->AddItem(new CVeldsparTextUndoItem(this));
}

void CPicVeldsparText::GetBounds(CPicBounds* bounds, bool, bool)
{
    if (bounds)
        bounds->Add(&m_frame);
}

bool CPicVeldsparText::HitTest(CPicHitTest* probe)
{
    return probe && RectPointIn(&m_frame, &probe->point);
}

bool CPicVeldsparText::SetPrevConnection(CPicVeldsparText* other)
{
    if (!other || other == this)
        return false;
    // Both containers are recorded before either link is written, as the link changes on both
    // sides and undo has to restore both.
    SaveUndo();
    other->SaveUndo();
    m_prev = other;
    other->m_next = this;
    return true;
}

bool CPicVeldsparText::SetNextConnection(CPicVeldsparText* other)
{
    if (!other || other == this)
        return false;
    SaveUndo();
    other->SaveUndo();
    m_next = other;
    other->m_prev = this;
    return true;
}

CPicVeldsparText* CPicVeldsparText::First()
{
    CPicVeldsparText* t = this;
    // Stops at a container with no previous one, after kMaxChain steps, or just before coming back
    // to the start. In a ring A, B, C, asking A gives B.
    for (int i = 0; i < kMaxChain && t->m_prev && t->m_prev != this; ++i)
        t = t->m_prev;
    return t;
}

CPicVeldsparText* CPicVeldsparText::Last()
{
    CPicVeldsparText* t = this;
    for (int i = 0; i < kMaxChain && t->m_next && t->m_next != this; ++i)
        t = t->m_next;
    return t;
}

// The container itself does not count: in a chain A, B, C, asking B finds C on the forward walk
// and A on the backward one, but gives false for B.
bool CPicVeldsparText::InChain(const CPicVeldsparText* other) const
{
    if (!other)
        return false;
    const CPicVeldsparText* t = m_next;
    // Reaching the start again ends the walk; a cycle that does not pass through the start is
    // ended by kMaxChain.
    for (int i = 0; i < kMaxChain && t && t != this; ++i, t = t->m_next)
        if (t == other)
            return true;
    t = m_prev;
    for (int i = 0; i < kMaxChain && t && t != this; ++i, t = t->m_prev)
        if (t == other)
            return true;
    return false;
}

void CPicVeldsparText::SetSize(int32_t width, int32_t height)
{
    SaveUndo();
    m_frame.xmax = m_frame.xmin + width;
    m_frame.ymax = m_frame.ymin + height;
}

void CPicVeldsparText::MoveTo(SPOINT topLeft)
{
    SaveUndo();
    // The size is taken before the frame is overwritten. SRECT lists both x values before the y
    // values: x from 100 to 300 moved to 50 gives 50 to 250.
    const int32_t w = m_frame.xmax - m_frame.xmin, h = m_frame.ymax - m_frame.ymin;
    m_frame = SRECT{topLeft.x, topLeft.x + w, topLeft.y, topLeft.y + h};
}

void CPicVeldsparText::SetMarkup(const CString& markup)
{
    SaveUndo();
    m_markup = markup;
}
