// Deferred closing: a script may close or revert a document while that
// document is being edited by a transaction or used by a run. Such a use is
// a bracket (JSDeferClose) for the document's lifetime; requests made while a
// bracket of the document is open are queued and carried out when the last
// bracket of all has ended: reverts first, then closes, then a close-all.
// The application does the closing and reverting through the actions it
// installs (SetActions); without them the requests only leave the queues.
#pragma once

#include <functional>

#include "ksadocmodel/src/DeferClose.h"

class CSketchDoc;

class JSDeferClose : public ksadocmodel::DeferClose {
public:
    struct Actions {
        // Closes `doc`; `force` closes it without asking to save.
        std::function<void(CSketchDoc* doc, bool force)> close;
        // Reverts `doc` when it can be (its file still exists).
        std::function<void(CSketchDoc* doc)> revert;
        // Closes every open document, asking to save when `prompt` is set.
        std::function<void(bool prompt)> closeAll;
    };

    explicit JSDeferClose(CSketchDoc* doc);
    ~JSDeferClose() override;

    static void SetActions(Actions actions);
    // Closes `doc` now, or when its brackets have ended; a second request for
    // a queued document is ignored, whatever its prompt choice.
    static void CloseDocumentDeferred(CSketchDoc* doc, bool promptToSave);
    // Asks to close every document when the open brackets have ended; asked
    // while none is open, it waits for the next one.
    static void CloseAllDocumentsDeferred(bool promptToSave);
    // Reverts `doc` now, or when its brackets have ended, unless a close is
    // already asked for it.
    static void RevertDocumentDeferred(CSketchDoc* doc);
    static void RevertDocumentNow(CSketchDoc* doc);
    static void CloseDocumentsNow();

    // Whether a bracket of `doc` is open; the count of all open brackets.
    static bool IsInBracket(const CSketchDoc* doc);
    static int OpenBracketCount();
    // The close asked for `doc` (JsksDoc's deferred-close states). The
    // application clears it when the user cancels the close.
    static int GetDeferredClose(const CSketchDoc* doc);
    static void ClearDeferredClose(const CSketchDoc* doc);

private:
    CSketchDoc* m_doc;
};

// Makes a bracket for every transaction block of a document; installed at
// start-up with ksadocmodel::SetDeferCloseFactory.
class JSDeferCloseFactory : public ksadocmodel::DeferCloseFactory {
public:
    std::unique_ptr<ksadocmodel::DeferClose> CreateDeferClose(CSketchDoc* doc) override;
};
