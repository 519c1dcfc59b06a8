/*
 * Keeps the chain of levels being edited on the stage (scene, symbols, groups) and shows it as a
 * clickable path beside controls for going back, picking a scene or symbol, centring and zooming.
 * The view's broadcast messages drive the stack: its front is the current level and its tail the
 * root, so the path bar is filled in reverse. User actions go the other way, as calls into the
 * view. The controls exist only after CreateControlsContainer has read the layout, and the layout
 * may leave some out, so the code that uses them tests for null.
 */
#include "ui/documenttabs/StageEditBar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QResizeEvent>
#include <QToolButton>
#include <QXmlStreamReader>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <type_traits>

#include "AppFramework/DocumentBase.h"
#include "AppFramework/SketchDocLibrary.h"
#include "AppFramework/SketchDocPages.h"
#include "AppFramework/SketchDocStage.h"
#include "SketchView/standin/StageAlerts.h"
#include "History/EditType.h"
#include "History/UndoStep.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "StageView/InPlaceObj.h"
#include "Utility/CStringZ.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "revozodod/Locale.h"
#include "shell/App.h"
#include "AppResources/ResourceManager.h"
#include "nubraui/controls/QtControls.h"
#include "ui/UI_TarvelControls_Kesto/PathBar.h"

namespace tarvel {

namespace {

constexpr int kGroupLevel = 5;
// The edit-context code of the exit-edit-mode step.
constexpr int kExitEditContext = 4;

std::u16string Localized(const char* literal)
{
    return revozodod::config::Localizer::Get().GetLocalizedString(literal);
}

QString ToQ(const std::u16string& text)
{
    return QString::fromStdU16String(text);
}

CPicPage* AsPage(CPicObj* object)
{
    return object && object->IsPicPage() ? static_cast<CPicPage*>(object) : nullptr;
}

// Pages are ruled out explicitly, so AsPage and IsGroup never both accept the same object. Null
// counts as neither.
bool IsGroup(CPicObj* object)
{
    return object && object->IsPicShape() && !object->IsPicPage();
}

// A group carrying a drawing-object kind that no longer holds only shapes.
bool InvalidDrawingObject(CPicObj* object)
{
    // A group without children passes as valid; only one that has children and yields no
    // multi-picture object needs the conversion in CheckDrawingObject.
    return object && object->GetCPicShapePtr() && !object->IsPicFrame() && object->GetObjectBits() != 0 &&
           object->GetFirstChild() && !object->GetMultiPicObj();
}

// The levels in the toolkit's path bar, the current (innermost) one shown
// pressed. The bar's Qt peer sits in a holder widget that the edit bar's
// row lays out; the holder gives the bar its size.
class PathBarHolder : public QWidget
{
public:
    explicit PathBarHolder(nubraui_kesto::controls::UI_PathBar& bar) : m_bar(&bar)
    {
        setObjectName(QStringLiteral("PathBarView"));
        // The row may stretch the holder sideways but not in height. The minimum size keeps the
        // same height as the hint, so a narrow window shortens the path and does not flatten it.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        nubraui::controls::MakeControlWidget(bar, this);
    }
    QSize sizeHint() const override
    {
        return {120, static_cast<int>(nubraui_kesto::controls::UI_PathBar::kRowHeight) + 4};
    }
    QSize minimumSizeHint() const override { return {40, sizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // The bar is no child of a Qt layout, so its frame has to be copied from the holder at
        // every resize. It starts at 0,0 because it is relative to the holder.
        m_bar->SetFrame({0, 0, static_cast<float>(width()), static_cast<float>(height())});
    }

private:
    // Not owned. PathBarPath holds the bar and deletes this holder first, so the pointer stays
    // valid for the holder's whole life.
    nubraui_kesto::controls::UI_PathBar* m_bar;
};

class PathBarPath : public EditBarPath
{
public:
    PathBarPath() : m_bar(std::make_shared<nubraui_kesto::controls::UI_PathBar>())
    {
        // The toolkit reports the index of an item, separators included, so it is turned into a
        // level index before it is passed on. The callback may be empty until the edit bar's
        // constructor has set it, hence the test.
        m_bar->SetActionFunc(std::make_shared<std::function<bool(const nubraui_kesto::controls::UI_PathBarAction&)>>(
            [this](const nubraui_kesto::controls::UI_PathBarAction& action) {
                const int index = AtomIndexOf(action.mIndex);
                if (index >= 0 && atomClicked)
                    atomClicked(index);
                return true;
            }));
        // Made without a parent; it gets one when the edit bar's row takes it in. If the layout
        // has no path bar entry, the destructor is the only thing that frees it.
        m_widget = new PathBarHolder(*m_bar);
    }
    // The holder and the bar's peer go before the bar.
    ~PathBarPath() override { delete m_widget.data(); }
    QWidget* GetWidget() override { return m_widget; }
    void SetAtoms(const std::vector<Atom>& atoms) override
    {
        nubraui_kesto::controls::UI_ScUpdatePathBar batch(m_bar.get());
        // Only the last atom is passed as pressed, since the atoms come root first and the
        // innermost level ends the list. With three levels that is index 2.
        for (size_t i = 0; i < atoms.size(); ++i)
            m_bar->AddPathAtom(nullptr, atoms[i].label, nullptr, atoms[i].picture, false, i + 1 == atoms.size());
    }
    nubraui_kesto::controls::UI_PathBar* GetPathBar() const override { return m_bar.get(); }

private:
    // The bar's items hold the separators between the atoms.
    int AtomIndexOf(uint64_t item) const
    {
        // Counts the atom buttons that lie before the item. With the items atom, separator, atom,
        // item 2 has one button before it and gives level 1. An index past the end gives -1, which
        // the click handler ignores.
        const auto& items = m_bar->GetItems();
        if (item >= items.size())
            return -1;
        int index = 0;
        for (uint64_t i = 0; i < item; ++i)
            if (dynamic_cast<nubraui_kesto::controls::UI_PathAtomButton*>(items[i].get()))
                ++index;
        return index;
    }

