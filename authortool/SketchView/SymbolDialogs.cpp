/*
 * Gets the settings of a new symbol from the first source that is there: the installed dialog,
 * which takes over the whole call, then the answerer, then default values. The last two end in the
 * view's own symbol creation. Each setter hands back the function it replaces, so a caller can put
 * it back later.
 */
#include "SketchView/SymbolDialogs.h"

#include <utility>

#include "SketchView/SketchView.h"

namespace tarvel::dialogs {

namespace {

CreateSymbolAnswerer& Answerer()
{
    static CreateSymbolAnswerer answerer;
    return answerer;
}

CreateSymbolDialog& Dialog()
{
    static CreateSymbolDialog dialog;
    return dialog;
}

} // namespace

CreateSymbolAnswerer SetCreateSymbolAnswerer(CreateSymbolAnswerer answerer)
{
    return std::exchange(Answerer(), std::move(answerer));
}

const CreateSymbolAnswerer& GetCreateSymbolAnswerer()
{
    return Answerer();
}

CreateSymbolDialog SetCreateSymbolDialog(CreateSymbolDialog dialog)
{
    return std::exchange(Dialog(), std::move(dialog));
}

CDocumentPage* DoCreateSymbolDialog(CSketchView* view, bool convert, TLibraryItemID& folder)
{
    if (!view)
        return nullptr;
    if (Dialog())
        return Dialog()(view, convert, folder);
    std::optional<CreateSymbolAnswer> answer;
    if (Answerer()) {
        answer = Answerer()(convert, folder);
    } else {
        answer.emplace();
        answer->folder = folder;
    }
    if (!answer)
        return nullptr;
    // Written before the symbol is made, so the caller has the chosen folder even when creation
    // yields null; Cancel leaves `folder` untouched.
    folder = answer->folder;
    CString name = answer->name;
    return view->CreateNewSymbolNoDialog(answer->symbolType, name, answer->regPoint, folder);
}

} // namespace tarvel::dialogs
