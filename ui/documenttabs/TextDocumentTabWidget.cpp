/*
 * Shows a script or text document's tab on a Qt widget and passes two broadcasts on to the host
 * through callbacks. A title change renames the tab and then calls m_changed. A closing status for
 * this document detaches the tab, clears m_document and then calls m_closing. The scroll view
 * works on a raw pointer to the tab that m_tab holds, so the tab has to outlive it.
 */
#include "ui/documenttabs/TextDocumentTabWidget.h"

#include "ActionscriptEditor/TextDocumentTab.h"
#include "nubraui/ui/QtFittedScrollView.h"
#include "AppDocuments/TextDocument.h"
#include "ui/pellow/PanelFactory.h"

namespace {

// The tab's node fills the scroll view: no scrolling.
class FittedView : public nubraui::ui::QtFittedScrollView {
public:
    FittedView(nubraui::ui::UI_SubView* content, QWidget* parent) : QtFittedScrollView(content, parent)
    {
        setFrameShape(QFrame::NoFrame);
    }
};

} // namespace

TextDocumentTabWidget::TextDocumentTabWidget(kestopro::TextDocument& document,
                                             std::function<void(TextDocumentTabWidget&)> changed,
                                             std::function<void(TextDocumentTabWidget&)> closing)
    : m_document(&document), m_changed(std::move(changed)), m_closing(std::move(closing))
{
    setObjectName(QStringLiteral("textDocumentTab"));
    m_tab = std::make_shared<kestoauth::TextDocumentTab>(pellowhost::kScriptTab, u"", nullptr, false);
    m_scroll = new FittedView(m_tab.get(), this);
    m_scroll->setGeometry(rect());
    m_tab->OpenDocument(document);
    // After the view's own listeners: the tab is renamed and let go first.
    orrin::messaging::Listener<const kestopro::DocumentTitleChangedMessage&>::ListenTo(
        document.GetTitleChangedBroadcaster());
    orrin::messaging::Listener<const orrin::app::DocStatusMessage&>::ListenTo(
        orrin::app::DocumentApplication::GetDocStatusNotifier());
}

TextDocumentTabWidget::~TextDocumentTabWidget()
{
    // Both listeners stop before anything is released, so a message sent during the teardown
    // cannot reach a handler that uses m_tab.
    orrin::messaging::Listener<const kestopro::DocumentTitleChangedMessage&>::StopListening();
    orrin::messaging::Listener<const orrin::app::DocStatusMessage&>::StopListening();
    m_tab->ReleaseAttachedDocument();
    // Deleted by hand because Qt would delete this child only in the QWidget destructor, after
    // m_tab is gone.
    delete m_scroll;
    m_scroll = nullptr;
    m_tab.reset();
}

kestopro::DocumentView* TextDocumentTabWidget::GetView() const
{
    return m_tab->GetDocumentView();
}

QString TextDocumentTabWidget::GetDisplayName() const
{
    return QString::fromStdU16String(m_tab->GetName());
}

QString TextDocumentTabWidget::GetDisplayToolTip() const
{
    return QString::fromStdU16String(m_tab->GetToolTip());
}

void TextDocumentTabWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // No layout manages the scroll view, so it gets the full rectangle again on each resize.
    m_scroll->setGeometry(rect());
}

void TextDocumentTabWidget::ListenToMessage(const kestopro::DocumentTitleChangedMessage&)
{
    // The view named the tab; without a tab host that finds it, here.
    if (m_document) {
        m_tab->SetName(m_document->GetModifiedTitle());
        m_tab->UpdateTabToolTip();
    }
    if (m_changed)
        m_changed(*this);
}

void TextDocumentTabWidget::ListenToMessage(const orrin::app::DocStatusMessage& message)
{
    // The notifier belongs to the application, so other documents and other states are filtered
    // out here. Once m_document is null, a repeated closing message stops at the first test and
    // m_closing is not called again.
    if (!m_document || !message.IsClosing() ||
        dynamic_cast<kestopro::BaseDocument*>(message.GetDocument()) != m_document)
        return;
    // The tab let go of the document already (it hears the message first).
    m_tab->ReleaseAttachedDocument();
    m_document = nullptr;
    orrin::messaging::Listener<const kestopro::DocumentTitleChangedMessage&>::StopListening();
    if (m_closing)
        m_closing(*this);
}