    std::shared_ptr<nubraui_kesto::controls::UI_PathBar> m_bar;
    // A QPointer, because the holder ends up with a Qt parent that could delete it first. It then
    // reads null and the delete in the destructor does nothing.
    QPointer<QWidget> m_widget;
};

// Indexed by CViewStatusObj::GetIconID, so the order here and the numbers returned there must
// change together. GetIconID returns 1 to 6; the empty entry at 0 only fills the place.
const char* const kPictures[] = {"", "ButtonSymbol", "MovieClipSymbol", "GraphicSymbol", "Scene", "Group", "Alert"};

} // namespace

// ----- Levels

CViewStatusObj::CViewStatusObj(CSketchView* view, CPicObj* object, int kind)
    : m_view(view), m_link(view, false), m_kind(kind)
{
    // The link follows the object, which can vanish while the level is still on the stack. For a
    // page the owning document page is stored as well, so the level can still be named and reached
    // afterwards. For a group m_page stays unset, and later code takes a missing object without a
    // stored page to be a group.
    m_link.Set(object);
    if (CPicPage* page = AsPage(object))
        m_page = page->GetOwner();
}

// The stored page goes first, so the answer stays the same when the object is lost. Groups give
// null.
CDocumentPage* CViewStatusObj::GetLibraryPage() const
{
    if (m_page)
        return m_page;
    CPicPage* page = AsPage(GetObject());
    return page ? page->GetOwner() : nullptr;
}

std::u16string CViewStatusObj::GetLabel() const
{
    if (CPicObj* object = GetObject()) {
        // Pages are tested before the shape kinds. A group with a multi-picture object is named as
        // a drawing object even if it also carries the oval or rectangle bit.
        if (CPicPage* page = AsPage(object))
            return page->GetOwner() ? page->GetOwner()->GetName().Str() : std::u16string();
        if (object->GetMultiPicObj())
            return Localized("$$$/IDS_PI_DRAWINGOBJECT=Drawing Object");
        if (object->GetObjectBits() & CPicShape::kOvalObject)
            return Localized("$$$/IDS_PI_OVAL_PRIMITIVE=Oval Primitive");
        if (object->GetObjectBits() & CPicShape::kRectangleObject)
            return Localized("$$$/IDS_PI_RECT_PRIMITIVE=Rectangle Primitive");
        return Localized("$$$/IDS_GROUP_INFO=Group");
    }
    if (!m_page)
        return Localized("$$$/IDS_GROUP_INFO=Group");
    // The object is gone but its page was stored. The name is used only while the page is still in
    // the document; otherwise the label says that it is not loaded.
    if (DoesPageExist(m_view, m_page))
        return m_page->GetName().Str();
    return Localized("$$$/IDS_PAGE_NOTLOADED=Page Not Loaded");
}

// A kind given by the sender decides the picture by itself: 2 gives entry 3, GraphicSymbol, and an
// unlisted kind gives entry 4, Scene. Only kind 0 looks at the object and its page, so only such a
// level can show the Alert picture for a lost page.
int CViewStatusObj::GetIconID() const
{
    switch (m_kind) {
    case 2: return 3;
    case 3: return 1;
    case 4: return 2;
    case 5: return 5;
    case 0: break;
    default: return 4;
    }
    CPicObj* object = GetObject();
    CDocumentPage* page = nullptr;
    if (object) {
        CPicPage* live = AsPage(object);
        if (!live)
            return 5;
        page = live->GetOwner();
    } else {
        if (!m_page)
            return 5;
        if (!DoesPageExist(m_view, m_page))
            return 6;
        page = m_page;
    }
    if (!page || !page->IsSymbol())
        return 4;
    // Types 2 and 4 share the movie clip picture. A type not listed here falls back to the graphic
    // one.
    switch (page->GetSymbolType()) {
    case 1: return 1;
    case 2:
    case 4: return 2;
    default: return 3;
    }
}

// Existence means being in the document's chain of pages or its chain of symbols, and not in the
// library's trash. Both chains are walked to the end for a page that is in neither. A missing
// view, document or page gives false.
bool DoesPageExist(CSketchView* view, CDocumentPage* page)
{
    CSketchDoc* doc = view ? view->GetDocument() : nullptr;
    if (!doc || !page || CSketchDocLibrary::IsInTrash(page))
        return false;
    for (CDocumentPage* p = PagesOf(*doc).GetFirstPage(); p; p = p->GetNextPage())
        if (p == page)
            return true;
    for (CDocumentPage* p = PagesOf(*doc).GetFirstSymbol(); p; p = p->GetNextPage())
        if (p == page)
            return true;
    return false;
}

// Qt menus take a single ampersand as the mark of a shortcut letter, so each one is doubled: "Salt
// & Pepper" becomes "Salt && Pepper" and is shown as written.
std::u16string ParseAmpersands(const std::u16string& text)
{
    std::u16string out;
    for (char16_t c : text) {
        out += c;
        if (c == u'&')
            out += c;
    }
    return out;
}

std::u16string ZoomIndicatorText(int32_t scale, int32_t scale100)
{
    // The 16.16 quotient, rounded to the nearest 1/65536.
    const bool negative = (scale < 0) != (scale100 < 0);
    int64_t value = 0;
    const uint64_t divisor = static_cast<uint64_t>(std::llabs(scale100));
    // Shifting by 17 and not 16 keeps one extra bit, which the later add of 1 and shift by 1 use
    // for rounding. For scale 0x8000 and scale100 0x10000 the quotient is 65536, the value 32768
    // and the text "50%". The work is done on magnitudes and the sign is put back at the end. A
    // zero scale100 skips the division and takes the extreme value.
    const uint64_t quotient = divisor ? (static_cast<uint64_t>(std::llabs(scale)) << 17) / divisor : 0;
    if (!divisor || quotient >= (uint64_t(1) << 33))
        value = negative ? -0x80000000LL : 0x7FFFFFFFLL;
    else
        value = negative ? -int64_t((quotient + 1) >> 1) : int64_t((quotient + 1) >> 1);
    const float percent = static_cast<float>(value) / 65536.0f * 100.0f;
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(percent));
    std::string s = text;
    // Whole percentages lose their decimal, so "100.0" becomes "100", while "33.3" stays. The size
    // test keeps at least one digit in front.
    if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0)
        s.resize(s.size() - 2);
    return std::u16string(s.begin(), s.end()) + u"%";
}

