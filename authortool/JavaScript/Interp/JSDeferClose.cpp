/*
 * Holds back closes and reverts while brackets are open and carries them out in the destructor
 * that leaves the stack of open documents empty. The stack, both queues and the recorded close
 * states are shared by the whole process, so a document whose own bracket has ended still waits
 * for brackets of other documents. A document with no bracket open is closed or reverted at once.
 */
#include "JavaScript/Interp/JSDeferClose.h"

#include <algorithm>
#include <map>
#include <vector>

#include "JsksDoc/JsksDoc.h"

namespace {

struct DeferralState {
    std::vector<CSketchDoc*> stack;
    std::vector<CSketchDoc*> toClose;
    std::vector<CSketchDoc*> toRevert;
    std::map<const CSketchDoc*, int> closeStates;
    bool closeAll = false;
    bool closeAllPrompt = false;
    JSDeferClose::Actions actions;
};

DeferralState& State()
{
    static DeferralState state;
    return state;
}

// The queue must not be empty. The entry is removed before the caller acts on it, so an action
// that queues more work meets a queue without it.
CSketchDoc* TakeHead(std::vector<CSketchDoc*>& queue)
{
    CSketchDoc* doc = queue.front();
    queue.erase(queue.begin());
    return doc;
}

void CloseNow(CSketchDoc* doc, bool force)
{
    if (State().actions.close)
        State().actions.close(doc, force);
}

}  // namespace

JSDeferClose::JSDeferClose(CSketchDoc* doc) : m_doc(doc)
{
    DeferralState& state = State();
    if (state.stack.empty()) {
        state.closeAll = false;
        state.closeAllPrompt = false;
    }
    state.stack.push_back(doc);
}

JSDeferClose::~JSDeferClose()
{
    DeferralState& state = State();
    // Brackets end in the reverse order of their making; find this one
    // from the innermost end all the same.
    const auto it = std::find(state.stack.rbegin(), state.stack.rend(), m_doc);
    // A reverse iterator's base() lies one element further on, hence the step. With the stack A,
    // B, A and the last A ending, base() of the next position is index 2, the entry found.
    if (it != state.stack.rend())
        state.stack.erase(std::next(it).base());
    if (!state.stack.empty())
        return;
    while (!state.toRevert.empty())
        RevertDocumentNow(TakeHead(state.toRevert));
    CloseDocumentsNow();
    if (state.closeAll) {
        state.closeAll = false;
        if (state.actions.closeAll)
            state.actions.closeAll(state.closeAllPrompt);
    }
}

void JSDeferClose::SetActions(Actions actions)
{
    State().actions = std::move(actions);
}

void JSDeferClose::CloseDocumentDeferred(CSketchDoc* doc, bool promptToSave)
{
    DeferralState& state = State();
    if (IsInBracket(doc)) {
        // A document seen for the first time gets an entry of 0 here, so the test relies on
        // kNoDeferredClose being 0.
        int& closeState = state.closeStates[doc];
        if (closeState != JsksDoc::kNoDeferredClose)
            return;
        closeState = promptToSave ? JsksDoc::kDeferredCloseWithPrompt : JsksDoc::kDeferredCloseWithoutPrompt;
        state.toClose.push_back(doc);
        return;
    }
    CloseNow(doc, !promptToSave);
}

void JSDeferClose::CloseAllDocumentsDeferred(bool promptToSave)
{
    State().closeAll = true;
    State().closeAllPrompt = promptToSave;
}

void JSDeferClose::RevertDocumentDeferred(CSketchDoc* doc)
{
    DeferralState& state = State();
    if (!IsInBracket(doc)) {
        RevertDocumentNow(doc);
        return;
    }
    // A pending close makes a later revert pointless, so it is dropped; a revert queued before the
    // close stays and runs first.
    if (GetDeferredClose(doc) != JsksDoc::kNoDeferredClose)
        return;
    if (std::find(state.toRevert.begin(), state.toRevert.end(), doc) == state.toRevert.end())
        state.toRevert.push_back(doc);
}

void JSDeferClose::RevertDocumentNow(CSketchDoc* doc)
{
    if (State().actions.revert)
        State().actions.revert(doc);
}

void JSDeferClose::CloseDocumentsNow()
{
    DeferralState& state = State();
    while (!state.toClose.empty()) {
        CSketchDoc* doc = TakeHead(state.toClose);
        // The close is forced only if the recorded state says without prompt; any other state lets
        // the action ask.
        CloseNow(doc, GetDeferredClose(doc) == JsksDoc::kDeferredCloseWithoutPrompt);
    }
}

bool JSDeferClose::IsInBracket(const CSketchDoc* doc)
{
    const auto& stack = State().stack;
    return std::find(stack.begin(), stack.end(), doc) != stack.end();
}

int JSDeferClose::OpenBracketCount()
{
    return static_cast<int>(State().stack.size());
}

int JSDeferClose::GetDeferredClose(const CSketchDoc* doc)
{
    const auto& states = State().closeStates;
    // Looks up without inserting, so asking about a document leaves no entry behind.
    const auto it = states.find(doc);
    return it == states.end() ? JsksDoc::kNoDeferredClose : it->second;
}

void JSDeferClose::ClearDeferredClose(const CSketchDoc* doc)
{
    State().closeStates.erase(doc);
}

std::unique_ptr<ksadocmodel::DeferClose> JSDeferCloseFactory::CreateDeferClose(CSketchDoc* doc)
{
    return std::make_unique<JSDeferClose>(doc);
}
