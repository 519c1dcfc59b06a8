#include "nubraui/controls/QtControls.h"

#include "nubraui/controls/ColorControls.h"
#include "nubraui/drawbot/EncodedImage.h"
#include "nubraui/controls/ColorSwatch.h"
#include "nubraui/controls/Slider.h"
#include "nubraui/controls/ScreenAccess.h"
#include "nubraui/controls/Dialog.h"
#include "nubraui/controls/ListControls.h"
#include "nubraui/controls/MultiColumnTree.h"
#include "nubraui/controls/QtMultiColumnTree.h"
#include "nubraui/dialogs/MessageBox.h"
#include "nubraui/texteditor/QtTextEditor.h"
#include "nubraui/texteditor/TextEditor.h"
#include "nubraui/QtFront.h"
#include "nubraui/drawbot/QtDrawbot.h"
#include "nubraui/ui/Input.h"
#include "nubraui/ui/QtPeerTimers.h"
#include "nubraui/ui/QtSubView.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QIcon>
#include <QDialog>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPixmap>
#include <QPointer>
#include <QWindow>
#include <QProgressBar>
#include <QResizeEvent>
#include <QCloseEvent>
#include <QHideEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleOptionMenuItem>
#include <QTabBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <typeinfo>
#include <utility>

namespace nubraui::controls {

namespace {

QString ToQ(const std::u16string& text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

QFont FontOfSize(float size)
{
    QFont font = QApplication::font();
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    return font;
}

QFont FontOf(const TextFont& face)
{
    QFont font = FontOfSize(face.size);
    if (!face.family.empty())
        font.setFamily(QString::fromStdU16String(face.family));
    if (face.style.find(u"Italic") != std::u16string::npos)
        font.setItalic(true);
    if (face.style.find(u"Bold") != std::u16string::npos)
        font.setBold(true);
    return font;
}

QFont FontOfView(const UI_View& node)
{
    return FontOf(node.GetFont());
}

// A view that only holds others (a layout's row, column or page) draws
// nothing and takes no mouse.
bool IsPlainContainer(const UI_View& node)
{
    return typeid(node) == typeid(UI_View) && !node.GetChildren().empty();
}

// A plain container none of whose views is shown (a page of a stack whose
// controls are hidden) is not shown either, so that it does not lie over the
// page that is shown and take its clicks.
bool HoldsNothingShown(const UI_View& node)
{
    if (!IsPlainContainer(node))
        return false;
    return std::none_of(node.GetChildren().begin(), node.GetChildren().end(),
                        [](const UI_ViewP& child) { return child->IsVisible() && !HoldsNothingShown(*child); });
}

// What every peer does: follow the node's frame, visibility, enabled state
// and font, take the focus for it, and let go of it when the widget goes.
class PeerBase : public ViewPeer, public ui::SubViewPeer {
public:
    PeerBase(UI_View& node, QWidget& widget) : m_node(&node), m_widget(&widget)
    {
        node.SetViewPeer(this);
        node.UI_SetPeer(this);
    }
    ~PeerBase() override { Detach(); }
    PeerBase(const PeerBase&) = delete;
    PeerBase& operator=(const PeerBase&) = delete;

    void Detach()
    {
        if (!m_node)
            return;
        m_node->SetViewPeer(nullptr);
        m_node->UI_SetPeer(nullptr);
        PeerNodeGone();
    }
    void PeerNodeGone() override
    {
        m_node = nullptr;
        m_timers.Clear();
    }
    UI_View* Node() const { return m_node; }
    // The widget that shows the node (a player laying its own window over
    // a drawn node needs it).
    void* PeerPlatformWindow() const override { return m_widget; }
    // A control laid over a host sub-view sits at its frame in the
    // coordinates of its outermost view.
    void SetPlacedByRoot(bool byRoot) { m_placedByRoot = byRoot; }

    void PeerSync() override
    {
        if (!m_node || m_syncing)
            return;
        m_syncing = true;
        const RectF frame = m_placedByRoot ? m_node->GetRootFrame() : m_node->GetFrame();
        m_widget->setGeometry(static_cast<int>(std::lround(frame.x)), static_cast<int>(std::lround(frame.y)),
                              static_cast<int>(std::lround(frame.width)), static_cast<int>(std::lround(frame.height)));
        const bool wasHidden = m_widget->isHidden();
        m_widget->setVisible(m_node->IsVisible() && !HoldsNothingShown(*m_node));
        // A container around the node may now hold something shown, or
        // nothing any more.
        if (wasHidden != m_widget->isHidden())
            if (UI_View* outer = m_node->GetParentView(); outer && IsPlainContainer(*outer) && outer->GetViewPeer())
                outer->GetViewPeer()->PeerSync();
        m_widget->setEnabled(m_node->IsEnabled());
        m_widget->setFont(FontOfView(*m_node));
        const std::u16string& tip = m_node->GetToolTip();
        if (tip.empty())
            m_widget->setToolTip(QString());
        else if (m_node->GetToolTipWidth() > 0)
            m_widget->setToolTip(QStringLiteral("<p style=\"white-space:pre-wrap; width:%1px\">%2</p>")
                                     .arg(static_cast<int>(m_node->GetToolTipWidth()))
                                     .arg(ToQ(tip).toHtmlEscaped()));
        else
            m_widget->setToolTip(ToQ(tip));
        SyncOwn();
        m_syncing = false;
    }

protected:
    virtual void SyncOwn() {}
    bool Syncing() const { return m_syncing; }

private:
    void PeerInvalidate(const ui::RectF*) override { m_widget->update(); }
    void PeerUpdateNow() override { m_widget->repaint(); }
    void PeerInstallTimer(int id, double seconds, bool precise) override
    {
        m_timers.Install(m_widget, id, seconds, precise, [this](int timer) {
            if (m_node)
                m_node->UI_FireTimer(timer);
        });
    }
    void PeerRemoveTimer(int id) override { m_timers.Remove(id); }
    void PeerGainKeyboardFocus() override { m_widget->setFocus(Qt::OtherFocusReason); }
    bool PeerIsShown() const override { return m_widget->isVisible(); }
    ui::PointF PeerGlobalToLocal(ui::PointF global) const override
    {
        const QPointF local = m_widget->mapFromGlobal(QPointF(global.x, global.y));
        return {static_cast<float>(local.x()), static_cast<float>(local.y())};
    }
    ui::PointF PeerGlobalMousePosition() const override
    {
        const QPoint position = QCursor::pos();
        return {static_cast<float>(position.x()), static_cast<float>(position.y())};
    }

    UI_View* m_node;
    QWidget* m_widget;
    bool m_syncing = false;
    bool m_placedByRoot = false;
    ui::QtPeerTimers m_timers;
};

template <class T>
T* NodeAs(PeerBase& peer)
{
    return dynamic_cast<T*>(peer.Node());
}

uint8_t Modifiers(Qt::KeyboardModifiers mods)
{
    uint8_t flags = 0;
    if (mods & Qt::ControlModifier)
        flags |= ui::kModControl;
    if (mods & Qt::ShiftModifier)
        flags |= ui::kModShift;
    if (mods & Qt::MetaModifier)
        flags |= ui::kModCommand;
    if (mods & Qt::AltModifier)
        flags |= ui::kModOption;
    return flags;
}

// The toolkit's key code of a Qt key (-1 for keys it has no code for).
int16_t ToolkitKeyCode(const QKeyEvent& event)
{
    if (event.modifiers() & Qt::KeypadModifier) {
        switch (event.key()) {
        case Qt::Key_0: case Qt::Key_Insert: return ui::kKeyPad0;
        case Qt::Key_1: case Qt::Key_End: return ui::kKeyPad1;
        case Qt::Key_2: case Qt::Key_Down: return ui::kKeyPad2;
        case Qt::Key_3: case Qt::Key_PageDown: return ui::kKeyPad3;
        case Qt::Key_4: case Qt::Key_Left: return ui::kKeyPad4;
        case Qt::Key_5: case Qt::Key_Clear: return ui::kKeyPad5;
        case Qt::Key_6: case Qt::Key_Right: return ui::kKeyPad6;
        case Qt::Key_7: case Qt::Key_Home: return ui::kKeyPad7;
        case Qt::Key_8: case Qt::Key_Up: return ui::kKeyPad8;
        case Qt::Key_9: case Qt::Key_PageUp: return ui::kKeyPad9;
        case Qt::Key_Period: case Qt::Key_Delete: return ui::kKeyPadDecimal;
        case Qt::Key_Enter: return ui::kKeyPadEnter;
        default: break;
        }
    }
    switch (event.key()) {
    case Qt::Key_Space: return ui::kKeySpace;
    case Qt::Key_Return: case Qt::Key_Enter: return ui::kKeyReturn;
    case Qt::Key_Escape: return ui::kKeyEscape;
    case Qt::Key_Backspace: return ui::kKeyBackspace;
    case Qt::Key_Tab: return ui::kKeyTab;
    case Qt::Key_Delete: return ui::kKeyForwardDelete;
    case Qt::Key_Home: return ui::kKeyHome;
    case Qt::Key_End: return ui::kKeyEnd;
    case Qt::Key_PageUp: return ui::kKeyPageUp;
    case Qt::Key_PageDown: return ui::kKeyPageDown;
    case Qt::Key_Up: return ui::kKeyUp;
    case Qt::Key_Down: return ui::kKeyDown;
    case Qt::Key_Left: return ui::kKeyLeft;
    case Qt::Key_Right: return ui::kKeyRight;
    case Qt::Key_Print: return ui::kKeyPrintScreen;
    default: break;
    }
    // A letter with Control or Command (a text-editing key of a field, or a
    // menu's shortcut) has the input model's code.
    if ((event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) && event.key() >= Qt::Key_A &&
        event.key() <= Qt::Key_Z)
        return ui::KeyCodeForQtKey(event.key());
    return -1;
}

// A Qt key press as the toolkit's key-down (for keys with a code) and
// character events, through the toolkit's dispatch (filters first);
// answers whether one was used.
bool DispatchKeys(ui::UI_SubView* target, const QKeyEvent& event)
{
    const int16_t code = ToolkitKeyCode(event);
    const QString text = event.text();
    const char16_t character = text.isEmpty() ? 0 : static_cast<char16_t>(text.at(0).unicode());
    const uint8_t mods = Modifiers(event.modifiers());
    bool used = false;
    if (code >= 0)
        used = ui::UI_SubView::UI_DispatchKeyboardEvent(
            target, ui::KeyboardEvent(ui::KeyboardEvent::kPress, character, code, character >= 32, false, mods));
    if (character >= 32 && code != ui::kKeySpace && !(event.modifiers() & Qt::KeypadModifier && code >= 0))
        used = ui::UI_SubView::UI_DispatchKeyboardEvent(
                   target, ui::KeyboardEvent(ui::KeyboardEvent::kChar, character, 0, true, false, mods)) ||
               used;
    return used;
}

// A view that draws itself (or only holds other views): it paints at the
// screen's density, follows the mouse (moves, enter and leave) and hands
// the keys it gets while focused to its node.
class DrawPeer : public QWidget, public PeerBase {
public:
    DrawPeer(UI_View& node, QWidget* parent) : QWidget(parent), PeerBase(node, *this)
    {
        setMouseTracking(true);
        FollowFocusPolicy();
    }

protected:
    // A drawn node that changed (a new value, text or state) is drawn again;
    // one enabled since it was shown takes the focus again.
    void SyncOwn() override
    {
        FollowFocusPolicy();
        update();
    }
    void paintEvent(QPaintEvent* event) override
    {
        if (!Node())
            return;
        Node()->UI_SetScaleFactor(devicePixelRatioF());
        QPainter painter(this);
        drawbot::QtDrawbot drawbot(&painter, devicePixelRatioF());
        const QRect clip = event->rect();
        Node()->UI_Paint(drawbot, {static_cast<float>(clip.x()), static_cast<float>(clip.y()),
                                   static_cast<float>(clip.width()), static_cast<float>(clip.height())});
    }
    void mousePressEvent(QMouseEvent* event) override { Mouse(event, ui::MouseEvent::kPress, 1); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { Mouse(event, ui::MouseEvent::kPress, 2); }
    void mouseReleaseEvent(QMouseEvent* event) override { Mouse(event, ui::MouseEvent::kRelease, 1); }
    void mouseMoveEvent(QMouseEvent* event) override { Mouse(event, ui::MouseEvent::kMove, 0); }
    // The wheel goes to the node; one it leaves goes on to the widgets
    // around it.
    void wheelEvent(QWheelEvent* event) override
    {
        if (!Node())
            return QWidget::wheelEvent(event);
        const QPointF at = event->position();
        ui::MouseEvent mouse(ui::MouseEvent::kWheel, 0, 0, {static_cast<float>(at.x()), static_cast<float>(at.y())},
                             Modifiers(event->modifiers()));
        const bool horizontal = event->angleDelta().y() == 0;
        mouse.SetWheelDelta(horizontal ? event->angleDelta().x() : event->angleDelta().y());
        mouse.SetHorizontalWheel(horizontal);
        if (Node()->UI_DispatchMouseEvent(mouse)) {
            event->accept();
            update();
            return;
        }
        event->ignore();
    }
    void enterEvent(QEnterEvent*) override { Hover(true); }
    void leaveEvent(QEvent*) override { Hover(false); }
    // A node that takes a key before the window's shortcuts (a number field
    // being typed in takes Return and its digits) gets it as a key press.
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::ShortcutOverride && Node()) {
            const auto& key = static_cast<const QKeyEvent&>(*event);
            const QString text = key.text();
            const char16_t character = text.isEmpty() ? 0 : static_cast<char16_t>(text.at(0).unicode());
            const ui::KeyboardEvent press(ui::KeyboardEvent::kPress, character, ToolkitKeyCode(key), character >= 32,
                                          false, Modifiers(key.modifiers()));
            if (Node()->UI_WantsKeyBeforeShortcuts(press)) {
                event->accept();
                return true;
            }
        }
        return QWidget::event(event);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        const bool used = Key(event, ui::KeyboardEvent::kPress);
        // Return in a number field commits what was typed, as in a text
        // field; the dialog's default button then acts, unless the window
        // keeps Return to its fields.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            dynamic_cast<UI_HotTextNumber*>(Node())) {
            if (UI_Dialog* dialog = EnclosingDialog(Node()); dialog && dialog->GetTextEditReturnClosesDialog())
                event->ignore();
            else
                event->accept();
            return;
        }
        if (!used)
            QWidget::keyPressEvent(event);
    }
    void focusInEvent(QFocusEvent* event) override
    {
        QWidget::focusInEvent(event);
        if (UI_View* node = Node(); node && !node->UI_HasKeyboardFocus())
            node->UI_GainKeyboardFocus(2);
        update();
    }
    // Tab or a click that takes the focus to a control of its own (a button,
    // a check box) takes it from the node too, so that what the node was
    // typing ends as it would on leaving it for a drawn one; the window
    // losing the focus, or a menu opening, leaves the node focused.
    void focusOutEvent(QFocusEvent* event) override
    {
        QWidget::focusOutEvent(event);
        const Qt::FocusReason reason = event->reason();
        if (UI_View* node = Node(); node && node->UI_HasKeyboardFocus() &&
                                    (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                                     reason == Qt::MouseFocusReason))
            node->UI_LoseKeyboardFocus();
        update();
    }

private:
    // A node that Tab passes over still takes the focus from a click; a
    // disabled one takes none until it is enabled again.
    void FollowFocusPolicy()
    {
        UI_View* node = Node();
        if (!node)
            return;
        Qt::FocusPolicy policy = Qt::NoFocus;
        if (node->UI_WantsKeyboardFocus())
            policy = node->UI_WantsKeyboardFocusFromAdvance() ? Qt::StrongFocus : Qt::ClickFocus;
        if (focusPolicy() != policy)
            setFocusPolicy(policy);
    }
    void Hover(bool over)
    {
        if (!Node())
            return;
        Node()->SetMouseOver(over);
        update();
    }
    bool Key(QKeyEvent* event, int)
    {
        if (!Node())
            return false;
        const bool used = DispatchKeys(Node(), *event);
        update();
        return used;
    }
    void Mouse(QMouseEvent* event, int action, int clicks)
    {
        if (!Node())
            return;
        // The buttons held, for code that asks while it runs (a drag's
        // release wait).
        int held = 0;
        if (event->buttons() & Qt::LeftButton)
            held |= 1;
        if (event->buttons() & Qt::RightButton)
            held |= 2;
        if (event->buttons() & Qt::MiddleButton)
            held |= 4;
        ui::ScriptedKeyState::Get().SetMouseButtons(held);
        const QPointF position = event->position();
        const int button = action == ui::MouseEvent::kMove ? 0
                           : event->button() == Qt::LeftButton ? 1
                           : event->button() == Qt::RightButton ? 2
                                                                : 3;
        const ui::MouseEvent mouse(action, button, clicks,
                                   {static_cast<float>(position.x()), static_cast<float>(position.y())},
                                   Modifiers(event->modifiers()));
        // The application's mouse filters see every control's events first.
        if (!ui::UI_SubView::UI_OfferToMouseFilters(Node(), mouse))
            Node()->UI_DispatchMouseEvent(mouse);
        update();
    }
};

class ButtonPeer : public QPushButton, public PeerBase {
public:
    ButtonPeer(UI_TextButton& node, QWidget* parent) : QPushButton(parent), PeerBase(node, *this)
    {
        connect(this, &QPushButton::clicked, this, [this] {
            if (auto* button = NodeAs<UI_TextButton>(*this))
                button->Click();
        });
    }

private:
    void SyncOwn() override
    {
        auto* node = NodeAs<UI_TextButton>(*this);
        setText(ToQ(node->GetText()));
        setAutoDefault(node->IsDefaultButton());
        setDefault(node->IsDefaultButton());
    }
};

class CheckPeer : public QCheckBox, public PeerBase {
public:
    CheckPeer(UI_Checkbox& node, QWidget* parent) : QCheckBox(parent), PeerBase(node, *this)
    {
        connect(this, &QCheckBox::clicked, this, [this](bool checked) {
            if (auto* box = NodeAs<UI_Checkbox>(*this))
                box->UI_UserChangedValue(checked ? 1 : 0);
        });
    }

private:
    void SyncOwn() override
    {
        auto* node = NodeAs<UI_Checkbox>(*this);
        setText(ToQ(node->GetText()));
        setTristate(node->IsValueUnknown());
        setCheckState(node->IsValueUnknown() ? Qt::PartiallyChecked
                                             : (node->GetValue() != 0 ? Qt::Checked : Qt::Unchecked));
    }
};

class RadioPeer : public QRadioButton, public PeerBase {
public:
    RadioPeer(UI_RadioButton& node, QWidget* parent) : QRadioButton(parent), PeerBase(node, *this)
    {
        setAutoExclusive(false);
        connect(this, &QRadioButton::clicked, this, [this] {
            auto* radio = NodeAs<UI_RadioButton>(*this);
            if (!radio)
                return;
            // In a group the others go off and only a new choice reports.
            if (auto* group = dynamic_cast<UI_RadioGroup*>(radio->GetParentView()); group && group->IndexOf(radio) >= 0)
                group->UI_UserChose(static_cast<size_t>(group->IndexOf(radio)));
            else
                radio->UI_UserChangedValue(1);
            setChecked(radio->GetValue() != 0); // a click on the one on leaves it on
        });
    }

private:
    void SyncOwn() override
    {
        auto* node = NodeAs<UI_RadioButton>(*this);
        setText(ToQ(node->GetText()));
        setChecked(node->GetValue() != 0);
    }
};

class TrianglePeer : public QToolButton, public PeerBase {
public:
    TrianglePeer(UI_DisclosureTriangleButton& node, QWidget* parent) : QToolButton(parent), PeerBase(node, *this)
    {
        setAutoRaise(true);
        setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        connect(this, &QToolButton::clicked, this, [this] {
            if (auto* triangle = NodeAs<UI_DisclosureTriangleButton>(*this))
                triangle->Toggle();
        });
    }

private:
    void SyncOwn() override
    {
        auto* node = NodeAs<UI_DisclosureTriangleButton>(*this);
        setText(ToQ(node->GetText()));
        setArrowType(node->GetValue() != 0 ? Qt::DownArrow : Qt::RightArrow);
    }
};

class LabelPeer : public QLabel, public PeerBase {
public:
    LabelPeer(UI_StaticText& node, QWidget* parent) : QLabel(parent), PeerBase(node, *this)
    {
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setTextFormat(Qt::PlainText);
    }

private:
    void SyncOwn() override
    {
        auto* node = NodeAs<UI_StaticText>(*this);
        setWordWrap(node->IsMultiLine());
        const Qt::Alignment horizontal = node->GetTextAlignment() == UI_StaticText::kAlignRight    ? Qt::AlignRight
                                         : node->GetTextAlignment() == UI_StaticText::kAlignCenter ? Qt::AlignHCenter
                                                                                                   : Qt::AlignLeft;
        setAlignment(horizontal | Qt::AlignTop);
        setText(ToQ(node->GetText()));
        if (node->HasTextColor()) {
            const drawbot::ColorRGBA& c = node->GetTextColor();
            // Over a view with a list's background a label writes in the
            // text role, else in the window's.
            QPalette own = palette();
            own.setColor(QPalette::WindowText, QColor::fromRgbF(c.red, c.green, c.blue, c.alpha));
            own.setColor(QPalette::Text, QColor::fromRgbF(c.red, c.green, c.blue, c.alpha));
            setPalette(own);
        }
    }
};

class EditPeer : public QLineEdit, public PeerBase {
public:
    EditPeer(UI_TextEdit& node, QWidget* parent) : QLineEdit(parent), PeerBase(node, *this)
    {
        if ((node.GetFlags() & UI_TextEdit::kPassword) != 0)
            setEchoMode(QLineEdit::Password);
        setReadOnly((node.GetFlags() & UI_TextEdit::kReadOnly) != 0);
        connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
            if (auto* edit = NodeAs<UI_TextEdit>(*this))
                edit->UI_UserEditedText(text.toStdU16String(), cursorPosition());
        });
        // Return commits with its reason; the editing-finished signal that
        // follows it commits nothing more, one from the focus leaving does.
        connect(this, &QLineEdit::returnPressed, this, [this] {
            m_returned = true;
            if (auto* edit = NodeAs<UI_TextEdit>(*this))
                edit->UI_UserCommitted(UI_TextEdit::kCommitReturn);
        });
        connect(this, &QLineEdit::editingFinished, this, [this] {
            if (std::exchange(m_returned, false))
                return;
            if (auto* edit = NodeAs<UI_TextEdit>(*this))
                edit->UI_UserCommitted(UI_TextEdit::kCommitFocusLeft);
        });
        connect(this, &QLineEdit::selectionChanged, this, [this] { ReportSelection(); });
        connect(this, &QLineEdit::cursorPositionChanged, this, [this] { ReportSelection(); });
        // A search field shows its magnifying glass before the text and a
        // button that clears it after (the clear reaches the node as the
        // user's edit).
        if (auto* search = dynamic_cast<UI_SearchBox*>(&node)) {
            setClearButtonEnabled(true);
            // Qt empties the field as the user's edit; the node then hears
            // the clear button's own change, once Qt is done.
            for (QAction* action : findChildren<QAction*>(Qt::FindDirectChildrenOnly))
                if (action->objectName().endsWith(QStringLiteral("clearaction")))
                    connect(
                        action, &QAction::triggered, this,
                        [this] {
                            if (auto* box = NodeAs<UI_SearchBox>(*this))
                                box->SendValueChanged();
                        },
                        Qt::QueuedConnection);
            m_magnifier = addAction(MagnifierIcon(*search), QLineEdit::LeadingPosition);
            m_magnifier->setObjectName(QStringLiteral("searchMagnifier"));
            if (const std::shared_ptr<UI_PicturePopup>& options = search->GetOptionPopup())
                connect(m_magnifier, &QAction::triggered, this, [options] {
                    if (!options->GetItems().empty())
                        options->DoPopupMenu(0);
                });
        }
    }