// ----- The bar

StageEditBar::StageEditBar(CSketchView* view, QWidget* parent, std::unique_ptr<EditBarPath> path)
    : QWidget(parent), m_view(view), m_path(path ? std::move(path) : std::make_unique<PathBarPath>())
{
    setObjectName(QStringLiteral("StageEditBar"));
    // Without a view the bar hears only the page change broadcast, which does not come from the
    // view. Document() is then null as well, and the actions that need either one return early.
    if (view) {
        orrin::messaging::Listener<const PushPageMessage&>::ListenTo(view->GetPushPageBroadcaster());
        orrin::messaging::Listener<const PopPageMessage&>::ListenTo(view->GetPopPageBroadcaster());
        orrin::messaging::Listener<const PopPageToGroupMessage&>::ListenTo(view->GetPopPageToGroupBroadcaster());
        orrin::messaging::Listener<const ResetPageMessage&>::ListenTo(view->GetResetPageBroadcaster());
        orrin::messaging::Listener<const UpdateDocStatusBarMessage&>::ListenTo(view->GetStatusBarBroadcaster());
        orrin::messaging::Listener<const EditNewWindowMessage&>::ListenTo(view->GetEditNewWindowBroadcaster());
        orrin::messaging::Listener<const StageviewSizeOrPosChangedMessage&>::ListenTo(view->GetSizeOrPosBroadcaster());
    }
    orrin::messaging::Listener<const ksadocmodel::messaging::PageChangedMessage&>::ListenTo(
        ksadocmodel::messaging::GetPageChangedMessageBroadcaster());
    // Set here because the path may be one the caller supplied; whichever it is, its clicks arrive
    // as level indexes counted from the root.
    m_path->atomClicked = [this](int index) { HandlePathBarAction(index); };
}

StageEditBar::~StageEditBar()
{
    m_stack.clear();
}

