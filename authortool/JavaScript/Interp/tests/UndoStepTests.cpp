// A command run on the active document is one undo step of its own; an
// open document-level transaction ends for it and begins again after it.
// Repeated and pasted History steps replay their scripts through the host.
#include "JavaScript/Interp/tests/JSInterpTestSupport.h"

#include <js/PropertyAndElement.h>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "SketchView/StageClipboard.h"
#include "History/EditType.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"

namespace jstest {
namespace {

CSketchDoc* s_editedDoc = nullptr;

// "edit()": records the page's state in whatever transaction is open, as
// any scripted document change does.
bool EditDocument(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    if (CUndoTransaction::theUndo)
        s_editedDoc->GetFirstPage()->SaveUndo();
    args.rval().setBoolean(CUndoTransaction::theUndo != nullptr);
    return true;
}

class UndoStepTest : public DocumentHostTest {
protected:
    void SetUp() override
    {
        DocumentHostTest::SetUp();
        s_editedDoc = doc.get();
        Host().DocumentActivated(doc.get());
        JsksDoc* scope = Host().GetDocumentScope(doc.get());
        ASSERT_TRUE(scope && scope->GetJavaScriptRoot());
        JSContext* cx = JSInterp::GetJSContext();
        JS::RootedObject window(cx, scope->GetJavaScriptRoot());
        JSAutoRealm realm(cx, window);
        ASSERT_TRUE(JS_DefineFunction(cx, window, "edit", EditDocument, 0, 0));
    }
    void TearDown() override
    {
        s_editedDoc = nullptr;
        DocumentHostTest::TearDown();
    }
    EDIT_TYPE NewestStep() const
    {
        TransactionDescriptor descriptor;
        return doc->GetNextUndoDescriptor(descriptor) ? descriptor.GetEditType() : EDIT_TYPE(-1);
    }
};

TEST_F(UndoStepTest, ACommandIsOneRunCommandStep)
{
    CString result;
    EXPECT_EQ(Host().RunCommand(u"edit(); edit(); 'x'", u"/tmp/step.jsks", &result, true), scriptoutcome::kSuccess);
    EXPECT_EQ(result, CString(u"x"));
    EXPECT_EQ(NewestStep(), edittype::kRunCommand);
    EXPECT_EQ(CUndoTransaction::theUndo, nullptr);
    // Without the step the run records into no transaction of its own.
    EXPECT_EQ(Host().RunCommand(u"edit()", u"/tmp/plain.jsks", &result, false), scriptoutcome::kSuccess);
    EXPECT_EQ(result, CString(u"false"));
}

TEST_F(UndoStepTest, AnOpenTransactionEndsAsModifyDocumentAndBeginsAgain)
{
    CDocumentPage* page = doc->GetFirstPage();
    page->BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(edittype::kRunCommandScript));
    page->SaveUndo();
    ASSERT_TRUE(CUndoTransaction::theUndo);
    CString result;
    EXPECT_EQ(Host().RunCommand(u"edit()", u"/tmp/inner.jsks", &result, true), scriptoutcome::kSuccess);
    EXPECT_EQ(result, CString(u"true"));
    // The interrupted edit is open again, as Modify Document.
    ASSERT_TRUE(CUndoTransaction::theUndo);
    EXPECT_EQ(CUndoTransaction::theUndo->m_descriptor.GetEditType(), edittype::kModifyDocument);
    EXPECT_EQ(CUndoTransaction::theUndo->m_page, page);
    page->EndTransaction();
    EXPECT_EQ(CUndoTransaction::theUndo, nullptr);
    // The history's newest record is Modify Document, which is undone with
    // the plain step before it (the edit as it was when the run began).
    CUndoTransaction* head = doc->GetCurrentUndo();
    ASSERT_TRUE(head);
    EXPECT_EQ(head->m_descriptor.GetEditType(), edittype::kModifyDocument);
    bool recorded = false;
    for (CUndoTransaction* t = head; t; t = t->m_older) {
        EXPECT_EQ(t->m_descriptor.GetEditType(), edittype::kModifyDocument);
        recorded = recorded || !t->IsEmpty();
    }
    EXPECT_TRUE(recorded);
}

TEST_F(UndoStepTest, ARepeatedOrPastedStepReplaysItsScriptInTheDocumentsScopeAsOneStepOfItsKind)
{
    ASSERT_TRUE(stageclipboard::GetScriptRunner()) << "the host replays the steps";
    constexpr EDIT_TYPE kPaste = 24;
    CDocumentPage* page = doc->GetFirstPage();
    TransactionDescriptor step(kPaste);
    step.SetJavascript(CString(u"edit(); ks.trace('replayed ' + (1 + 1));"));
    EXPECT_TRUE(CSketchView::ExecuteTransactionDescriptor(step, page));
    EXPECT_NE(m_output.text_.find(u"replayed 2"), std::u16string::npos);
    EXPECT_EQ(NewestStep(), kPaste);
    EXPECT_TRUE(m_alerts.boxes.empty());
    // A step whose script fails says so.
    step.SetJavascript(CString(u"edit(); noSuchFunction();"));
    EXPECT_FALSE(CSketchView::ExecuteTransactionDescriptor(step, page));
    ASSERT_EQ(m_alerts.boxes.size(), 1u);
    EXPECT_NE(m_alerts.boxes[0].text.find(u"noSuchFunction"), std::u16string::npos);
    // A page of no document replays nothing.
    CDocumentPage loose;
    EXPECT_FALSE(JSInterp::RunStepScript(step, &loose));
    // Without the host no runner is left behind.
    Host().ReleaseDocumentScope(doc.get());
    JSInterp::DestroyInstance();
    EXPECT_FALSE(stageclipboard::GetScriptRunner());
    JSInterp::CreateInstance();
}

}  // namespace
}  // namespace jstest