protected:
    // The keyboard filter nodes see the key before the field does.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (Node() && OfferToFilters(*event))
            return;
        if (auto* edit = NodeAs<UI_TextEdit>(*this);
            edit && event->key() == Qt::Key_Escape && edit->CancelsOnEscape()) {
            edit->CancelInteractiveChange();
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
        // The field has committed; a window that keeps Return to its fields
        // does not hand the key on to its default button.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            if (UI_Dialog* dialog = EnclosingDialog(Node()); dialog && !dialog->GetTextEditReturnClosesDialog())
                event->accept();
        }
    }

    // The option popup's picture of the search field, or a drawn
    // magnifying glass when the resources have none.
    QIcon MagnifierIcon(UI_SearchBox& search)
    {
        QPixmap pixmap;
        if (const std::shared_ptr<UI_PicturePopup>& options = search.GetOptionPopup())
            if (UI_PictureP picture = options->GetCurrentPicture(); picture && picture->bytes)
                pixmap = QPixmap::fromImage(drawbot::ReadEncodedImage(picture->bytes->data(), picture->bytes->size()));
        if (!pixmap.isNull())
            return QIcon(pixmap);
        const qreal ratio = devicePixelRatioF();
        QPixmap drawn(QSize(16, 16) * ratio);
        drawn.setDevicePixelRatio(ratio);
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(palette().color(QPalette::Text), 1.6);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.drawEllipse(QRectF(2.5, 2.5, 8, 8));
        painter.drawLine(QPointF(9.5, 9.5), QPointF(13.5, 13.5));
        return QIcon(drawn);
    }
    void focusInEvent(QFocusEvent* event) override
    {
        // Keep the selection the node asked for (Qt selects all on a tab).
        QLineEdit::focusInEvent(event);
        ApplySelection();
        if (UI_View* node = Node(); node && !node->UI_HasKeyboardFocus())
            node->UI_GainKeyboardFocus(2);
    }

