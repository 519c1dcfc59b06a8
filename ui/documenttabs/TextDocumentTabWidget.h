// A script or text file's tab among the main window's document tabs: the
// file's document tab (type 1027, with the code editor as the document's
// view) shown on Qt, filling the tab. It follows the document's title on
// its tab and tells the tab host when its document closes.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>

#include "orrin/AppBase.h"
#include "orrin/Messaging.h"
#include "AppDocuments/Documents.h"

namespace kestopro {
class TextDocument;
}
namespace kestoauth {
class TextDocumentTab;
}
namespace nubraui::ui {
class QtScrollView;
}

class TextDocumentTabWidget : public QWidget,
                              private orrin::messaging::Listener<const kestopro::DocumentTitleChangedMessage&>,
                              private orrin::messaging::Listener<const orrin::app::DocStatusMessage&> {
public:
    // `changed` is told when the tab's name changes, `closing` when its
    // document closes (the tab has let go of it by then).
    TextDocumentTabWidget(kestopro::TextDocument& document, std::function<void(TextDocumentTabWidget&)> changed,
                          std::function<void(TextDocumentTabWidget&)> closing);
    ~TextDocumentTabWidget() override;

    kestoauth::TextDocumentTab& GetTab() const { return *m_tab; }
    // Null once the document closed.
    kestopro::TextDocument* GetDocument() const { return m_document; }
    kestopro::DocumentView* GetView() const;
    // The document's title with its modified mark.
    QString GetDisplayName() const;
    // The document's path, else its title.
    QString GetDisplayToolTip() const;
    nubraui::ui::QtScrollView* GetScrollView() const { return m_scroll; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ListenToMessage(const kestopro::DocumentTitleChangedMessage& message) override;
    void ListenToMessage(const orrin::app::DocStatusMessage& message) override;

    kestopro::TextDocument* m_document;
    std::shared_ptr<kestoauth::TextDocumentTab> m_tab;
    nubraui::ui::QtScrollView* m_scroll = nullptr;
    std::function<void(TextDocumentTabWidget&)> m_changed;
    std::function<void(TextDocumentTabWidget&)> m_closing;
};
