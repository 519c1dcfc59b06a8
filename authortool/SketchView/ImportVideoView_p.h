// The stage view as the video import sees it: where new content goes, its
// page, and its selection (internal to the stage view's import commands).
#pragma once

#include "ImportExport/VideoImport.h"
#include "ObjectStore/PicShape.h"
#include "SketchView/SketchView.h"

class ImportVideoView : public CVideoImport::ViewActions
{
public:
    explicit ImportVideoView(CSketchView* view) : m_view(view) {}
    CPicShape* Destination() override
    {
        CPicObj* parent = m_view->DestParent(false, false);
        return parent && parent->IsPicShape() ? static_cast<CPicShape*>(parent) : nullptr;
    }
    CDocumentPage* Page() override { return m_view->GetPage(); }
    void DeselectAll() override { m_view->SelectAll(false, false, false, nullptr, true); }
    void CenterSelection() override { m_view->CenterSelection(); }

private:
    CSketchView* m_view;
};