private:
    bool OfferToFilters(const QKeyEvent& event)
    {
        const int16_t code = ToolkitKeyCode(event);
        const QString text = event.text();
        const char16_t character = text.isEmpty() ? 0 : static_cast<char16_t>(text.at(0).unicode());
        const uint8_t mods = Modifiers(event.modifiers());
        bool used = false;
        if (code >= 0)
            used = ui::UI_SubView::UI_OfferToKeyboardFilters(
                Node(), ui::KeyboardEvent(ui::KeyboardEvent::kPress, character, code, character >= 32, false, mods));
        // The character follows its key-down, as the toolkit's events do.
        if (character >= 32 && !(event.modifiers() & Qt::KeypadModifier && code >= 0))
            used = ui::UI_SubView::UI_OfferToKeyboardFilters(
                       Node(), ui::KeyboardEvent(ui::KeyboardEvent::kChar, character, 0, true, false, mods)) ||
                   used;
        if (used)
            SyncOwn();
        return used;
    }
    void ReportSelection()
    {
        auto* edit = NodeAs<UI_TextEdit>(*this);
        if (!edit || Syncing())
            return;
        if (hasSelectedText())
            edit->UI_UserSelected(selectionStart(), selectionStart() + static_cast<int>(selectedText().size()));
        else
            edit->UI_UserSelected(cursorPosition(), cursorPosition());
    }
    void ApplySelection()
    {
        auto* edit = NodeAs<UI_TextEdit>(*this);
        if (!edit)
            return;
        const int start = edit->GetSelectionStart();
        const int end = edit->GetSelectionEnd();
        if (end > start)
            setSelection(start, end - start);
        else
            setCursorPosition(start);
    }
    void SyncOwn() override
    {
        auto* node = NodeAs<UI_TextEdit>(*this);
        const QString text = node->IsUnknown() ? QString() : ToQ(node->GetText());
        if (text != this->text())
            setText(text);
        const QString prompt = ToQ(node->GetUnknownStateText());
        if (prompt != placeholderText())
            setPlaceholderText(prompt);
        if (node->GetSelectionGeneration() != m_selGeneration) {
            m_selGeneration = node->GetSelectionGeneration();
            ApplySelection();
        }
    }
    int m_selGeneration = -1;
    QAction* m_magnifier = nullptr;
    bool m_returned = false;
};

// A multi-line field: lines wrap and scroll, Return starts a new line; the
// text reaches the node at every edit and is committed when the field
// loses the focus.
class MultiLineEditPeer : public QPlainTextEdit, public PeerBase {
public:
    MultiLineEditPeer(UI_TextEdit& node, QWidget* parent) : QPlainTextEdit(parent), PeerBase(node, *this)
    {
        setObjectName(QStringLiteral("multiLineEdit"));
        setReadOnly((node.GetFlags() & UI_TextEdit::kReadOnly) != 0);
        setTabChangesFocus(true);
        connect(this, &QPlainTextEdit::textChanged, this, [this] {
            auto* edit = NodeAs<UI_TextEdit>(*this);
            if (!edit || Syncing())
                return;
            const std::u16string text = toPlainText().toStdU16String();
            if (text != edit->GetText() || edit->IsUnknown())
                edit->UI_UserEditedText(text, textCursor().position());
            m_textSerial = edit->GetTextSerial();
        });
        connect(this, &QPlainTextEdit::selectionChanged, this, [this] { ReportSelection(); });
        connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] { ReportSelection(); });
    }

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        QPlainTextEdit::focusInEvent(event);
        if (UI_View* node = Node(); node && !node->UI_HasKeyboardFocus())
            node->UI_GainKeyboardFocus(2);
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        QPlainTextEdit::focusOutEvent(event);
        if (auto* edit = NodeAs<UI_TextEdit>(*this))
            edit->UI_UserCommitted();
    }
    // The node's menu, when it has one, in place of the field's own.
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        if (auto* edit = NodeAs<UI_TextEdit>(*this)) {
            const QPoint at = mapFromGlobal(event->globalPos());
            if (edit->HandleContextMenu({static_cast<float>(at.x()), static_cast<float>(at.y())})) {
                event->accept();
                return;
            }
        }
        QPlainTextEdit::contextMenuEvent(event);
    }

