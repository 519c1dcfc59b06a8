// The stage views of a program without the application (tests, benchmarks,
// fuzz targets): while one of these lives it answers in place of the
// installed source (AppMessages/ApplicationViews.h) for the view in front
// and the view of a drawing; an empty answer is none. The drawing in front
// and whether an edit is open on it are asked of the view in front. The
// activations stay those of the source there was before. When it goes, the
// source there was before is installed again; fakes nest.
//
// The view is a template parameter so that this header needs no view
// header: only the place that makes the fake includes it, with the page's
// (ObjectStore/DocumentPage.h), which the edit question reads.
#pragma once

#include <functional>
#include <utility>

#include "AppMessages/ApplicationViews.h"

namespace applicationviews::testsupport {

template <class View = CSketchView>
class FakeApplicationViews final {
public:
    using InFront = std::function<CSketchView*()>;
    using OfDrawing = std::function<CSketchView*(CSketchDoc*)>;

    explicit FakeApplicationViews(InFront inFront = {}, OfDrawing ofDrawing = {})
        : viewInFront(std::move(inFront)), viewOfDrawing(std::move(ofDrawing)), m_previous(SourceSlot()),
          m_previousFake(Current())
    {
        Source source = m_previous;
        source.viewInFront = &AnswerViewInFront;
        source.viewOfDrawing = &AnswerViewOfDrawing;
        source.drawingInFront = &AnswerDrawingInFront;
        source.editOpenInFront = &AnswerEditOpenInFront;
        Current() = this;
        SetSource(source);
    }
    ~FakeApplicationViews()
    {
        SetSource(m_previous);
        Current() = m_previousFake;
    }
    FakeApplicationViews(const FakeApplicationViews&) = delete;
    FakeApplicationViews& operator=(const FakeApplicationViews&) = delete;

    // The answers; they may be set again while the fake lives.
    InFront viewInFront;
    OfDrawing viewOfDrawing;

private:
    static FakeApplicationViews*& Current()
    {
        static FakeApplicationViews* current = nullptr;
        return current;
    }
    static CSketchView* AnswerViewInFront()
    {
        const FakeApplicationViews* fake = Current();
        return fake && fake->viewInFront ? fake->viewInFront() : nullptr;
    }
    static CSketchView* AnswerViewOfDrawing(CSketchDoc* doc)
    {
        const FakeApplicationViews* fake = Current();
        return fake && fake->viewOfDrawing ? fake->viewOfDrawing(doc) : nullptr;
    }
    static CSketchDoc* AnswerDrawingInFront()
    {
        View* view = AnswerViewInFront();
        return view ? view->GetDocument() : nullptr;
    }
    static bool AnswerEditOpenInFront()
    {
        View* view = AnswerViewInFront();
        return view && view->GetPage() && view->GetPage()->GetTransactionDepth() > 0;
    }

    Source m_previous;
    FakeApplicationViews* m_previousFake;
};

} // namespace applicationviews::testsupport