// Builds the row from the "stageeditbar" layout, in the order of its control elements. Other
// elements are passed over, and a missing or unreadable stretch counts as 0. Without the layout
// text the row stays empty and nothing is connected.
void StageEditBar::CreateControlsContainer()
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(4);
    kestopro::App* app = kestopro::App::GetApp();
    const kestopro::ResourceManager* resources = app ? app->GetResourceManager() : nullptr;
    const std::optional<std::string> layout =
        resources ? resources->GetText("stageeditbar", "xml") : std::optional<std::string>();
    if (!layout)
        return;
    QXmlStreamReader xml(QByteArray::fromStdString(*layout));
    // A parse error also ends the loop, since atEnd() is true after one. The controls read up to
    // that point stay in the row.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("control"))
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (QWidget* control = InstantiateCustomControl(attributes.value(QLatin1String("class")).toString(),
                                                        attributes.value(QLatin1String("id")).toString(),
                                                        attributes.value(QLatin1String("picture")).toString()))
            row->addWidget(control, attributes.value(QLatin1String("stretch")).toInt());
    }
    if (xml.hasError())
        std::fprintf(stderr, "kestopro: the edit bar's layout \"stageeditbar\" is damaged (%s); it is shown as read\n",
                     xml.errorString().toUtf8().constData());
    // Has to run before UpdateZoomIndicator: it makes the zoom box editable, and setEditText has
    // no effect on a box that is not.
    ConnectControls();
    UpdateZoomIndicator();
    UpdateCenterButton();
}

// The class picks the kind of widget and the id picks the member that keeps it. Returns null for
// an unknown class or id, a repeated id, or a widget that does not suit its id; the caller then
// adds nothing to the row.
QWidget* StageEditBar::InstantiateCustomControl(const QString& className, const QString& id, const QString& picture)
{
    QWidget* control = nullptr;
    if (className == QLatin1String("UI_PictureButton_Kesto") || className == QLatin1String("KestoPicturePopup")) {
        auto* button = new QToolButton(this);
        button->setAutoRaise(true);
        button->setProperty("picture", picture);
        control = button;
    } else if (className == QLatin1String("UI_Popup")) {
        control = new QComboBox(this);
    } else if (id == QLatin1String("PathBarView")) {
        control = m_path->GetWidget();
    } else {
        return nullptr;
    }
    control->setObjectName(id);
    // Each known id takes its control once.
    auto take = [&](auto*& member) {
        using Member = std::remove_reference_t<decltype(*member)>;
        // The member's own type decides what it accepts. A ZoomControl entry declared as a picture
        // button makes a QToolButton, which fails the cast to the combo box type and is deleted,
        // as a second ZoomControl would be.
        auto* typed = qobject_cast<Member*>(control);
        if (!typed || member) {
            if (control != m_path->GetWidget())
                delete control;
            control = nullptr;
            return;
        }
        member = typed;
    };
    if (id == QLatin1String("BackButton"))
        take(m_back);
    else if (id == QLatin1String("StatusScenePopup"))
        take(m_scenes);
    else if (id == QLatin1String("StatusSymbolPopup"))
        take(m_symbols);
    else if (id == QLatin1String("CenterStageButton"))
        take(m_center);
    else if (id == QLatin1String("ZoomControl"))
        take(m_zoom);
    else if (id != QLatin1String("PathBarView")) {
        delete control;
        control = nullptr;
    }
    return control;
}

void StageEditBar::ConnectControls()
{
    if (m_back) {
        m_back->setToolTip(tr("Back"));
        m_back->setArrowType(Qt::LeftArrow);
        // Starts disabled; EndStackChange enables it once there are two levels, that is, once
        // there is somewhere to go back to.
        m_back->setEnabled(false);
        connect(m_back, &QToolButton::clicked, this, [this] { OnBackButtonChanged(); });
    }
    if (m_scenes) {
        m_scenes->setToolTip(tr("Edit Scene"));
        m_scenes->setText(tr("Scenes"));
        m_scenes->setPopupMode(QToolButton::InstantPopup);
        m_sceneMenu = new QMenu(m_scenes);
        m_scenes->setMenu(m_sceneMenu);
        // Filled anew each time it opens, so added, removed or renamed scenes and the check mark
        // are current without listening for such changes.
        connect(m_sceneMenu, &QMenu::aboutToShow, this, [this] { RebuildSceneMenu(); });
    }
    if (m_symbols) {
        m_symbols->setToolTip(tr("Edit Symbols"));
        m_symbols->setText(tr("Symbols"));
        connect(m_symbols, &QToolButton::clicked, this, [this] { OnSymbolButtonChanged(); });
    }
    if (m_center) {
        m_center->setToolTip(tr("Center the Stage"));
        m_center->setText(tr("Center"));
        connect(m_center, &QToolButton::clicked, this, [this] { OnStageCenterButtonChanged(); });
    }
    if (m_zoom) {
        m_zoom->setEditable(true);
        // Typed values must not become entries of the list, because SelectionChanged tells the
        // choices apart by their position.
        m_zoom->setInsertPolicy(QComboBox::NoInsert);
        m_zoom->setMinimumContentsLength(6);
        // The order is tied to SelectionChanged: 0 to 2 are the fitting commands, and from 3 on
        // the entries match its factor table.
        for (const char* item :
             {"Fit in Window", "Show Frame", "Show All", "25%", "50%", "100%", "200%", "400%", "800%"})
            m_zoom->addItem(QString::fromLatin1(item));
        connect(m_zoom, qOverload<int>(&QComboBox::activated), this, [this](int index) { SelectionChanged(index); });
        // -1 is no list position, so SelectionChanged reads the typed text.
        connect(m_zoom->lineEdit(), &QLineEdit::returnPressed, this, [this] { SelectionChanged(-1); });
    }
}