private:
    void ReportSelection()
    {
        auto* edit = NodeAs<UI_TextEdit>(*this);
        if (!edit || Syncing())
            return;
        const QTextCursor cursor = textCursor();
        edit->UI_UserSelected(cursor.selectionStart(), cursor.selectionEnd());
    }
    // The text as the node holds it: only the edits since the last sync
    // when the node kept them (a log's lines), else the whole text.
    void SyncText(UI_TextEdit& node)
    {
        if (node.IsUnknown()) {
            if (!toPlainText().isEmpty())
                setPlainText(QString());
            m_textSerial = ~uint64_t{0};
            return;
        }
        if (node.GetTextSerial() == m_textSerial)
            return;
        std::vector<UI_TextEdit::PartialEdit> edits;
        if (m_textSerial != ~uint64_t{0} && node.GetEditsSince(m_textSerial, edits)) {
            QScrollBar* bar = verticalScrollBar();
            const bool atEnd = bar->value() >= bar->maximum();
            for (const UI_TextEdit::PartialEdit& edit : edits) {
                if (edit.front > 0 || !edit.frontText.empty()) {
                    QTextCursor front(document());
                    front.setPosition(0);
                    front.setPosition(static_cast<int>(edit.front), QTextCursor::KeepAnchor);
                    front.insertText(ToQ(edit.frontText));
                }
                if (!edit.back.empty()) {
                    QTextCursor back(document());
                    back.movePosition(QTextCursor::End);
                    back.insertText(ToQ(edit.back));
                }
            }
            if (atEnd)
                bar->setValue(bar->maximum());
        }
        // A text that went its own way (or edits not kept) comes whole.
        if (edits.empty() || document()->characterCount() - 1 != static_cast<int>(node.GetText().size())) {
            const QString text = ToQ(node.GetText());
            if (text != toPlainText())
                setPlainText(text);
        }
        m_textSerial = node.GetTextSerial();
    }
    void SyncOwn() override
    {
        auto* node = NodeAs<UI_TextEdit>(*this);
        SyncText(*node);
        const QString prompt = ToQ(node->GetUnknownStateText());
        if (prompt != placeholderText())
            setPlaceholderText(prompt);
        if (node->GetSelectionGeneration() != m_selGeneration) {
            m_selGeneration = node->GetSelectionGeneration();
            QTextCursor cursor = textCursor();
            cursor.setPosition(node->GetSelectionStart());
            cursor.setPosition(node->GetSelectionEnd(), QTextCursor::KeepAnchor);
            setTextCursor(cursor);
        }
    }
    uint64_t m_textSerial = ~uint64_t{0};
    int m_selGeneration = -1;
};

class PopupPeer : public QComboBox, public PeerBase {
public:
    PopupPeer(UI_Popup& node, QWidget* parent) : QComboBox(parent), PeerBase(node, *this)
    {
        connect(this, &QComboBox::activated, this, [this](int index) {
            auto* popup = NodeAs<UI_Popup>(*this);
            if (!popup)
                return;
            // An entry chosen in an editable popup becomes its text.
            if (popup->GetPopupType() != 0 && index >= 0 && static_cast<size_t>(index) < popup->GetItems().size())
                popup->SetValueString(popup->GetItems()[static_cast<size_t>(index)]);
            popup->UI_UserChose(static_cast<size_t>(index));
        });
    }

    // The node may fill its items as its list is about to show; the list
    // shows them.
    void showPopup() override
    {
        if (auto* popup = NodeAs<UI_Popup>(*this); popup && popup->ReportsOpening()) {
            popup->ReportOpening();
            if (NodeAs<UI_Popup>(*this))
                PeerSync();
        }
        QComboBox::showPopup();
    }

private:
    // Whether the list holds the node's items, in order.
    bool HoldsItems(const std::vector<std::u16string>& items) const
    {
        if (count() != static_cast<int>(items.size()))
            return false;
        for (int i = 0; i < count(); ++i)
            if (itemText(i) != ToQ(items[static_cast<size_t>(i)]))
                return false;
        return true;
    }

    void SyncOwn() override
    {
        auto* node = NodeAs<UI_Popup>(*this);
        const bool editable = node->GetPopupType() != 0;
        if (editable != isEditable())
            MakeEditable(editable);
        if (!HoldsItems(node->GetItems())) {
            QSignalBlocker block(this);
            clear();
            for (const std::u16string& item : node->GetItems())
                addItem(ToQ(item));
        }
        if (!editable) {
            setCurrentIndex(static_cast<int>(node->GetValue()));
            return;
        }
        // An editable popup shows its own text, not the chosen entry's.
        // The program's text and selection; the user's typing leaves the
        // field as it is.
        if (m_typing)
            return;
        QSignalBlocker block(lineEdit());
        if (lineEdit()->text() != ToQ(node->GetValueString()))
            lineEdit()->setText(ToQ(node->GetValueString()));
        const std::pair<int, int> selection{node->GetValueSelectionStart(), node->GetValueSelectionEnd()};
        if (selection != m_selection) {
            m_selection = selection;
            lineEdit()->setSelection(selection.first, selection.second - selection.first);
        }
    }

    // Popups with a text field (types 1 and 2): typing is an interactive change of the popup's text,
    // Return or the focus leaving commits it.
    void MakeEditable(bool editable)
    {
        setEditable(editable);
        if (!editable)
            return;
        setInsertPolicy(QComboBox::NoInsert);
        connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
            auto* popup = NodeAs<UI_Popup>(*this);
            if (!popup)
                return;
            m_typing = true;
            popup->SetValueString(text.toStdU16String());
            const int caret = lineEdit()->cursorPosition();
            popup->SetValueSelection(caret, caret);
            m_selection = {caret, caret};
            m_typing = false;
            popup->ContinueInteractiveChange(0);
        });
        connect(lineEdit(), &QLineEdit::editingFinished, this, [this] {
            if (auto* popup = NodeAs<UI_Popup>(*this); popup && popup->IsChangePending())
                popup->FinishInteractiveChange();
        });
    }

    bool m_typing = false;
    std::pair<int, int> m_selection{-1, -1};
};

class TabPeer : public QWidget, public PeerBase {
public:
    TabPeer(UI_TabContainer& node, QWidget* parent) : QWidget(parent), PeerBase(node, *this), m_bar(new QTabBar(this))
    {
        m_bar->setDrawBase(true);
        connect(m_bar, &QTabBar::tabBarClicked, this, [this](int index) {
            if (index < 0)
                return;
            if (auto* tabs = NodeAs<UI_TabContainer>(*this))
                tabs->UI_UserClickedTab(static_cast<size_t>(index));
            PeerSync();
        });
    }

private:
    void SyncOwn() override
    {
        auto* node = NodeAs<UI_TabContainer>(*this);
        if (m_bar->count() != static_cast<int>(node->GetTabCount())) {
            while (m_bar->count() > 0)
                m_bar->removeTab(0);
            for (size_t i = 0; i < node->GetTabCount(); ++i)
                m_bar->addTab(ToQ(node->GetTabLabel(i)));
        }
        m_bar->setGeometry(0, 0, width(), static_cast<int>(UI_TabContainer::kTabBarHeight));
        QSignalBlocker block(m_bar);
        m_bar->setCurrentIndex(static_cast<int>(node->GetCurrentTab()));
        m_bar->setFocusPolicy(node->UI_WantsKeyboardFocus() ? Qt::TabFocus : Qt::NoFocus);
    }
    QTabBar* m_bar;
};

// A message box's icon: the style's standard icon of its kind.
class AlertIconPeer : public QLabel, public PeerBase {
public:
    AlertIconPeer(dialogs::UI_AlertIconView& node, QWidget* parent) : QLabel(parent), PeerBase(node, *this)
    {
        setAlignment(Qt::AlignCenter);
    }

private:
    void SyncOwn() override
    {
        auto* node = NodeAs<dialogs::UI_AlertIconView>(*this);
        const QStyle::StandardPixmap kind = node->GetIcon() == dialogs::UI_MessageBox::kIconStop
                                                ? QStyle::SP_MessageBoxCritical
                                            : node->GetIcon() == dialogs::UI_MessageBox::kIconQuestion
                                                ? QStyle::SP_MessageBoxQuestion
                                            : node->GetIcon() == dialogs::UI_MessageBox::kIconInformation
                                                ? QStyle::SP_MessageBoxInformation
                                                : QStyle::SP_MessageBoxWarning;
        const int side = std::max(1, std::min(width(), height()));
        setPixmap(style()->standardIcon(kind, nullptr, this).pixmap(side, side));
    }
};

class ProgressPeer : public QProgressBar, public PeerBase {
public:
    ProgressPeer(UI_ProgressBar& node, QWidget* parent) : QProgressBar(parent), PeerBase(node, *this)
    {
        setRange(0, kSteps);
        setTextVisible(false);
    }

private:
    static constexpr int kSteps = 1000;
    void SyncOwn() override
    {
        auto* node = NodeAs<UI_ProgressBar>(*this);
        setValue(static_cast<int>(node->GetFraction() * kSteps));
    }
};

