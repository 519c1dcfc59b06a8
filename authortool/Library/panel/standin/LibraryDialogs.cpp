#include "Library/panel/standin/LibraryDialogs.h"

#include <utility>

namespace tarvel::dialogs {

namespace {

DuplicateSymbolAnswer& DuplicateAnswer()
{
    static DuplicateSymbolAnswer answer;
    return answer;
}

UpdateMediaAnswer& UpdateAnswer()
{
    static UpdateMediaAnswer answer;
    return answer;
}

} // namespace

CDocumentPage* DoDuplicateSymbolDialog(CSketchDoc* doc, CDocumentPage* page, const CString& proposedName)
{
    return DuplicateAnswer() ? DuplicateAnswer()(doc, page, proposedName) : nullptr;
}

int DoUpdateMediaIlskDialog(CSketchDoc* doc, const TVectorOfLibraryItems& items, const CString& text)
{
    return UpdateAnswer() ? UpdateAnswer()(doc, items, text) : 2;
}

DuplicateSymbolAnswer SetDuplicateSymbolAnswer(DuplicateSymbolAnswer answer)
{
    return std::exchange(DuplicateAnswer(), std::move(answer));
}

UpdateMediaAnswer SetUpdateMediaAnswer(UpdateMediaAnswer answer)
{
    return std::exchange(UpdateAnswer(), std::move(answer));
}

} // namespace tarvel::dialogs
