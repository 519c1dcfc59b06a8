/*
 * Fills a table of functions that answer questions about the running application's stage views and
 * hands it to applicationviews::SetSource. Each lambda that needs the application fetches it at
 * the time of the call and gives null or false when there is none. The lambdas capture nothing, so
 * the table stays usable when one application replaces another.
 */
#include "AppDocuments/ApplicationViewSource.h"

#include "Application/Application.h"
#include "AppDocuments/Documents.h"
#include "AppMessages/ApplicationViews.h"
#include "ObjectStore/DocumentPage.h"
#include "SketchView/SketchView.h"

namespace kestopro {

void InstallApplicationViewSource()
{
    // The application is made anew by a second start in one process (each
    // test of a window program): every answer asks the one there is now.
    applicationviews::Source source;
    source.viewOfDrawing = +[](CSketchDoc* doc) -> CSketchView* {
        Application* app = Application::Get();
        return app ? app->GetSketchViewForSketchDoc(doc) : nullptr;
    };
    source.viewInFront = +[]() -> CSketchView* {
        Application* app = Application::Get();
        return app ? app->GetActiveSketchView() : nullptr;
    };
    source.drawingInFront = +[]() -> CSketchDoc* {
        Application* app = Application::Get();
        CSketchView* view = app ? app->GetActiveSketchView() : nullptr;
        return view ? view->GetDocument() : nullptr;
    };
    // A transaction depth above zero on the front view's page counts as an open edit; without a
    // view or a page the answer is false.
    source.editOpenInFront = +[] {
        Application* app = Application::Get();
        CSketchView* view = app ? app->GetActiveSketchView() : nullptr;
        return view && view->GetPage() && view->GetPage()->GetTransactionDepth() > 0;
    };
    // Returns true only if this call registered the listener. A listener already registered gives
    // false, which keeps it from being added twice.
    source.attach = +[](applicationviews::ActivationListener& listener) {
        Application* app = Application::Get();
        if (!app || app->IsRegisteredForDocumentViewActivationChangedMessage(listener))
            return false;
        app->RegisterForDocumentViewActivationChangedMessage(listener);
        return true;
    };
    source.detach = +[](applicationviews::ActivationListener& listener) {
        if (Application* app = Application::Get())
            if (app->IsRegisteredForDocumentViewActivationChangedMessage(listener))
                app->UnregisterForDocumentViewActivationChangedMessage(listener);
    };
    source.activatedView = +[](const DocumentViewActivationChangedMessage& message) {
        return message.GetSketchView();
    };
    // True for a view that is not a sketch view; a message with no view at all gives false.
    source.showsNoStage = +[](const DocumentViewActivationChangedMessage& message) {
        return message.GetView() && !message.GetSketchView();
    };
    source.showsMovie = +[](const DocumentViewActivationChangedMessage& message) {
        return message.GetView() && message.GetView()->IsSwfDocumentView();
    };
    applicationviews::SetSource(source);
}

} // namespace kestopro