// A tree laid over a host: a holder at the tree's place with the tree's
// scroll view filling it. A tree without drop support leaves drags to the
// widgets around it.
class TreeHolderPeer : public QWidget, public PeerBase {
public:
    TreeHolderPeer(UI_MultiColumnTree& tree, QWidget* parent)
        : QWidget(parent), PeerBase(tree, *this), m_scroll(new QtTreeScrollView(&tree, this))
    {
        m_scroll->setObjectName(QStringLiteral("treeScrollView"));
        if (!tree.HasDropSupport()) {
            m_scroll->setAcceptDrops(false);
            m_scroll->viewport()->setAcceptDrops(false);
        }
        // The rows are drawn again after every change of the columns: the
        // title row follows them then.
        m_scroll->viewport()->installEventFilter(this);
    }
    QtTreeScrollView* Scroll() const { return m_scroll; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        SyncHeader();
        PlaceScroll();
        if (auto* tree = dynamic_cast<UI_MultiColumnTree*>(Node()))
            tree->LayoutRows();
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_scroll->viewport() && event->type() == QEvent::Paint)
            SyncHeader();
        return QWidget::eventFilter(watched, event);
    }

private:
    void SyncOwn() override
    {
        SyncHeader();
        m_scroll->viewport()->update();
    }
    // The scroll view takes the height below the title row.
    void PlaceScroll()
    {
        const int top = m_header && !m_header->isHidden() ? m_header->height() : 0;
        m_scroll->setGeometry(0, top, width(), std::max(0, height() - top));
    }
    // The title row of a tree whose header row is shown: its titles, the
    // tree's column widths, the sort column's direction and the horizontal
    // scroll of the rows.
    void SyncHeader()
    {
        auto* tree = dynamic_cast<UI_MultiColumnTree*>(Node());
        UI_MultiColumnTreeHeaderRow* row = tree ? tree->GetHeaderRow() : nullptr;
        const bool shown = row && row->IsShown();
        if (!shown) {
            if (m_header && !m_header->isHidden()) {
                m_header->hide();
                PlaceScroll();
            }
            return;
        }
        m_syncingHeader = true;
        if (!m_header) {
            m_titles = new QStandardItemModel(this);
            m_header = new QHeaderView(Qt::Horizontal, this);
            m_header->setObjectName(QStringLiteral("treeHeader"));
            m_header->setModel(m_titles);
            m_header->setSectionsClickable(false);
            m_header->setStretchLastSection(false);
            m_header->setSectionResizeMode(QHeaderView::Interactive);
            m_header->setMinimumSectionSize(0);
            m_header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            // A column border dragged is the tree's column width.
            QObject::connect(m_header, &QHeaderView::sectionResized, this, [this](int column, int, int size) {
                auto* resized = dynamic_cast<UI_MultiColumnTree*>(Node());
                if (m_syncingHeader || !resized || column < 0 ||
                    static_cast<uint32_t>(column) >= resized->GetNumberOfColumns())
                    return;
                resized->SetColumnWidth(static_cast<uint32_t>(column), static_cast<float>(size));
                resized->LayoutRows();
                m_scroll->viewport()->update();
            });
            // A title dragged elsewhere moves the tree's column; the header
            // itself keeps showing the columns in the tree's order.
            QObject::connect(m_header, &QHeaderView::sectionMoved, this, [this](int, int from, int to) {
                auto* moved = dynamic_cast<UI_MultiColumnTree*>(Node());
                UI_MultiColumnTreeHeaderRow* titles = moved ? moved->GetHeaderRow() : nullptr;
                if (m_syncingHeader || !titles || from < 0 || to < 0)
                    return;
                m_syncingHeader = true;
                m_header->moveSection(to, from);
                m_syncingHeader = false;
                titles->MoveColumn(titles->GetColumnAt(static_cast<uint32_t>(from)), static_cast<uint32_t>(to));
                moved->LayoutRows();
                SyncHeader();
                m_scroll->viewport()->update();
            });
            QObject::connect(m_scroll->horizontalScrollBar(), &QScrollBar::valueChanged, m_header,
                             &QHeaderView::setOffset);
        }
        m_header->setSectionsMovable(row->IsUserColumnMoveAllowed());
        const int columns = static_cast<int>(tree->GetNumberOfColumns());
        if (m_titles->columnCount() != columns)
            m_titles->setColumnCount(columns);
        int sortSection = -1;
        for (int column = 0; column < columns; ++column) {
            const uint32_t id = row->GetColumnAt(static_cast<uint32_t>(column));
            const QString title = ToQ(row->GetColumnTitle(id));
            if (m_titles->headerData(column, Qt::Horizontal).toString() != title)
                m_titles->setHeaderData(column, Qt::Horizontal, title);
            const int size = static_cast<int>(std::lround(tree->GetColumnWidth(static_cast<uint32_t>(column))));
            if (m_header->sectionSize(column) != size)
                m_header->resizeSection(column, size);
            if (id != 0 && id == row->GetSortColumn())
                sortSection = column;
        }
        m_header->setSortIndicatorShown(sortSection >= 0 && row->IsSortIndicatorShown());
        if (sortSection >= 0)
            m_header->setSortIndicator(sortSection,
                                       row->IsSortDirectionAscending() ? Qt::AscendingOrder : Qt::DescendingOrder);
        m_header->setOffset(m_scroll->horizontalScrollBar()->value());
        m_header->setFont(font());
        const int rowHeight = m_header->sizeHint().height();
        const bool placed = !m_header->isHidden() && m_header->height() == rowHeight && m_header->width() == width();
        if (!placed) {
            m_header->setGeometry(0, 0, width(), rowHeight);
            m_header->show();
            PlaceScroll();
        }
        m_syncingHeader = false;
    }

    QtTreeScrollView* m_scroll;
    QHeaderView* m_header = nullptr;
    QStandardItemModel* m_titles = nullptr;
    bool m_syncingHeader = false;
};

// A code editor: its component's widget fills the peer while the peer
// lives, and goes back to its node (hidden, without a parent) after.
class TextEditorPeer : public QWidget, public PeerBase {
public:
    TextEditorPeer(nubratexteditor::UI_TextEditor& node, QWidget* parent)
        : QWidget(parent), PeerBase(node, *this), m_editor(nubratexteditor::EditorWidgetOf(node))
    {
        if (!m_editor)
            return;
        m_editor->setParent(this);
        m_editor->setGeometry(rect());
        m_editor->show();
        setFocusProxy(m_editor);
    }
    ~TextEditorPeer() override
    {
        if (!m_editor)
            return;
        setFocusProxy(nullptr);
        m_editor->hide();
        m_editor->setParent(nullptr);
    }

protected:
    void SyncOwn() override
    {
        if (m_editor)
            m_editor->setGeometry(rect());
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        SyncOwn();
    }

private:
    QPointer<QWidget> m_editor;
};

QWidget* MakePeer(UI_View& node, QWidget* parent);

void MakeChildPeers(UI_View& node, QWidget* widget)
{
    if (node.DrawsOwnChildren())
        return;
    for (const UI_ViewP& child : node.GetChildren())
        MakePeer(*child, widget);
}

QWidget* MakePeer(UI_View& node, QWidget* parent)
{
    QWidget* widget = nullptr;
    PeerBase* peer = nullptr;
    auto make = [&](auto* made) {
        widget = made;
        peer = made;
    };
    if (auto* tree = dynamic_cast<UI_MultiColumnTree*>(&node)) {
        // A tree inside a layout scrolls in a scroll view of its own too; its
        // content's views are the tree's to show.
        auto* holder = new TreeHolderPeer(*tree, parent);
        holder->PeerSync();
        return holder;
    }
    if (auto* editor = dynamic_cast<nubratexteditor::UI_TextEditor*>(&node))
        make(new TextEditorPeer(*editor, parent));
    else if (auto* button = dynamic_cast<UI_TextButton*>(&node))
        make(new ButtonPeer(*button, parent));
    else if (auto* box = dynamic_cast<UI_Checkbox*>(&node))
        make(new CheckPeer(*box, parent));
    else if (auto* radio = dynamic_cast<UI_RadioButton*>(&node))
        make(new RadioPeer(*radio, parent));
    else if (auto* triangle = dynamic_cast<UI_DisclosureTriangleButton*>(&node))
        make(new TrianglePeer(*triangle, parent));
    else if (dynamic_cast<UI_PopupListBox*>(&node) || dynamic_cast<UI_PicturePopup*>(&node))
        make(new DrawPeer(node, parent));
    else if (auto* multi = dynamic_cast<UI_TextEdit*>(&node);
             multi && (multi->GetFlags() & UI_TextEdit::kMultiLine) != 0)
        make(new MultiLineEditPeer(*multi, parent));
    else if (auto* edit = dynamic_cast<UI_TextEdit*>(&node))
        make(new EditPeer(*edit, parent));
    else if (auto* popup = dynamic_cast<UI_Popup*>(&node))
        make(new PopupPeer(*popup, parent));
    else if (auto* tabs = dynamic_cast<UI_TabContainer*>(&node))
        make(new TabPeer(*tabs, parent));
    else if (auto* text = dynamic_cast<UI_StaticText*>(&node))
        make(new LabelPeer(*text, parent));
    else if (auto* bar = dynamic_cast<UI_ProgressBar*>(&node))
        make(new ProgressPeer(*bar, parent));
    else if (auto* icon = dynamic_cast<dialogs::UI_AlertIconView*>(&node))
        make(new AlertIconPeer(*icon, parent));
    else
        make(new DrawPeer(node, parent));
    MakeChildPeers(node, widget);
    peer->PeerSync();
    return widget;
}

QWidget* ParentWindow()
{
    // A window on its way out (hidden already) is no parent.
    if (QWidget* active = QApplication::activeWindow(); active && active->isVisible())
        return active;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(top) && top->isVisible())
            return top;
    }
    return nullptr;
}

// The window of a dialog; the dialog node's timers run on it.
class DialogWindow : public QDialog, public ViewPeer, public ui::SubViewPeer {
public:
    DialogWindow(UI_Dialog& node, QWidget* parent) : QDialog(parent), m_node(&node)
    {
        setModal(true);
        node.SetViewPeer(this);
        node.UI_SetPeer(this);
        if (node.GetContent())
            MakePeer(*node.GetContent(), this);
        PeerSync();
    }
    ~DialogWindow() override { Detach(); }
    DialogWindow(const DialogWindow&) = delete;
    DialogWindow& operator=(const DialogWindow&) = delete;