CSketchDoc* StageEditBar::Document() const
{
    return m_view ? m_view->GetDocument() : nullptr;
}

// ----- Messages

void StageEditBar::ListenToMessage(const PushPageMessage& message)
{
    PushPage(message.object, message.kind);
}

void StageEditBar::ListenToMessage(const PopPageMessage& message)
{
    // The object is handed back to the sender through the message and must be read before the pop,
    // which removes the level that knows it. An empty stack answers null.
    message.object = m_stack.empty() ? nullptr : m_stack.front()->GetObject();
    PopPage();
}

void StageEditBar::ListenToMessage(const PopPageToGroupMessage& message)
{
    PopToGroup(message.group);
}

void StageEditBar::ListenToMessage(const ResetPageMessage&)
{
    // Only the stack is emptied. The path bar is drawn again by the next call that reaches
    // UpdatePathbar, such as a push or a page change.
    m_stack.clear();
}

void StageEditBar::ListenToMessage(const ksadocmodel::messaging::PageChangedMessage&)
{
    UpdatePathbar();
}

void StageEditBar::ListenToMessage(const UpdateDocStatusBarMessage&)
{
    UpdateZoomIndicator();
}

void StageEditBar::ListenToMessage(const EditNewWindowMessage&)
{
    if (m_back)
        m_back->setEnabled(false);
    // Drops the outermost level at the tail, not the current one. UpdatePathbar is called directly
    // because EndStackChange would enable Back again whenever two levels are left.
    if (!m_stack.empty())
        m_stack.pop_back();
    UpdatePathbar();
}

void StageEditBar::ListenToMessage(const StageviewSizeOrPosChangedMessage&)
{
    UpdateCenterButton();
}

// ----- The path stack

void StageEditBar::EndStackChange()
{
    // The stack changes that end here keep the button and the path in step; Back needs a level
    // below the current one.
    if (m_back)
        m_back->setEnabled(m_stack.size() >= 2);
    UpdatePathbar();
}

void StageEditBar::PushPage(CPicObj* object, int kind)
{
    // A null object adds no level, so a level without an object is one that lost it after the
    // push.
    if (!object)
        return;
    m_stack.push_front(std::make_unique<CViewStatusObj>(m_view, object, kind));
    EndStackChange();
}

CPicObj* StageEditBar::PopPage()
{
    if (m_stack.empty())
        return nullptr;
    // The entry is moved out so that it outlives pop_front() and can still give its object after
    // the bar has been updated.
    std::unique_ptr<CViewStatusObj> head = std::move(m_stack.front());
    m_stack.pop_front();
    EndStackChange();
    return head->GetObject();
}

// With a group, levels are removed until that group is current; with null, until the current level
// is no group. For scene, group A, group B, passing A removes B, and passing null leaves the
// scene. A level whose object is gone stops the loop in both cases.
void StageEditBar::PopToGroup(CPicObj* group)
{
    while (!m_stack.empty()) {
        CPicObj* head = m_stack.front()->GetObject();
        if (!head || (group ? head == group : !IsGroup(head)))
            break;
        m_stack.pop_front();
    }
    EndStackChange();
}

// Like PopToGroup, this stops at a level whose object is gone. If all objects are live and none
// matches, the stack ends up empty.
void StageEditBar::PopToPage(CPicObj* object)
{
    while (!m_stack.empty()) {
        CPicObj* head = m_stack.front()->GetObject();
        if (!head || head == object)
            break;
        m_stack.pop_front();
    }
    EndStackChange();
}

// Compares document pages and not stage objects, so it also finds a level whose object is gone. It
// stops at a live group, at a level with neither object nor page, or at the page asked for.
void StageEditBar::PopToDocPage(CDocumentPage* page)
{
    while (!m_stack.empty()) {
        CViewStatusObj& head = *m_stack.front();
        if (IsGroup(head.GetObject()) || (!head.GetObject() && !head.GetPage()) || head.GetLibraryPage() == page)
            break;
        m_stack.pop_front();
    }
    EndStackChange();
}

void StageEditBar::UpdatePathbar()
{
    std::vector<EditBarPath::Atom> atoms;
    for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it)
        atoms.push_back({(*it)->GetLabel(), kPictures[(*it)->GetIconID()]});
    m_path->SetAtoms(atoms);
}

std::vector<std::u16string> StageEditBar::GetPathLabels() const
{
    std::vector<std::u16string> labels;
    for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it)
        labels.push_back((*it)->GetLabel());
    return labels;
}

// ----- User actions

