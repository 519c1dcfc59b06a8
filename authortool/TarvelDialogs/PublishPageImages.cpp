/*
 * Drives the GIF, JPEG and PNG pages of the publish settings. The records keep some numbers as
 * text, so the models parse them on load and format them again on validation or edit.
 * PublishPageFormatSizeView handles the width, height and match-movie controls that the pages
 * share, and the page views add their own controls around it. Every page follows one path:
 * InitControls finds and fills the controls, ConnectControls attaches handlers, and the handlers
 * write to the model and the edited record. The page views look up their own controls before
 * calling the shared InitControls, because that call ends by pushing data.
 */
#include "TarvelDialogs/PublishPageImages.h"

#include <cmath>
#include <limits>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "Alerts/Alerts.h"
#include "Utility/Localizer.h"
#include "nubraui/controls/ColorControls.h"

namespace tarvel::model {

PublishPageGIFInfo::PublishPageGIFInfo()
{
    DescribePublishPage(*this, "$$$/Dialogs/PubSettings/Format/GIFImage=GIF Image", 2, u"PublishGIFSettings",
                        u"HELPID_PUBLISH_GIF", 975);
}

PublishPageJPGInfo::PublishPageJPGInfo()
{
    DescribePublishPage(*this, "$$$/Dialogs/PubSettings/Format/JPEGImage=JPEG Image", 3, u"PublishJPGSettings",
                        u"HELPID_PUBLISH_JPG", 977);
}

PublishPagePNGInfo::PublishPagePNGInfo()
{
    DescribePublishPage(*this, "$$$/Dialogs/PubSettings/Format/PNGImage=PNG Image", 4, u"PublishPNGSettings",
                        u"HELPID_PUBLISH_PNG", 978);
}

// Reads leading blanks, an optional sign and then digits up to the first other character, without
// ever failing: " -5" gives -5, "12abc" gives 12, and "" or "-" gives 0. Numbers too large for an
// int end at the nearest limit.
int IntegerOfText(const CString& text)
{
    const std::u16string& s = text.Str();
    size_t at = 0;
    while (at < s.size() && (s[at] == u' ' || s[at] == u'\t'))
        ++at;
    bool negative = false;
    // The index moves past the sign for plus as well as minus; just the minus sets the flag.
    if (at < s.size() && (s[at] == u'-' || s[at] == u'+'))
        negative = s[at++] == u'-';
    long long value = 0;
    // One above the largest int, so that the size of the smallest int can still be held before the
    // sign is applied. "-2147483648" stays exact, while "2147483648" is cut to 2147483647 by the
    // final clamp.
    constexpr long long kLimit = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
    // Capping at every digit keeps the value near 2^31 at most, so the next multiplication by ten
    // cannot overflow a long long, however many digits follow.
    for (; at < s.size() && s[at] >= u'0' && s[at] <= u'9'; ++at)
        value = std::min(kLimit, value * 10 + (s[at] - u'0'));
    if (negative)
        value = -value;
    return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

// The way back from IntegerOfText: 256 becomes "256", which parses to 256 again.
CString TextOfInteger(int value)
{
    CString text;
    text.Format(u"%d", value);
    return text;
}

// The base class loads first, since the texts parsed here come from the record it fills. Without a
// record the numbers keep their earlier values.
void PublishPageGIFModel::LoadProperties()
{
    PublishPageImageModel::LoadProperties();
    if (const CPubGifProperties* properties = GetProperties()) {
        m_repeatCount = IntegerOfText(properties->loopCount);
        m_maxColors = IntegerOfText(properties->maxColors);
    }
}

// Writes both numbers back as plain decimal text, so a loaded " 064" is stored as "64". The
// maximum colour count has no control in the GIF view and simply makes the round trip. The answer
// is true even without a record.
bool PublishPageGIFModel::ValidateProperties()
{
    PublishPageImageModel::ValidateProperties();
    if (CPubGifProperties* properties = GetProperties()) {
        properties->loopCount = TextOfInteger(m_repeatCount);
        properties->maxColors = TextOfInteger(m_maxColors);
    }
    return true;
}

void PublishPageJPGModel::LoadProperties()
{
    PublishPageImageModel::LoadProperties();
    if (const CPubJpegProperties* properties = GetProperties())
        m_quality = IntegerOfText(properties->quality);
}

// The quality handler already stores the text at each edit; this writes it once more from the
// model, so the record agrees with m_quality even if nobody touched the field.
bool PublishPageJPGModel::ValidateProperties()
{
    PublishPageImageModel::ValidateProperties();
    if (CPubJpegProperties* properties = GetProperties())
        properties->quality = TextOfInteger(m_quality);
    return true;
}

void PublishPagePNGModel::LoadProperties()
{
    PublishPageImageModel::LoadProperties();
    if (const CPubPNGProperties* properties = GetProperties())
        m_maxColors = IntegerOfText(properties->maxColors);
}

bool PublishPagePNGModel::ValidateProperties()
{
    PublishPageImageModel::ValidateProperties();
    if (CPubPNGProperties* properties = GetProperties())
        properties->maxColors = TextOfInteger(m_maxColors);
    return true;
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;

// Each class in the chain detaches for itself, because once a base destructor runs, the derived
// part and its overrides are gone. Detaching repeatedly is harmless: the pointers are already
// empty.
PublishPageFormatSizeView::~PublishPageFormatSizeView()
{
    PublishPageFormatSizeView::DetachControls();
}

// Null when there is no model or it is of another kind, so the callers test the result before
// using it.
model::PublishPageFormatSizeModel* PublishPageFormatSizeView::SizeModel() const
{
    return dynamic_cast<model::PublishPageFormatSizeModel*>(m_model);
}

void PublishPageFormatSizeView::InitControls(std::shared_ptr<nubraardwynilsk::UI_IlskMultiSubViewContainer> container)
{
    FileBrowsePageView::InitControls(container);
    if (!container)
        return;
    const auto& engine = container->GetEngine();
    using nubraardwynilsk::GetUINodeAs;
    m_width = GetUINodeAs<UI_HotTextNumber>(engine, "UI_PUB_WIDTH");
    m_height = GetUINodeAs<UI_HotTextNumber>(engine, "UI_PUB_HEIGHT");
    m_widthLabel = GetUINodeAs<UI_StaticText>(engine, "UI_PUB_WIDTH_label");
    m_heightLabel = GetUINodeAs<UI_StaticText>(engine, "UI_PUB_HEIGHT_label");
    m_matchMovie = GetUINodeAs<UI_Checkbox>(engine, "UI_PUB_MATCH_MOVIE");
    // The limits go onto the fields before the first numbers do, so that the pushed size meets the
    // range this page allows.
    int minimum = 0, maximum = 0;
    GetDimRange(minimum, maximum);
    SetDimMinMaxValue(minimum, maximum);
    PushDataToControls();
}

// Handlers go just to controls that InitControls has found, so it has to run first. They capture
// `this`, and the view must therefore outlive any message sent to them.
void PublishPageFormatSizeView::ConnectControls()
{
    FileBrowsePageView::ConnectControls();
    if (m_width)
        m_width->NotifyWhenChanged([this](UI_ControlChangedMessage* message) { OnWidthChanged(message); });
    if (m_height)
        m_height->NotifyWhenChanged([this](UI_ControlChangedMessage* message) { OnHeightChanged(message); });
    if (m_matchMovie)
        m_matchMovie->NotifyWhenChanged([this](UI_ControlChangedMessage* message) { OnMatchMovieChecked(message); });
}

void PublishPageFormatSizeView::DetachControls()
{
    FileBrowsePageView::DetachControls();
    m_width.reset();
    m_height.reset();
    m_widthLabel.reset();
    m_heightLabel.reset();
    m_matchMovie.reset();
}

void PublishPageFormatSizeView::UpdateControls(bool all)
{
    // A profile switch reloads the model: show what it holds.
    if (all)
        PushDataToControls();
}

// Fills the part shared by the image pages. The page views call it by its qualified name to get
// this part alone, without their own additions.
void PublishPageFormatSizeView::PushDataToControls()
{
    if (SizeModel() && m_matchMovie)
        m_matchMovie->SetValue(SizeModel()->m_matchMovie ? 1 : 0);
    const std::u16string pixels = LoadLocalizedText("$$$/IDS_PIXELS_POSTFIX=px");
    for (const auto& field : {m_width, m_height})
        if (field)
            field->SetUnitLabel(u" " + pixels);
    UpdateHeightWidth();
}

// Shows the model's size and locks the fields and their labels while the size follows the movie.
// The numbers stay visible when locked, so the user can still read the size in use.
void PublishPageFormatSizeView::UpdateHeightWidth()
{
    model::PublishPageFormatSizeModel* model = SizeModel();
    if (!model)
        return;
    if (m_width)
        m_width->SetNumber(model->m_width);
    if (m_height)
        m_height->SetNumber(model->m_height);
    const bool editable = !model->m_matchMovie;
    for (const auto& field : {m_width, m_height})
        if (field)
            field->SetEnabled(editable);
    for (const auto& label : {m_widthLabel, m_heightLabel})
        if (label)
            label->SetEnabled(editable);
}

// A null message means the number is read from the field itself, which must then exist. The value
// is cut to a whole number, 120.8 to 120, and just the width is passed on to the record.
void PublishPageFormatSizeView::OnWidthChanged(UI_ControlChangedMessage* message)
{
    if (model::PublishPageFormatSizeModel* model = SizeModel()) {
        model->m_width = static_cast<int>(std::trunc(message ? message->value : m_width->GetNumber()));
        model->SyncWidthToProperties();
    }
}

void PublishPageFormatSizeView::OnHeightChanged(UI_ControlChangedMessage* message)
{
    if (model::PublishPageFormatSizeModel* model = SizeModel()) {
        model->m_height = static_cast<int>(std::trunc(message ? message->value : m_height->GetNumber()));
        model->SyncHeightToProperties();
    }
}

// Reads the tick from the box, so the message is not needed. Ticking replaces the size with the
// stage's; unticking keeps the current numbers and unlocks the fields as a starting point for
// typing.
void PublishPageFormatSizeView::OnMatchMovieChecked(UI_ControlChangedMessage* message)
{
    model::PublishPageFormatSizeModel* model = SizeModel();
    if (!model || !m_matchMovie)
        return;
    model->m_matchMovie = m_matchMovie->GetValue() != 0;
    if (model->m_matchMovie) {
        CSketchView* view = sketch_controller::GetActiveSketchView();
        // The document in the active view wins over the one the model was set up with. If neither
        // exists, the size stays as it was.
        const CSketchDoc* document = view && view->GetDocument() ? view->GetDocument() : model->m_document;
        if (document)
            CPubImageProperties::GetStageSize(document, model->m_width, model->m_height);
    }
    UpdateHeightWidth();
    // Comes last so that the record receives the size after any change made from the stage.
    model->SyncDimToProperties();
}

void PublishPageFormatSizeView::SetDimMinMaxValue(int minimum, int maximum)
{
    for (const auto& field : {m_width, m_height})
        if (field) {
            field->SetMinimum(minimum);
            field->SetMaximum(maximum);
            field->SetDecimalPlaces(0);
        }
}

namespace {

// A template because it serves radio buttons as well as check boxes. A null control is skipped.
template <class T>
void SetTicked(const std::shared_ptr<T>& box, bool on)
{
    if (box)
        box->SetValue(on ? 1 : 0);
}

} // namespace

// ---- GIF

// The GIF page has no advanced part: it keeps no expanded state.
PublishPageGIFView::PublishPageGIFView(model::PublishPageInfo* info) : PublishPageFormatSizeView(info) {}

PublishPageGIFView::~PublishPageGIFView()
{
    PublishPageGIFView::DetachControls();
}

void PublishPageGIFView::InitControls(std::shared_ptr<nubraardwynilsk::UI_IlskMultiSubViewContainer> container)
{
    // The GIF controls are looked up ahead of the base call, which ends in PushDataToControls.
    // Found later, they would still be null during that first fill and be passed over.
    if (container) {
        const auto& engine = container->GetEngine();
        using nubraardwynilsk::GetUINodeAs;
        m_loopContinuously = GetUINodeAs<UI_RadioButton>(engine, "UI_RADIO_LOOPCONTINUOUSLY");
        m_repeatTimes = GetUINodeAs<UI_RadioButton>(engine, "UI_RADIO_REPEATTIMES");
        m_smooth = GetUINodeAs<UI_Checkbox>(engine, "UI_CHECK_SMOOTH");
        m_playback = GetUINodeAs<UI_Popup>(engine, "UI_POP_PLAYBACK");
        m_repeatCount = GetUINodeAs<UI_HotTextNumber>(engine, "UI_EDIT_REPEATTIMES");
        if (m_repeatCount) {
            m_repeatCount->SetDecimalPlaces(0);
            m_repeatCount->SetMinimum(1);
            // The top of the int range keeps a value within the limits convertible to int once the
            // change handler has truncated it.
            m_repeatCount->SetMaximum(std::numeric_limits<int>::max());
            m_repeatCount->SetUnitLabel({});
        }
    }
    PublishPageFormatSizeView::InitControls(container);
}

void PublishPageGIFView::ConnectControls()
{
    PublishPageFormatSizeView::ConnectControls();
    // Each radio button reports a fixed answer instead of the message's value: whichever one is
    // used decides between endless looping and a set number of repeats.
    if (m_loopContinuously)
        m_loopContinuously->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnLoop(true); });
    if (m_repeatTimes)
        m_repeatTimes->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnLoop(false); });
    if (m_smooth)
        m_smooth->NotifyWhenChanged([this](UI_ControlChangedMessage* message) {
            if (Gif() && Gif()->GetProperties())
                Gif()->GetProperties()->smooth = message->value != 0;
        });
    if (m_playback)
        m_playback->NotifyWhenChanged([this](UI_ControlChangedMessage* message) {
            if (Gif() && Gif()->GetProperties()) {
                // Item 0 is the still image and any later item the animation. The radio buttons
                // are refreshed at once, since they make sense just for an animation.
                Gif()->GetProperties()->animated = message->value >= 1;
                UpdateRadioButtons();
            }
        });
    if (m_repeatCount)
        m_repeatCount->NotifyWhenChanged([this](UI_ControlChangedMessage* message) {
            if (Gif() && Gif()->GetProperties()) {
                // The number is kept twice, as an int in the model and as text in the record. Both
                // change together, so a later validation writes the same count.
                Gif()->m_repeatCount = static_cast<int>(std::trunc(message->value));
                Gif()->GetProperties()->loopCount = model::TextOfInteger(Gif()->m_repeatCount);
            }
        });
}

