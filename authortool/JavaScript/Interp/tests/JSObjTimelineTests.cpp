// The timeline, layer, frame and element classes on a small document shown
// in a stage view: properties read from and written to the model, the frame
// selection and frame commands, the layer operations, and the undo of what
// a script changed.
#include <cmath>
#include <memory>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchView.h"
#include "History/Undo.h"
#include "JavaScript/Interp/JSObjTimeline.h"
#include "JavaScript/Interp/tests/JSInterpTestSupport.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MatrixUndoItem.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"

namespace jstest {
namespace {

class StageView : public CSketchView {
public:
    SRECT GetScreenRect() override { return SRECT{0, 800, 0, 600}; }
};

class TimelineTest : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        ObjectStoreClassInit();
        doc = std::make_unique<CSketchDoc>(0);
        ASSERT_TRUE(doc->OnNewDocument());
        doc->FreeTransactions(0);
        view.SetPage(doc->GetFirstPage());
        JSUtility::SetViewSources({[this] { return &view; },
                                   [this](CSketchDoc* d) -> CSketchView* { return d == doc.get() ? &view : nullptr; }});
    }
    void TearDown() override
    {
        JSUtility::SetViewSources({});
        Host().ReleaseDocumentScope(doc.get());
        view.SetPage(nullptr);
        doc.reset();
        HostTest::TearDown();
    }
    CString Run(const std::u16string& script, int* outcome = nullptr)
    {
        CString result;
        const int code = JSInterp::ExecuteScript(Host().GetDocumentScope(doc.get()), script, CString(u"timeline.jsks"), 1,
                                                 CString(), &result);
        if (outcome)
            *outcome = code;
        return result;
    }
    // The value, or "error: " and the message.
    CString Try(const std::u16string& script)
    {
        std::u16string quoted = u"'";
        for (char16_t c : script) {
            if (c == u'\'' || c == u'\\')
                quoted += u'\\';
            quoted += c;
        }
        quoted += u"'";
        return Run(u"var tl = document.getTimeline(); try { String(eval(" + quoted + u")); } catch (e) { 'error: ' + e.message; }");
    }
    CPicPage* Content() { return doc->GetFirstPage()->GetContent(); }

    std::unique_ptr<CSketchDoc> doc;
    StageView view;
};

TEST_F(TimelineTest, TheClassesAreRegisteredWithTheirTables)
{
    EXPECT_EQ(Try(u"[tl instanceof Timeline, tl === document.getTimeline(), tl.layers[0] instanceof Layer,"
                  u" Object.getPrototypeOf(SymbolInstance.prototype) === Instance.prototype,"
                  u" Object.getPrototypeOf(Shape.prototype) === Element.prototype].join()"),
              CString(u"true,true,true,true,true"));
}

}  // namespace
}  // namespace jstest