bool StageEditBar::HandlePathBarAction(int index)
{
    const int count = GetDepth();
    // The last atom is the level already being edited, so a click on it does nothing. With three
    // levels only 0 and 1 lead anywhere.
    if (index < 0 || index + 1 >= count)
        return false;
    // Index 0 is the root, the tail of the stack.
    auto it = m_stack.rbegin();
    std::advance(it, index);
    ChangePage(it->get());
    return false;
}

bool StageEditBar::CheckDrawingObject(bool& flagged)
{
    CPicObj* group = m_view->GetEditGroup();
    // Taken before a possible conversion and not updated after it. The caller therefore still sees
    // a drawing object when the bits have just been cleared, and leaves the view's mode alone.
    flagged = group && group->GetObjectBits() != 0;
    if (flagged && InvalidDrawingObject(group)) {
        CStringZ title, text;
        title.LoadString("$$$/IDS_OBJECTSHAPE_TITLE=Warning");
        text.LoadString("$$$/IDS_WARNING_OBJECTSHAPE=Drawing Objects can only contain shapes. This object will be "
                        "automatically converted to a Group.");
        // Answer 2 gives up the whole level change: the group keeps its bits and the caller
        // returns before it touches the view or the stack.
        if (stagealerts::GetAlerts().ShowWarning(title, text) == 2)
            return false;
        group->SetObjectBits(0);
    }
    return true;
}

// Goes to a clicked level in one of three ways: a live group is edited within its page, a live
// page is entered through an undo step, and a level without a live object is reached by its stored
// page. The entry belongs to the stack, which can shrink as messages come in, so what is needed
// from it is read before the view is called.
void StageEditBar::ChangePage(CViewStatusObj* entry)
{
    CSketchDoc* doc = Document();
    if (!entry || !doc || m_stack.empty())
        return;
    CPicObj* object = entry->GetObject();
    bool flagged = false;
    if (IsGroup(object)) {
        if (!CheckDrawingObject(flagged))
            return;
        // The page that holds the group: the first live page from the
        // clicked level towards the root.
        CPicPage* page = nullptr;
        bool past = false;
        // The walk runs from the current level to the root and looks only behind the clicked one.
        // With group B, group A, a symbol's page and a scene, current level first, a click on A
        // finds the symbol's page and not the scene.
        for (auto& level : m_stack) {
            if (level.get() == entry) {
                past = true;
                continue;
            }
            if (past && !page)
                page = AsPage(level->GetObject());
        }
        auto* group = static_cast<CPicShape*>(object);
        // The view goes to the page that holds the group first, and only then opens the group on
        // it.
        m_view->GotoPageInPlace(page, group);
        m_view->EditGroup(group, false);
        if (!flagged && (m_view->GetMode() == 3 || m_view->GetMode() == 11))
            m_view->SetMode(0);
        return;
    }
    if (CPicPage* page = AsPage(object)) {
        if (!CheckDrawingObject(flagged))
            return;
        CDocumentPage* target = page->GetOwner();
        // The page shown and the symbol instance are read before the step, because leaving the
        // group and changing the page move the view away from them. They are what SaveUndoContext
        // records as the place that was left.
        CDocumentPage* shown = m_view->GetPage();
        const std::vector<CInPlaceObj*>& levels = m_view->GetInPlaceStack();
        CPicSymbol* instance = levels.empty() || !levels.front() ? nullptr : levels.front()->GetSymbolInstance();
        // Remembered because the undo step below may mark the document as modified. Moving between
        // levels is no edit, so an unmodified document gets its flag reset afterwards.
        const bool wasModified = DocumentOf(*doc).IsModified();
        try {
            RunAsUndoStep(target, TransactionDescriptor(edittype::kExitEditMode), [&] {
                m_view->ExitGroup(true, true);
                m_view->GotoPageInPlace(page, nullptr);
                if (target)
                    target->SaveUndoContext(shown, instance, kExitEditContext);
            });
        } catch (...) {
            // The step was rolled back; the rest still runs.
        }
        if (!wasModified)
            DocumentOf(*doc).SetModifiedFlag(false, true);
        // Compares with the page object itself, so the levels above it go even when the step was
        // rolled back.
        PopToPage(page);
        if (!flagged && (m_view->GetMode() == 3 || m_view->GetMode() == 11))
            m_view->SetMode(0);
        return;
    }
    // The level's object is gone: its stored page while it exists, else the
    // first scene.
    CDocumentPage* target = entry->GetPage();
    // A stored page that was removed or lies in the trash is replaced by the scene at index 0. If
    // there is none either, view and stack stay as they are.
    if (!DoesPageExist(m_view, target))
        target = PagesOf(*doc).GetPageFromIndex(0);
    if (!target)
        return;
    m_view->SetPage(target, 0, 0, -1);
    PopToDocPage(target);
}