void PublishPageGIFView::DetachControls()
{
    PublishPageFormatSizeView::DetachControls();
    m_loopContinuously.reset();
    m_repeatTimes.reset();
    m_smooth.reset();
    m_playback.reset();
    m_repeatCount.reset();
}

// Fills the shared size part first, so that it appears even when there is no GIF record, and
// leaves the rest to UpdateControls.
void PublishPageGIFView::PushDataToControls()
{
    PublishPageFormatSizeView::PushDataToControls();
    if (Gif() && Gif()->GetProperties())
        UpdateControls(true);
}

void PublishPageGIFView::UpdateControls(bool all)
{
    model::PublishPageGIFModel* gif = Gif();
    if (!all || !gif || !gif->GetProperties())
        return;
    // The qualified call is essential: this class's own PushDataToControls calls UpdateControls,
    // so the plain name would make the two call each other without end.
    PublishPageFormatSizeView::PushDataToControls();
    if (m_playback)
        m_playback->SetValue(gif->GetProperties()->animated ? 1 : 0);
    if (m_repeatCount)
        m_repeatCount->SetNumber(gif->m_repeatCount);
    SetTicked(m_smooth, gif->GetProperties()->smooth);
    UpdateRadioButtons();
}

// A still image locks both radio buttons and shows neither as chosen, but the loop setting in the
// record is left alone. With loop on, switching to still clears both; switching back to animated
// ticks the endless one again.
void PublishPageGIFView::UpdateRadioButtons()
{
    model::PublishPageGIFModel* gif = Gif();
    if (!gif || !gif->GetProperties())
        return;
    const bool animated = gif->GetProperties()->animated;
    const bool loop = gif->GetProperties()->loop;
    if (m_loopContinuously) {
        m_loopContinuously->SetEnabled(animated);
        m_loopContinuously->SetValue(animated && loop ? 1 : 0);
    }
    if (m_repeatTimes) {
        m_repeatTimes->SetEnabled(animated);
        m_repeatTimes->SetValue(animated && !loop ? 1 : 0);
    }
    // The count matters just for an animation that does not loop endlessly, so the field is open
    // in that one case.
    if (m_repeatCount)
        m_repeatCount->SetEnabled(animated && !loop);
}

