// The least rich text container until rich text exists: a box on a frame
// (parent twips), its links to the previous and next container of a text
// flow, the markup it starts with, and whether its flow's controller holds
// text. Changes record undo in the open transaction. Documents never make
// one yet (CSketchDoc::CanUseVeldsparText answers false); the text tool
// links them. It is a script-backed object of its own kind.
#pragma once

#include "ObjectStore/PicASObj.h"
#include "mivrel/String.h"

class CPicVeldsparText : public CPicASObj
{
public:
    // The identity of the kind.
    static const CString TYPE_NAME;
    static const CString STAGE_CLASSNAME;
    static const CString RUNTIME_CLASSNAME;
    static const CString PREVIEW_CLASSNAME;
    static const CString LIBRARY_PATHS[];
    static const int LIBRARY_PATHS_COUNT;

    // The longest chain a walk follows: a damaged link cycle ends there.
    static constexpr int kMaxChain = 10000;

    explicit CPicVeldsparText(const SRECT& frame);
    // Neighbours forget a container that goes.
    ~CPicVeldsparText() override;

    bool IsPicVeldsparText() const override { return true; }
    void GetBounds(CPicBounds* bounds, bool noCenters = false, bool allLayers = true) override;
    bool HitTest(CPicHitTest* probe) override;

    // 0 the previous container, 1 the next one (null: none).
    CPicVeldsparText* GetConnectedObject(int side) const { return side == 0 ? m_prev : m_next; }
    // Links `other` before (after) this container, both sides at once;
    // false, nothing changed, for null or the container itself.
    bool SetPrevConnection(CPicVeldsparText* other);
    bool SetNextConnection(CPicVeldsparText* other);
    // The first and last container of the chain (bounded walks).
    CPicVeldsparText* First();
    CPicVeldsparText* Last();
    // Whether `other` is in this container's chain, before or after it.
    bool InChain(const CPicVeldsparText* other) const;

    const SRECT& GetFrameRect() const { return m_frame; }
    void SetSize(int32_t width, int32_t height);
    void MoveTo(SPOINT topLeft);
    const CString& GetMarkup() const { return m_markup; }
    void SetMarkup(const CString& markup);
    bool ControllerHasText() const { return m_controllerHasText; }
    void SetControllerHasText(bool has) { m_controllerHasText = has; }

    // Records the links, box and markup in the open transaction.
    void SaveUndo();

private:
    friend class CVeldsparTextUndoItem;
    SRECT m_frame;
    CPicVeldsparText* m_prev = nullptr;
    CPicVeldsparText* m_next = nullptr;
    CString m_markup;
    bool m_controllerHasText = false;
};