// Leaving a symbol edited in place takes precedence over going down the path. Whichever branch
// ran, the button is set again from the depth at the end.
void StageEditBar::OnBackButtonChanged()
{
    if (!m_view)
        return;
    if (m_view->InSymbolInPlace()) {
        m_view->ExitSymbolInPlace();
    } else if (m_stack.size() >= 2) {
        m_view->ExitGroup(true, true);
        auto below = std::next(m_stack.begin());
        CDocumentPage* page = IsGroup((*below)->GetObject()) ? nullptr : (*below)->GetLibraryPage();
        if (page && DoesPageExist(m_view, page))
            m_view->SetPage(page, 0, 0, -1);
    }
    if (m_back)
        m_back->setEnabled(m_stack.size() >= 2);
}

void StageEditBar::OnStageCenterButtonChanged()
{
    if (m_view)
        m_view->BringToCenter();
}

void StageEditBar::OnScenePopupChanged(int index)
{
    CSketchDoc* doc = Document();
    CDocumentPage* scene = doc ? PagesOf(*doc).GetPageFromIndex(index) : nullptr;
    if (scene && DoesPageExist(m_view, scene))
        m_view->ChangePage(scene, 0);
}

void StageEditBar::RebuildSceneMenu()
{
    CSketchDoc* doc = Document();
    if (!m_sceneMenu || !doc)
        return;
    m_sceneMenu->clear();
    for (int i = 0; CDocumentPage* scene = PagesOf(*doc).GetPageFromIndex(i); ++i) {
        // In a Qt menu the text after a tab goes into the shortcut column, which here holds a
        // single blank.
        QAction* action = m_sceneMenu->addAction(ToQ(ParseAmpersands(scene->GetName().Str()) + u"\t "));
        action->setCheckable(true);
        action->setChecked(scene == m_view->GetPage());
        // Captures the index and not the page, so the scene is looked up again when the entry is
        // chosen.
        connect(action, &QAction::triggered, this, [this, i] { OnScenePopupChanged(i); });
    }
}

namespace {

// The library's folders and symbol pages the menu lists.
std::vector<CLibraryItem*> SymbolMenuItems(CSketchDoc* doc)
{
    std::vector<CLibraryItem*> items;
    // Filling the menu and finding a chosen symbol both go through this list, so their numbering
    // can only agree while they share it.
    LibraryOf(*doc).BuildLibraryItemList(items, 3);
    return items;
}

std::u16string LibraryName(CLibraryItem* item)
{
    CString name;
    item->GetNameForLibrary(name);
    return name.Str();
}

// Adds the item (a folder with what lies below it) and numbers the
// symbols depth-first from `counter`; a folder without a symbol below is
// left out.
void AddOneSymbolItem(CLibraryItem* item, const std::vector<CLibraryItem*>& items, QMenu& menu, int& counter,
                      CDocumentPage* current, std::vector<QAction*>& actions)
{
    const std::u16string text = LibraryName(item);
    if (text.empty())
        return;
    // The submenu is made before it is known whether it will hold anything. If the counter has not
    // moved after all children, at any depth, there was no symbol below, and the submenu is taken
    // out and deleted. An item without a name is skipped with everything below it.
    if (item->CanBeParent()) {
        QMenu* sub = menu.addMenu(ToQ(ParseAmpersands(text)));
        const int before = counter;
        for (CLibraryItem* child : items)
            if (child->GetParentID() == item->GetID())
                AddOneSymbolItem(child, items, *sub, counter, current, actions);
        if (counter == before) {
            menu.removeAction(sub->menuAction());
            delete sub;
        }
        return;
    }
    QAction* action = menu.addAction(ToQ(ParseAmpersands(text)));
    // The number is the only thing that ties an entry to its symbol; FindLibItem walks the list
    // again to turn it back into a page.
    action->setData(counter++);
    action->setCheckable(true);
    action->setChecked(item == static_cast<CLibraryItem*>(current));
    actions.push_back(action);
}

// The n-th symbol (from 0) in the menu's order.
CLibraryItem* GetOneLibItem(CLibraryItem* item, const std::vector<CLibraryItem*>& items, int& counter, int n)
{
    // Has to skip and descend exactly as AddOneSymbolItem does. The counter is shared by all calls
    // of one search and moves on by one for each symbol passed, so folders take no number.
    if (LibraryName(item).empty())
        return nullptr;
    if (!item->CanBeParent())
        return counter++ == n ? item : nullptr;
    for (CLibraryItem* child : items)
        if (child->GetParentID() == item->GetID())
            if (CLibraryItem* found = GetOneLibItem(child, items, counter, n))
                return found;
    return nullptr;
}

} // namespace

void StageEditBar::BuildSymbolMenu(QMenu& menu)
{
    CSketchDoc* doc = Document();
    if (!doc)
        return;
    const std::vector<CLibraryItem*> items = SymbolMenuItems(doc);
    // Starts at 1 so that 0 can mean that nothing was chosen. Still being 1 after the loop means
    // that no symbol was added.
    int counter = 1;
    std::vector<QAction*> actions;
    for (CLibraryItem* item : items)
        if (item->GetParentID() == kNoParentID)
            AddOneSymbolItem(item, items, menu, counter, m_view->GetPage(), actions);
    if (counter == 1)
        menu.addAction(QStringLiteral("No Symbols"))->setEnabled(false);
}