// Sets both buttons by hand so that exactly one is ticked. The animation flag is not tested,
// because UpdateRadioButtons keeps the buttons locked for a still image.
void PublishPageGIFView::OnLoop(bool loop)
{
    model::PublishPageGIFModel* gif = Gif();
    if (!gif || !gif->GetProperties())
        return;
    gif->GetProperties()->loop = loop;
    SetTicked(m_loopContinuously, loop);
    SetTicked(m_repeatTimes, !loop);
    if (m_repeatCount)
        m_repeatCount->SetEnabled(!loop);
}

// ---- JPEG

PublishPageJPGView::~PublishPageJPGView()
{
    PublishPageJPGView::DetachControls();
}

// The quality field gets its range of 0 to 100 in whole steps before the base call pushes the
// loaded number into it.
void PublishPageJPGView::InitControls(std::shared_ptr<nubraardwynilsk::UI_IlskMultiSubViewContainer> container)
{
    if (container) {
        const auto& engine = container->GetEngine();
        m_quality = nubraardwynilsk::GetUINodeAs<UI_HotTextNumber>(engine, "UI_PUB_JPEG_QUALITY");
        m_progressive = nubraardwynilsk::GetUINodeAs<UI_Checkbox>(engine, "UI_PROGRESSIVE");
        if (m_quality) {
            m_quality->SetMinimum(0);
            m_quality->SetMaximum(100);
            m_quality->SetIncrement(1);
            m_quality->SetDecimalPlaces(0);
            m_quality->SetUnitLabel({});
        }
    }
    PublishPageFormatSizeView::InitControls(container);
}

