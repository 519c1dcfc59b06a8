// Script events: listeners registered by scripts, their order, removal
// during a dispatch, and the events an activated document brings.
#include "JavaScript/Interp/tests/JSInterpTestSupport.h"

namespace jstest {
namespace {

class EventTest : public HostTest {
protected:
    void TearDown() override
    {
        Host().ReleaseDocumentScope(FakeDocument(1));
        Host().ReleaseDocumentScope(FakeDocument(2));
        HostTest::TearDown();
    }
    // Documents the host only compares (never reads).
    static CSketchDoc* FakeDocument(int n) { return reinterpret_cast<CSketchDoc*>(static_cast<uintptr_t>(0x1000 * n)); }
};

TEST_F(EventTest, ActivatingAnotherDocumentFiresTheFiveEventsInOrder)
{
    Eval(u"var seen = [];\n"
         u"['documentChanged', 'timelineChanged', 'layerChanged', 'frameChanged', 'selectionChanged', 'documentSaved']"
         u".forEach(function (name) { ks.addEventListener(name, function () { seen.push(name); }); });");
    Host().DocumentActivated(FakeDocument(1));
    EXPECT_EQ(Eval(u"seen.join(',')"), CString(u"documentChanged,timelineChanged,layerChanged,frameChanged,selectionChanged"));
    Eval(u"seen = []");
    Host().DocumentActivated(FakeDocument(1));
    EXPECT_EQ(Eval(u"seen.length"), CString(u"0")) << "the active one again fires nothing";
    Host().DocumentActivated(FakeDocument(2));
    EXPECT_EQ(Eval(u"seen.length"), CString(u"5"));
    EXPECT_EQ(Host().GetActiveDocument(), FakeDocument(2));
}

TEST_F(EventTest, ListenersGetTheirArgumentAndAFailingOneStopsNoOther)
{
    Eval(u"var got = [];\n"
         u"ks.addEventListener('dpiChanged', function (panel) { got.push('a:' + panel); throw new Error('x'); });\n"
         u"ks.addEventListener('dpiChanged', function (panel) { got.push('b:' + panel + ':' + arguments.length); });");
    const CString panel(u"Library");
    JSInterp::RunJSEventListener(JSInterp::kDpiChanged, &panel);
    EXPECT_EQ(Eval(u"got.join(',')"), CString(u"a:Library,b:Library:1"));
    // The listener's failure waits in the error state; the next run starts clean.
    EXPECT_EQ(Eval(u"'clean'"), CString(u"clean"));
}

TEST_F(EventTest, ARemovalDuringADispatchTakesEffectAtOnceAndIdsAreNotReused)
{
    Eval(u"var calls = 0;\n"
         u"var id = ks.addEventListener('frameChanged', function () { calls++; removed = ks.removeEventListener('frameChanged', id); });\n"
         u"var removed;");
    JSInterp::RunJSEventListener(JSInterp::kFrameChanged);
    JSInterp::RunJSEventListener(JSInterp::kFrameChanged);
    EXPECT_EQ(Eval(u"calls + ':' + removed"), CString(u"1:true"));
    EXPECT_EQ(Eval(u"ks.removeEventListener('frameChanged', id)"), CString(u"false"));
    EXPECT_EQ(JSInterp::CountJSEventListeners(JSInterp::kFrameChanged), 0);
    EXPECT_EQ(Eval(u"ks.addEventListener('frameChanged', function () {}) > id"), CString(u"true"));
}

TEST_F(EventTest, EventNames)
{
    const struct {
        const char16_t* name;
        int type;
    } known[] = {{u"documentNew", 0}, {u"mouseMove", 4}, {u"selectionChanged", 10}, {u"dpiChanged", 17}};
    for (const auto& k : known) {
        int type = -1;
        EXPECT_TRUE(JSInterp::GetEventTypeForString(k.name, type));
        EXPECT_EQ(type, k.type);
    }
    int type = -1;
    EXPECT_FALSE(JSInterp::GetEventTypeForString(u"FrameChanged", type));
    EXPECT_EQ(JSInterp::AddJSEventListener(18, JS::Value()), 0u);
    int outcome = 0;
    const CString message = Eval(u"ks.addEventListener('FrameChanged', function () {})", &outcome);
    EXPECT_EQ(outcome, scriptoutcome::kFailed);
    EXPECT_NE(message.Find(u"addEventListener: Argument number 1 is invalid."), -1) << message.ToUtf8();
}

TEST_F(EventTest, ARunawayListenerIsAskedAboutToo)
{
    DefineAdvance(Host().GetFirstScope());
    m_alerts.answer = alertstyle::kAnswerNo;
    Eval(u"ks.addEventListener('documentSaved', function () {"
         u" for (;;) { advance(500); var t = Date.now(); while (Date.now() - t < 2) {} } });");
    JSInterp::RunJSEventListener(JSInterp::kDocumentSaved);
    ASSERT_FALSE(m_alerts.boxes.empty());
    EXPECT_NE(m_alerts.boxes[0].text.find(u"has been running for a long time."), std::u16string::npos);
}

}  // namespace
}  // namespace jstest