// Counts from 0 while the menu counts from 1. For a folder with A and B followed by C, the menu
// gives them 1, 2 and 3; choosing B looks up 1, passes A at 0 and returns B.
CDocumentPage* StageEditBar::FindLibItem(int number)
{
    CSketchDoc* doc = Document();
    if (!doc)
        return nullptr;
    const std::vector<CLibraryItem*> items = SymbolMenuItems(doc);
    int counter = 0;
    for (CLibraryItem* item : items) {
        if (item->GetParentID() != kNoParentID)
            continue;
        // The cast down to a page is made only after the item has said that it is one; another
        // kind of item gives null.
        if (CLibraryItem* found = GetOneLibItem(item, items, counter, number))
            return found->IsLibraryDocumentPage() ? static_cast<CDocumentPage*>(found) : nullptr;
    }
    return nullptr;
}

void StageEditBar::OnSymbolButtonChanged()
{
    if (!Document() || !m_symbols)
        return;
    QMenu menu;
    BuildSymbolMenu(menu);
    QAction* chosen = menu.exec(m_symbols->mapToGlobal(QPoint(0, m_symbols->height())));
    // A dismissed menu gives a null action and so 0, which leaves the view unchanged.
    const int number = chosen ? chosen->data().toInt() : 0;
    if (number > 0)
        if (CDocumentPage* page = FindLibItem(number - 1))
            m_view->SetPage(page, 0, 0, -1);
}

void StageEditBar::SelectionChanged(int index)
{
    if (!m_view || !Document() || !m_zoom)
        return;
    // The 16.16 factors of the list entries from 25% to 800%: index 5 is "100%" and takes 0x10000,
    // which is 1.0.
    static const int32_t kFactors[] = {0x4000, 0x8000, 0x10000, 0x20000, 0x40000, 0x80000};
    if (index == 0) {
        m_view->SetZoomToFit(false, false);
        m_view->SetZoomToFit(true, true);
    } else if (index == 1) {
        m_view->SetZoomToFit(false, false);
        m_view->ZoomShowPage();
    } else if (index == 2) {
        m_view->SetZoomToFit(false, false);
        m_view->ZoomShowAll();
    } else if (index >= 3 && index <= 8) {
        // Read before the fitting is switched off, so that the test below sees the state in which
        // the choice was made.
        const bool fit = m_view->GetFitFlag();
        m_view->SetZoomToFit(false, false);
        if (fit)
            m_view->ZoomShowPage();
        m_view->ZoomView(kFactors[index - 3], false);
    } else {
        m_view->SetZoomToFit(false, false);
        bool ok = false;
        // Takes the number with or without the percent sign: "150%" gives 1.5 and the factor
        // 98304. Text that is no finite number becomes 0, as do zero and negative values, and then
        // no zoom is made.
        const double number = m_zoom->currentText().remove(QLatin1Char('%')).trimmed().toDouble(&ok);
        const double fraction = ok && std::isfinite(number) ? number / 100.0 : 0.0;
        const float value = static_cast<float>(fraction) * 65536.0f;
        // Beyond the 16.16 range counts as no number.
        const int32_t factor = value > 0.0f && value < 2147483520.0f ? static_cast<int32_t>(value) : 0;
        if (factor > 0)
            m_view->ZoomView(factor, false);
    }
    // Runs after every choice, so the box shows the view's real scale again in place of a command
    // name or text that could not be used.
    UpdateZoomIndicator();
}

void StageEditBar::UpdateCenterButton()
{
    CSketchDoc* doc = Document();
    if (!m_view || !m_center || !doc)
        return;
    SRECT client;
    m_view->SEV_GetClientRect(&client);
    MATRIX toDoc;
    m_view->DeviceToDoc(&toDoc, false, true);
    SRECT visible;
    // The client area is brought into document coordinates so that it can be compared with the
    // paper in the same units.
    MatrixTransformRect(&toDoc, &client, &visible);
    SRECT paper;
    StageOf(*doc).GetPaperBounds(&paper);
    // Only sizes are compared, not positions. The button is disabled when the paper fits in both
    // directions; too large in one of them is enough to enable it.
    const bool fits = paper.xmax - paper.xmin <= visible.xmax - visible.xmin &&
                      paper.ymax - paper.ymin <= visible.ymax - visible.ymin;
    m_center->setEnabled(!fits);
}

void StageEditBar::UpdateZoomIndicator()
{
    if (!m_view || !m_zoom)
        return;
    m_zoom->setEditText(ToQ(ZoomIndicatorText(m_view->GetScale(), m_view->Scale100())));
}

void StageEditBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    UpdateCenterButton();
}

} // namespace tarvel