void PublishPageJPGView::ConnectControls()
{
    PublishPageFormatSizeView::ConnectControls();
    if (m_quality)
        m_quality->NotifyWhenChanged([this](UI_ControlChangedMessage* message) {
            if (Jpeg() && Jpeg()->GetProperties()) {
                Jpeg()->m_quality = static_cast<int>(std::trunc(message->value));
                Jpeg()->GetProperties()->quality = model::TextOfInteger(Jpeg()->m_quality);
            }
        });
    if (m_progressive)
        m_progressive->NotifyWhenChanged([this](UI_ControlChangedMessage* message) {
            if (Jpeg() && Jpeg()->GetProperties())
                Jpeg()->GetProperties()->progressive = message->value != 0;
        });
}

void PublishPageJPGView::DetachControls()
{
    PublishPageFormatSizeView::DetachControls();
    m_quality.reset();
    m_progressive.reset();
}

// Here the work is done in the push and UpdateControls calls it, the reverse of the GIF and PNG
// pages. Adding a call to UpdateControls here would start an endless loop. The quality comes from
// the model's int, the progressive flag from the record.
void PublishPageJPGView::PushDataToControls()
{
    PublishPageFormatSizeView::PushDataToControls();
    model::PublishPageJPGModel* jpeg = Jpeg();
    if (jpeg && m_quality)
        m_quality->SetNumber(jpeg->m_quality);
    if (jpeg && jpeg->GetProperties())
        SetTicked(m_progressive, jpeg->GetProperties()->progressive);
}