    void Detach()
    {
        if (m_node) {
            m_node->SetViewPeer(nullptr);
            if (m_node->UI_GetPeer() == static_cast<ui::SubViewPeer*>(this))
                m_node->UI_SetPeer(nullptr);
        }
        PeerNodeGone();
    }
    void PeerNodeGone() override
    {
        m_node = nullptr;
        m_timers.Clear();
    }

    void PeerInvalidate(const ui::RectF*) override { update(); }
    void PeerUpdateNow() override { repaint(); }
    // The window a dialog opened from this one goes over.
    void* PeerPlatformWindow() const override { return static_cast<QWidget*>(const_cast<DialogWindow*>(this)); }
    void PeerInstallTimer(int id, double seconds, bool precise) override
    {
        m_timers.Install(this, id, seconds, precise, [this](int timer) {
            if (m_node)
                m_node->UI_FireTimer(timer);
        });
    }
    void PeerRemoveTimer(int id) override { m_timers.Remove(id); }
    void PeerGainKeyboardFocus() override { setFocus(Qt::OtherFocusReason); }
    bool PeerIsShown() const override { return isVisible(); }
    ui::PointF PeerGlobalToLocal(ui::PointF global) const override
    {
        const QPointF local = mapFromGlobal(QPointF(global.x, global.y));
        return {static_cast<float>(local.x()), static_cast<float>(local.y())};
    }
    ui::PointF PeerGlobalMousePosition() const override
    {
        const QPoint position = QCursor::pos();
        return {static_cast<float>(position.x()), static_cast<float>(position.y())};
    }

    void PeerSync() override
    {
        if (!m_node)
            return;
        setWindowTitle(ToQ(m_node->UI_GetShownTitle()));
        const RectF frame = m_node->GetFrame();
        const QSize before = size();
        setFixedSize(std::max(1, static_cast<int>(std::lround(frame.width))),
                     std::max(1, static_cast<int>(std::lround(frame.height))));
        if (m_node->GetCenterCount() != m_centered) {
            m_centered = m_node->GetCenterCount();
            CenterOnParent();
        } else if (size() != before) {
            // A window that grows (options opened) stays on its screen.
            KeepOnScreen();
        }
    }

    void reject() override
    {
        if (m_node)
            m_node->RequestCancel();
    }
    void accept() override
    {
        if (m_node)
            m_node->RequestDefault();
    }
    void closeEvent(QCloseEvent* event) override
    {
        // The node decides; it closes the window when it ends.
        event->ignore();
        if (m_node)
            m_node->RequestClose();
    }
    void Finish(int result) { QDialog::done(result == 1 ? QDialog::Accepted : QDialog::Rejected); }

    void CenterOnParent()
    {
        QRect area;
        if (parentWidget())
            area = parentWidget()->window()->frameGeometry();
        else if (QScreen* screen = QGuiApplication::primaryScreen())
            area = screen->availableGeometry();
        if (area.isEmpty())
            return;
        move(area.center() - QPoint(width() / 2, height() / 2));
        KeepOnScreen();
    }

    // Moves the window up and left as far as it runs past the bottom and
    // the right of its screen's free area, never past its top and left.
    void KeepOnScreen()
    {
        QScreen* screen = QGuiApplication::screenAt(geometry().center());
        if (!screen)
            screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
        if (!screen)
            return;
        const QRect area = screen->availableGeometry();
        if (area.isEmpty())
            return;
        const QRect outer = frameGeometry();
        QPoint shift;
        if (outer.right() > area.right())
            shift.rx() = area.right() - outer.right();
        if (outer.bottom() > area.bottom())
            shift.ry() = area.bottom() - outer.bottom();
        if (outer.left() + shift.x() < area.left())
            shift.rx() = area.left() - outer.left();
        if (outer.top() + shift.y() < area.top())
            shift.ry() = area.top() - outer.top();
        if (!shift.isNull())
            move(pos() + shift);
    }

private:
    UI_Dialog* m_node;
    int m_centered = 0;
    ui::QtPeerTimers m_timers;
};

// Notes the window's first paint.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget& window) : m_window(&window) { QApplication::instance()->installEventFilter(this); }
    ~FirstPaint() override { QApplication::instance()->removeEventFilter(this); }
    bool Painted() const { return m_painted; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() && m_window &&
            static_cast<QWidget*>(watched)->window() == m_window)
            m_painted = true;
        return false;
    }

private:
    QPointer<QWidget> m_window;
    bool m_painted = false;
};

// A modal window shown is drawn on screen before it waits for the user:
// the application's queued calls and idle work, which its wait would run
// first, wait meanwhile (one of them may open another box over it, which
// would leave it undrawn until that one is answered), and so do timers
// (one may run a loop of its own that waits for those calls). A window
// system that never exposes the window lets it wait after a second.
void ShowFirstFrame(QWidget& window)
{
    const FirstPaint paint(window);
    const ApplicationCallHold hold;
    const QDeadlineTimer deadline(1000);
    const QPointer<QWidget> shown(&window);
    while (shown && shown->isVisible() && !paint.Painted() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers |
                                            QEventLoop::X11ExcludeTimers,
                                        10);
}

class QtPresenter : public UI_Dialog::Presenter {
public:
    void RunModal(UI_Dialog& dialog) override
    {
        auto* window = new DialogWindow(dialog, ParentWindow());
        m_windows[&dialog] = window;
        window->CenterOnParent();
        // The node that has the focus gets it on screen too.
        if (ui::UI_SubView* focus = ui::UI_SubView::UI_GetKeyboardFocus()) {
            if (auto* peer = dynamic_cast<PeerBase*>(focus->UI_GetPeer())) {
                if (auto* widget = dynamic_cast<QWidget*>(peer))
                    widget->setFocus(Qt::OtherFocusReason);
            }
        }
        // The window goes with its parent, should that go meanwhile; its
        // destructor lets go of the node then.
        const QPointer<DialogWindow> shown(window);
        if (!dialog.IsClosed()) {
            window->setWindowModality(Qt::ApplicationModal);
            window->show();
            ShowFirstFrame(*window);
        }
        if (shown && !dialog.IsClosed())
            window->exec();
        m_windows.erase(&dialog);
        if (shown) {
            window->Detach();
            delete window;
        }
    }
    void Closed(UI_Dialog& dialog) override
    {
        auto it = m_windows.find(&dialog);
        if (it != m_windows.end())
            it->second->Finish(dialog.GetResult());
    }
    void BeginSession(UI_Dialog& dialog) override
    {
        auto* window = new DialogWindow(dialog, ParentWindow());
        m_sessions[&dialog] = window;
        window->setWindowModality(Qt::ApplicationModal);
        window->CenterOnParent();
        window->show();
        if (ui::UI_SubView* focus = ui::UI_SubView::UI_GetKeyboardFocus()) {
            if (auto* peer = dynamic_cast<PeerBase*>(focus->UI_GetPeer())) {
                if (auto* widget = dynamic_cast<QWidget*>(peer))
                    widget->setFocus(Qt::OtherFocusReason);
            }
        }
    }
    void PumpSession(UI_Dialog& dialog) override
    {
        if (m_sessions.find(&dialog) == m_sessions.end())
            return;
        // The window's own events only: the application's calls wait, and
        // so do signals (socket notifiers).
        ApplicationCallHold hold;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::ExcludeSocketNotifiers);
    }
    void EndSession(UI_Dialog& dialog) override
    {
        auto it = m_sessions.find(&dialog);
        if (it == m_sessions.end())
            return;
        DialogWindow* window = it->second;
        m_sessions.erase(it);
        // The nodes may go before the widgets do.
        for (QWidget* child : window->findChildren<QWidget*>()) {
            if (auto* peer = dynamic_cast<PeerBase*>(child))
                peer->Detach();
        }
        window->Detach();
        window->hide();
        window->deleteLater();
    }

private:
    std::map<UI_Dialog*, DialogWindow*> m_windows;
    std::map<UI_Dialog*, DialogWindow*> m_sessions;
};

SizeF MeasureInFontWithQt(std::u16string_view text, const QFont& font, float wrapWidth)
{
    const QFontMetricsF metrics(font);
    const QString q = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
    const qreal width = wrapWidth > 0 ? wrapWidth : 1.0e6;
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, width, 1.0e6),
                                               Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, q);
    return {static_cast<float>(std::ceil(bounds.width())),
            static_cast<float>(std::ceil(std::max(bounds.height(), metrics.height())))};
}

SizeF MeasureWithQt(std::u16string_view text, float fontSize, float wrapWidth)
{
    return MeasureInFontWithQt(text, FontOfSize(fontSize), wrapWidth);
}

// The open list of a popup list box: a popup window under the popup,
// holding the list box's own drawing peer. A press outside closes it as a
// mouse close.
class ListWindow : public QWidget {
public:
    ListWindow(UI_PopupListBox& popup, QWidget* anchor) : QWidget(anchor, Qt::Popup), m_popup(&popup)
    {
        UI_ListBox& list = *popup.GetPopupList();
        m_list = MakePeer(list, this);
        const RectF frame = list.GetFrame();
        const int w = std::max(1, static_cast<int>(std::lround(frame.width)));
        const int h = std::max(1, static_cast<int>(std::lround(frame.height)));
        resize(w, h);
        m_list->setGeometry(0, 0, w, h);
        if (anchor)
            move(anchor->mapToGlobal(QPoint(0, anchor->height())));
    }
    void Forget() { m_popup = nullptr; }

protected:
    void hideEvent(QHideEvent* event) override
    {
        QWidget::hideEvent(event);
        if (UI_PopupListBox* popup = std::exchange(m_popup, nullptr))
            popup->PopupWindowClosing(true);
    }

private:
    UI_PopupListBox* m_popup;
    QWidget* m_list = nullptr;
};