void PublishPageJPGView::UpdateControls(bool all)
{
    if (all && Jpeg() && Jpeg()->GetProperties())
        PushDataToControls();
}

// ---- PNG

PublishPagePNGView::PublishPagePNGView(model::PublishPageInfo* info) : PublishPageFormatSizeView(info)
{
    // Names the place where the open or closed state of the page's advanced part is kept.
    KeepExpandedStateIn(u"PublishPNGProperties");
}

PublishPagePNGView::~PublishPagePNGView()
{
    PublishPagePNGView::DetachControls();
}

// As on the other image pages, the own controls come before the base call, whose final push would
// otherwise find them empty. A null container still goes to the base class, which returns early.
void PublishPagePNGView::InitControls(std::shared_ptr<nubraardwynilsk::UI_IlskMultiSubViewContainer> container)
{
    if (container) {
        const auto& engine = container->GetEngine();
        m_smooth = nubraardwynilsk::GetUINodeAs<UI_Checkbox>(engine, "UI_CHECK_SMOOTH");
        m_bitDepth = nubraardwynilsk::GetUINodeAs<UI_Popup>(engine, "UI_POP_BITDEPTH");
    }
    PublishPageFormatSizeView::InitControls(container);
}

void PublishPagePNGView::ConnectControls()
{
    PublishPageFormatSizeView::ConnectControls();
    if (m_smooth)
        m_smooth->NotifyWhenChanged([this](UI_ControlChangedMessage* message) {
            if (Png() && Png()->GetProperties())
                Png()->GetProperties()->smooth = message->value != 0;
        });
    if (m_bitDepth)
        m_bitDepth->NotifyWhenChanged([this](UI_ControlChangedMessage* message) {
            // The popup's index goes to SetBitDepth as it is, and UpdateControls selects the item
            // from GetBitDepth. The order of the items must therefore match the numbers those two
            // methods use.
            if (Png() && Png()->GetProperties())
                Png()->GetProperties()->SetBitDepth(static_cast<int>(message->value));
        });
}

void PublishPagePNGView::DetachControls()
{
    PublishPageFormatSizeView::DetachControls();
    m_smooth.reset();
    m_bitDepth.reset();
}

// Hands all the work, the shared size part included, to UpdateControls, and does so just when
// there is a record to show.
void PublishPagePNGView::PushDataToControls()
{
    if (Png() && Png()->GetProperties())
        UpdateControls(true);
}

void PublishPagePNGView::UpdateControls(bool all)
{
    model::PublishPagePNGModel* png = Png();
    if (!all || !png || !png->GetProperties())
        return;
    // Qualified for the same reason as on the GIF page: this class's PushDataToControls leads
    // straight back here.
    PublishPageFormatSizeView::PushDataToControls();
    SetTicked(m_smooth, png->GetProperties()->smooth);
    if (m_bitDepth)
        m_bitDepth->SetValue(png->GetProperties()->GetBitDepth());
}

} // namespace tarvel::dialogs