void PresentList(UI_PopupListBox& popup, bool open)
{
    static std::map<UI_PopupListBox*, ListWindow*> windows;
    if (!open) {
        auto it = windows.find(&popup);
        if (it == windows.end())
            return;
        ListWindow* window = it->second;
        windows.erase(it);
        window->Forget();
        window->hide();
        window->deleteLater();
        return;
    }
    QWidget* anchor = nullptr;
    if (auto* peer = dynamic_cast<PeerBase*>(popup.UI_GetPeer()))
        anchor = dynamic_cast<QWidget*>(peer);
    auto* window = new ListWindow(popup, anchor);
    windows[&popup] = window;
    window->show();
}

// The open slider of a popup slider: a popup window under the button
// holding the slider's drawing peer; hiding it (a press outside) closes it.
class SliderWindow : public QWidget {
public:
    SliderWindow(UI_PopupSlider& popup, QWidget* anchor) : QWidget(anchor, Qt::Popup), m_popup(&popup)
    {
        UI_Slider& slider = *popup.GetSlider();
        const int w = std::max(40, popup.GetSliderWidth());
        const int h = 22;
        slider.SetFrame({0, 0, static_cast<float>(w), static_cast<float>(h)});
        m_slider = MakePeer(slider, this);
        resize(w, h);
        m_slider->setGeometry(0, 0, w, h);
        if (anchor)
            move(anchor->mapToGlobal(QPoint(anchor->width() - w, anchor->height())));
    }
    void Forget() { m_popup = nullptr; }

protected:
    void hideEvent(QHideEvent* event) override
    {
        QWidget::hideEvent(event);
        if (UI_PopupSlider* popup = std::exchange(m_popup, nullptr))
            popup->OpenSlider(false);
    }

private:
    UI_PopupSlider* m_popup;
    QWidget* m_slider = nullptr;
};

void PresentSlider(UI_PopupSlider& popup, bool open)
{
    static std::map<UI_PopupSlider*, SliderWindow*> windows;
    auto it = windows.find(&popup);
    if (!open) {
        if (it == windows.end())
            return;
        SliderWindow* window = it->second;
        windows.erase(it);
        window->Forget();
        window->hide();
        window->deleteLater();
        return;
    }
    if (it != windows.end())
        return;
    QWidget* anchor = nullptr;
    if (auto* peer = dynamic_cast<PeerBase*>(popup.UI_GetPeer()))
        anchor = dynamic_cast<QWidget*>(peer);
    auto* window = new SliderWindow(popup, anchor);
    windows[&popup] = window;
    window->show();
}

// The look of a picture popup's menu with the popup's icon menu layout:
// the width of the pictures' column and the height of an item (0 leaves
// either to the style).
class IconMenuStyle : public QProxyStyle {
public:
    IconMenuStyle(int iconColumn, int itemHeight) : m_iconColumn(iconColumn), m_itemHeight(itemHeight) {}
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_SmallIconSize && m_iconColumn > 0)
            return m_iconColumn;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        QSize answer = QProxyStyle::sizeFromContents(type, option, size, widget);
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (type == CT_MenuItem && m_itemHeight > 0 && (!item || item->menuItemType != QStyleOptionMenuItem::Separator))
            answer.setHeight(m_itemHeight);
        return answer;
    }

private:
    int m_iconColumn;
    int m_itemHeight;
};

// The menu of a picture popup: its items below the popup, run until chosen
// or dismissed.
void PresentPictureMenu(UI_PicturePopup& popup)
{
    QWidget* anchor = nullptr;
    if (auto* peer = dynamic_cast<PeerBase*>(popup.UI_GetPeer()))
        anchor = dynamic_cast<QWidget*>(peer);
    const int iconColumn = popup.GetIconMenuParameter(UI_PicturePopup::kIconColumnWidth);
    const int itemHeight = popup.GetIconMenuParameter(UI_PicturePopup::kIconItemHeight);
    // The style outlives the menu that uses it.
    std::unique_ptr<IconMenuStyle> look;
    if (iconColumn > 0 || itemHeight > 0)
        look = std::make_unique<IconMenuStyle>(iconColumn, itemHeight);
    QMenu menu(anchor);
    if (look)
        menu.setStyle(look.get());
    const std::vector<std::u16string>& items = popup.GetItems();
    const double ratio = anchor ? anchor->devicePixelRatioF() : 1.0;
    for (size_t i = 0; i < items.size(); ++i) {
        QAction* action = menu.addAction(ToQ(items[i]));
        // Each item with its own picture (a popup of icons).
        if (UI_PictureP picture = popup.GetItemPicture(i, ratio); picture && picture->bytes) {
            QPixmap pixmap =
                QPixmap::fromImage(drawbot::ReadEncodedImage(picture->bytes->data(), picture->bytes->size()));
            if (!pixmap.isNull()) {
                pixmap.setDevicePixelRatio(ratio);
                action->setIcon(QIcon(pixmap));
            }
        }
        action->setData(static_cast<qulonglong>(i));
        action->setEnabled(!popup.IsItemDisabled(i));
        action->setCheckable(true);
        action->setChecked(static_cast<double>(i) == popup.GetValue());
    }
    const QPoint at = anchor ? anchor->mapToGlobal(QPoint(0, anchor->height())) : QCursor::pos();
    if (QAction* chosen = menu.exec(at))
        popup.UI_UserChose(static_cast<size_t>(chosen->data().toULongLong()));
}

} // namespace

QWidget* MakeControlWidget(UI_View& node, QWidget* parent)
{
    return MakePeer(node, parent);
}

namespace {

// The widgets of each host's controls, in its scroll view's viewport.
std::map<const UI_ControlHost*, std::vector<QPointer<QWidget>>>& HostedControlWidgets()
{
    static std::map<const UI_ControlHost*, std::vector<QPointer<QWidget>>> widgets;
    return widgets;
}

void PresentHostedControls(UI_ControlHost& host, bool rebuild)
{
    auto& all = HostedControlWidgets();
    auto found = all.find(&host);
    if (rebuild && found != all.end()) {
        for (const QPointer<QWidget>& widget : found->second)
            delete widget.data();
        all.erase(found);
        found = all.end();
    }
    // A host that lets go of its controls (or goes) is not asked for its view.
    if (host.GetHostedControls().empty())
        return;
    ui::QtScrollView* scroll = ui::QtScrollView::ViewOf(&host.GetControlHostView());
    if (!scroll)
        return;
    if (found == all.end()) {
        std::vector<QPointer<QWidget>>& made = all[&host];
        for (const UI_ViewP& control : host.GetHostedControls()) {
            if (!control)
                continue;
            // A tree scrolls in a scroll view of its own.
            auto* tree = dynamic_cast<UI_MultiColumnTree*>(control.get());
            QWidget* widget = tree ? new TreeHolderPeer(*tree, scroll->viewport()) : MakePeer(*control, scroll->viewport());
            if (auto* peer = dynamic_cast<PeerBase*>(widget)) {
                peer->SetPlacedByRoot(true);
                peer->PeerSync();
            }
            widget->raise();
            made.push_back(widget);
        }
        return;
    }
    for (const QPointer<QWidget>& widget : found->second)
        if (auto* peer = dynamic_cast<PeerBase*>(widget.data()))
            peer->PeerSync();
}

} // namespace

void InstallQtControlHosts()
{
    // Trees laid over a host show their editors and inline views as widgets.
    InstallQtTreeSupport();
    UI_ControlHost::SetPresenter(PresentHostedControls);
    ui::QtScrollView::SetContentShownHook([](ui::QtScrollView& view) {
        if (auto* host = dynamic_cast<UI_ControlHost*>(view.Content()))
            PresentHostedControls(*host, true);
    });
}

// While a popup is open the main window's shortcuts do not fire on their
// own: a key the popup did not take triggers the enabled action of the
// main window with that shortcut, if there is one.
bool TriggerMainWindowShortcut(const QKeyEvent& event)
{
    if (event.key() == Qt::Key_unknown || event.key() == 0 || event.key() == Qt::Key_Shift ||
        event.key() == Qt::Key_Control || event.key() == Qt::Key_Alt || event.key() == Qt::Key_Meta)
        return false;
    const QKeySequence sequence(event.keyCombination());
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* main = qobject_cast<QMainWindow*>(top);
        if (!main || !main->isVisible())
            continue;
        for (QAction* action : main->findChildren<QAction*>())
            if (action->isEnabled() && action->shortcuts().contains(sequence)) {
                action->trigger();
                return true;
            }
    }
    return false;
}

// A popup window node on screen: a frameless popup holding the node's
// peers. A press outside it, or Escape, closes it (the node hears of it).
class PopupFrame : public QWidget {
public:
    PopupFrame(OS_PopupWindow& node, QWidget* parent)
        : QWidget(parent, (node.ShowsWithoutActivating() ? Qt::ToolTip : Qt::Popup) | Qt::FramelessWindowHint),
          m_node(&node)
    {
        if (node.ShowsWithoutActivating())
            setAttribute(Qt::WA_ShowWithoutActivating);
        // Labels read on the popup's black.
        QPalette light = palette();
        light.setColor(QPalette::WindowText, Qt::white);
        setPalette(light);
        m_content = MakePeer(node, this);
    }
    ~PopupFrame() override { Forget(); }
    PopupFrame(const PopupFrame&) = delete;
    PopupFrame& operator=(const PopupFrame&) = delete;

    void Place()
    {
        if (!m_node)
            return;
        const RectF r = m_node->UI_GetGlobalStructureRect();
        setGeometry(static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)),
                    std::max(1, static_cast<int>(std::lround(r.width))),
                    std::max(1, static_cast<int>(std::lround(r.height))));
        if (m_content)
            m_content->setGeometry(0, 0, width(), height());
    }
    // While tapped every mouse event of the desktop comes here (the grab)
    // and goes to the tap, in the popup's coordinates.
    void SetTap(std::function<bool(const ui::MouseEvent&)> tap)
    {
        m_tap = std::move(tap);
        if (m_tap)
            grabMouse();
        else
            releaseMouse();
    }
    // The node's views are replaced: their widgets let go of them (and go
    // once the event that replaced them is over), then the new ones show.
    void DropContentPeers()
    {
        if (!m_content)
            return;
        for (QWidget* child : m_content->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            for (QWidget* inner : child->findChildren<QWidget*>())
                if (auto* peer = dynamic_cast<PeerBase*>(inner))
                    peer->Detach();
            if (auto* peer = dynamic_cast<PeerBase*>(child))
                peer->Detach();
            child->hide();
            child->deleteLater();
        }
    }
    void MakeContentPeers()
    {
        if (m_node && m_content)
            MakeChildPeers(*m_node, m_content);
    }
    void Forget()
    {
        // The nodes may go before the widgets do.
        for (QWidget* child : findChildren<QWidget*>())
            if (auto* peer = dynamic_cast<PeerBase*>(child))
                peer->Detach();
        m_node = nullptr;
    }

protected:
    void hideEvent(QHideEvent* event) override
    {
        QWidget::hideEvent(event);
        if (m_node && m_node->IsShown())
            m_node->ClosedByScreen();
    }
    void changeEvent(QEvent* event) override
    {
        QWidget::changeEvent(event);
        if (event->type() != QEvent::ActivationChange)
            return;
        if (isActiveWindow()) {
            m_wasActive = true;
        } else if (m_wasActive) {
            m_wasActive = false;
            if (m_node && m_node->ReportsActivation() && m_node->IsShown())
                m_node->UI_ActivationChanged(OS_PopupWindow::kDeactivated);
        }
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (Tapped(event, ui::MouseEvent::kPress))
            return;
        if (m_node && m_node->PassesClosingPressOn() && !rect().contains(event->position().toPoint())) {
            const QPointF global = event->globalPosition();
            event->accept();
            hide();
            // Through the window under the mouse, so that its release follows.
            QWidget* under = QApplication::widgetAt(global.toPoint());
            if (QWindow* window = under ? under->window()->windowHandle() : nullptr) {
                const QPointF local = window->mapFromGlobal(global);
                QGuiApplication::postEvent(window, new QMouseEvent(QEvent::MouseButtonPress, local, local, global,
                                                                   event->button(), event->buttons(),
                                                                   event->modifiers()));
            }
            return;
        }
        QWidget::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (!Tapped(event, ui::MouseEvent::kRelease))
            QWidget::mouseReleaseEvent(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!Tapped(event, ui::MouseEvent::kMove))
            QWidget::mouseMoveEvent(event);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (m_node && m_node->PassesKeysToMainWindow() && !qobject_cast<QLineEdit*>(focusWidget()) &&
            !qobject_cast<QPlainTextEdit*>(focusWidget()) &&
            TriggerMainWindowShortcut(*event)) {
            event->accept();
            return;
        }
        QWidget::keyPressEvent(event);
    }
    // The wheel no content took goes to the node (content cut off at the
    // monitor's edge scrolls).
    void wheelEvent(QWheelEvent* event) override
    {
        if (!m_node)
            return QWidget::wheelEvent(event);
        const QPointF at = event->position();
        ui::MouseEvent mouse(ui::MouseEvent::kWheel, 0, 0, {static_cast<float>(at.x()), static_cast<float>(at.y())},
                             Modifiers(event->modifiers()));
        const bool horizontal = event->angleDelta().y() == 0;
        mouse.SetWheelDelta(horizontal ? event->angleDelta().x() : event->angleDelta().y());
        mouse.SetHorizontalWheel(horizontal);
        m_node->UI_DoMouseEvent(m_node, mouse);
        event->accept();
    }

private:
    bool Tapped(QMouseEvent* event, int action)
    {
        if (!m_tap)
            return false;
        const int button = action == ui::MouseEvent::kMove ? 0
                           : event->button() == Qt::LeftButton ? 1
                           : event->button() == Qt::RightButton ? 2
                                                                : 3;
        const QPointF p = event->position();
        // A copy: the tap may end itself.
        const std::function<bool(const ui::MouseEvent&)> tap = m_tap;
        tap(ui::MouseEvent(action, button, action == ui::MouseEvent::kPress ? 1 : 0,
                           {static_cast<float>(p.x()), static_cast<float>(p.y())}, Modifiers(event->modifiers())));
        event->accept();
        return true;
    }

    OS_PopupWindow* m_node;
    QWidget* m_content = nullptr;
    std::function<bool(const ui::MouseEvent&)> m_tap;
    bool m_wasActive = false;
};

// Screen pixels through the screens' grabs (on Wayland only the
// application's own windows can be read).
class QtScreenSampler : public ScreenSampler {
public:
    bool Sample(float x, float y, drawbot::ColorRGBA& colour) override
    {
        colour = {0, 0, 0, 1};
        const QPoint at(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
        QScreen* screen = QGuiApplication::screenAt(at);
        if (!screen)
            return false;
        const QRect g = screen->geometry();
        const QPixmap pixel = screen->grabWindow(0, at.x() - g.left(), at.y() - g.top(), 1, 1);
        if (pixel.isNull())
            return false;
        const QColor c = pixel.toImage().pixelColor(0, 0);
        colour = {static_cast<float>(c.redF()), static_cast<float>(c.greenF()), static_cast<float>(c.blueF()), 1};
        return true;
    }
};

class QtPopupPresenter : public OS_PopupWindow::Presenter, public PopupMouseTap {
public:
    bool Grab(OS_PopupWindow& popup, std::function<bool(const ui::MouseEvent&)> forward) override
    {
        auto it = m_frames.find(&popup);
        if (it == m_frames.end() || !it->second)
            return false;
        it->second->SetTap(std::move(forward));
        return true;
    }
    void Release(OS_PopupWindow& popup) override
    {
        if (auto it = m_frames.find(&popup); it != m_frames.end() && it->second)
            it->second->SetTap({});
    }
    void Show(OS_PopupWindow& window) override
    {
        // Owned by the window it opens over: it goes with it.
        QPointer<PopupFrame>& frame = m_frames[&window];
        if (!frame)
            frame = new PopupFrame(window, ParentWindow());
        frame->Place();
        frame->setWindowOpacity(window.GetWindowOpacity());
        frame->show();
        frame->raise();
        if (!window.ShowsWithoutActivating())
            frame->activateWindow();
    }
    void Activate(OS_PopupWindow& window) override
    {
        if (auto it = m_frames.find(&window); it != m_frames.end() && it->second)
            it->second->activateWindow();
    }
    void Hide(OS_PopupWindow& window) override
    {
        if (auto it = m_frames.find(&window); it != m_frames.end() && it->second)
            it->second->hide();
    }
    void Moved(OS_PopupWindow& window) override
    {
        if (auto it = m_frames.find(&window); it != m_frames.end() && it->second)
            it->second->Place();
    }
    void OpacityChanged(OS_PopupWindow& window) override
    {
        if (auto it = m_frames.find(&window); it != m_frames.end() && it->second)
            it->second->setWindowOpacity(window.GetWindowOpacity());
    }
    void ContentsWillChange(OS_PopupWindow& window) override
    {
        if (auto it = m_frames.find(&window); it != m_frames.end() && it->second)
            it->second->DropContentPeers();
    }
    void ContentsChanged(OS_PopupWindow& window) override
    {
        if (auto it = m_frames.find(&window); it != m_frames.end() && it->second)
            it->second->MakeContentPeers();
    }
    void OwnerCleared(OS_PopupWindow& window) override
    {
        if (auto it = m_frames.find(&window); it != m_frames.end() && it->second)
            it->second->setParent(nullptr, it->second->windowFlags());
    }
    void Destroyed(OS_PopupWindow& window) override
    {
        auto it = m_frames.find(&window);
        if (it == m_frames.end())
            return;
        if (PopupFrame* frame = it->second) {
            frame->SetTap({});
            frame->Forget();
            frame->hide();
            frame->deleteLater();
        }
        m_frames.erase(it);
    }

private:
    std::map<OS_PopupWindow*, QPointer<PopupFrame>> m_frames;
};

void InstallQtDialogPresenter()
{
    static QtPresenter presenter;
    UI_Dialog::SetPresenter(&presenter);
    static QtPopupPresenter popups;
    OS_PopupWindow::SetPresenter(&popups);
    SetModalWindowQuery([] { return QApplication::activeModalWidget() != nullptr; });
    ui::UI_NodeManager::SetApplicationFrontmostQuery([] { return QApplication::activeWindow() != nullptr; });
    SetPopupMouseTap(&popups);
    static QtScreenSampler sampler;
    SetScreenSampler(&sampler);
    SetDesktopRectSource([] {
        QRect all;
        for (QScreen* screen : QGuiApplication::screens())
            all = all.united(screen->geometry());
        return RectF{static_cast<float>(all.x()), static_cast<float>(all.y()), static_cast<float>(all.width()),
                     static_cast<float>(all.height())};
    });
    SetMonitorRectSource([](const RectF& r) {
        const QPoint centre(static_cast<int>(r.x + r.width / 2), static_cast<int>(r.y + r.height / 2));
        QScreen* screen = QGuiApplication::screenAt(centre);
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (!screen)
            return RectF{0, 0, 1400, 900};
        const QRect g = screen->geometry();
        return RectF{static_cast<float>(g.x()), static_cast<float>(g.y()), static_cast<float>(g.width()),
                     static_cast<float>(g.height())};
    });
    SetTextMeasurer(MeasureWithQt);
    SetFontTextMeasurer([](std::u16string_view text, const TextFont& font, float wrapWidth) {
        return MeasureInFontWithQt(text, FontOf(font), wrapWidth);
    });
    UI_PopupListBox::SetPresenter(PresentList);
    UI_PopupSlider::SetPresenter(PresentSlider);
    UI_PicturePopup::SetMenuPresenter(PresentPictureMenu);
}

} // namespace nubraui::controls
