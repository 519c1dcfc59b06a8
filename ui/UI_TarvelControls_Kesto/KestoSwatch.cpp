/*
 * Lets the user pick a colour or fill from a swatch button and its popup of swatches, number
 * fields and an eyedropper. ShowPopup fills the popup, connects its callbacks to the button and
 * shows it. While it is open, the popup's SetColor passes each new preview to the button's
 * LiveColorChanged. CloseSavingChanges ends the choice: the button first takes or ignores the
 * final colour in HandleColorChanged, then drops its popup in HandlePopupWindowClosed. The popup
 * holds a reference to itself until a short timer has run, since the close often starts inside its
 * own event handlers.
 */
#include "ui/UI_TarvelControls_Kesto/KestoSwatch.h"

#include "AppFramework/SketchDocHistory.h"
#include "AppFramework/SketchDocSwatches.h"
#include "ColorManagement/manager/KestoColorSwatchPopupGrid.h"
#include "SketchView/SketchView.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "mivrel/Exceptions.h"
#include "Preferences/KSPreferences.h"
#include "Renderer/Draw.h"
#include "Renderer/tarvel/Previews.h"
#include "playerengine/Bitmap.h"
#include "playerengine/Raster.h"
#include "Utility/CStringZ.h"
#include "Application/Application.h"
#include "AppDocuments/KsDocument.h"
#include "ui/UI_TarvelControls_Kesto/ColorPickerDialog.h"
#include "ui/UI_TarvelControls_Kesto/OverlayWindow.h"

#include <algorithm>
#include <cmath>

namespace tarvel {

using ViewRect = nubraui::controls::RectF;
using nubraui::drawbot::ColorRGBA;
using nubraui::ui::MouseEvent;

namespace {

const TarvelColorDef kEmptyColor(ColorRGBA{0, 0, 0, 1}, true);

// True when either bit of 0x50 (0x10 or 0x40) is set. Callers treat such a fill as having no
// single colour or alpha that could be edited.
bool IsSpecialFill(const CColorDef& def)
{
    return (def.GetShapeFill()->style & 0x50) != 0;
}

// Alpha as 0 to 1, so a stored byte of 128 gives about 0.502. The bitmap bit is tested first and
// wins over the gradient bit. A gradient answers with its first stop, or 1 when it has no stops.
float AlphaOf(const CColorDef& def)
{
    const SHAPE_FILL* fill = def.GetShapeFill();
    if (fill->style & SHAPE_FILL::fillBitmapBit)
        return 1;
    if (fill->style & SHAPE_FILL::fillGradientBit)
        return fill->gradCount > 0 ? fill->colorArray[0].rgb.alpha / 255.0f : 1.0f;
    return fill->color.rgb.alpha / 255.0f;
}

TarvelColorDef WithAlpha(const CColorDef& def, float alpha)
{
    TarvelColorDef copy(ColorRGBA{0, 0, 0, 1}, true);
    // The cast selects the base class's assignment, because def is known here as a CColorDef and
    // need not be a TarvelColorDef. A special fill then keeps the alpha it came with.
    static_cast<CColorDef&>(copy) = def;
    if (!IsSpecialFill(def))
        copy.SetAlpha(alpha);
    return copy;
}

std::u16string PopupText(const char* key)
{
    CStringZ text;
    text.LoadString(key);
    return text.Str();
}

// One source shared by every button, created on first use so that it does not depend on the order
// in which static objects are built.
KestoColorSwatchButton::SwatchListSource& ListSource()
{
    static KestoColorSwatchButton::SwatchListSource source;
    return source;
}

// An installed source wins, then the active document's lists, then the defaults. The defaults have
// no bitmap list, so a null pointer goes on to PopulateSwatches in that case.
KestoColorSwatchButton::SwatchLists CurrentLists()
{
    if (ListSource())
        return ListSource()();
    if (kestopro::Application* app = kestopro::Application::Get())
        if (auto* document = dynamic_cast<kestopro::KsDocument*>(app->GetActiveKsDocument()))
            if (CSketchDoc* doc = document->GetSketchDoc()) {
                const CSketchDocSwatches& lists = SwatchesOf(*doc);
                return {lists.GetColorList(), lists.GetSpecialFillList(), lists.GetBitmapFillList()};
            }
    return {CColorList::DefaultColorList(), CColorList::DefaultSpecialFillList(), nullptr};
}

// The active stage view while it edits a text, else null.
CSketchView* TextEditingView()
{
    kestopro::Application* app = kestopro::Application::Get();
    CSketchView* view = app ? app->GetActiveSketchView() : nullptr;
    return view && view->ActiveText() ? view : nullptr;
}

// The popup (or its colour dialog) opens over the edited text: the view
// is told, and gets the keyboard focus back when it closes.
void MarkColorPopupOverText(bool open)
{
    CSketchView* view = TextEditingView();
    if (!view)
        return;
    view->SetColorPopupFlag(open);
    // The application needs no null test here: TextEditingView has just found the view through it.
    if (!open)
        kestopro::Application::Get()->RequestDocumentTabTakeFocus(false);
}

constexpr int32_t kColorPreviewEdit = 169;
constexpr int32_t kModifyDocumentEdit = 275;

// The document's newest step (the one Undo takes back) when it is a colour
// preview, else null.
const TransactionDescriptor* NewestColorPreview(const CSketchDoc& doc)
{
    // This local is filled to read the newest step's type. The pointer returned comes from the
    // history instead, so StillNewest can compare it by address after the local is gone.
    TransactionDescriptor newest(0);
    if (!HistoryOf(doc).GetNextUndoDescriptor(newest) || newest.GetEditType() != kColorPreviewEdit)
        return nullptr;
    return HistoryOf(doc).GetNextRepeatDescriptorForType(kColorPreviewEdit);
}

// The step found earlier is still the newest one, whatever its edit type
// has become.
bool StillNewest(const CSketchDoc& doc, const TransactionDescriptor* step)
{
    const CSketchDocHistory& history = HistoryOf(doc);
    TransactionDescriptor newest(0);
    // Asks with the type the newest step has now, not with the preview type. A step that was
    // retyped is therefore still recognised by its address.
    return history.GetNextUndoDescriptor(newest) && history.GetNextRepeatDescriptorForType(newest.GetEditType()) == step;
}

// A gradient, or a bitmap fill with pixels, painted into the rectangle by
// the renderer (a gradient over a light grid, so its transparency shows);
// false for any other fill, which the caller draws as its colour.
bool DrawSpecialFill(nubraui::drawbot::Drawbot& drawbot, const nubraui::drawbot::RectT<float>& rect,
                     const SHAPE_FILL& fill)
{
    // A fill with both bits counts as a bitmap. If it then has no pixels, neither test holds and
    // the caller falls back to the flat colour.
    const bool gradient = (fill.style & SHAPE_FILL::fillGradientBit) && !(fill.style & SHAPE_FILL::fillBitmapBit) &&
                          fill.gradCount > 0;
    const bool bitmap = (fill.style & SHAPE_FILL::fillBitmapBit) && fill.bits && fill.bits->bits;
    if (!gradient && !bitmap)
        return false;
    DrawFancyFillInPoints(drawbot, rect, fill);
    return true;
}

} // namespace

// ----- KestoSwatchPopup

KestoSwatchPopup::KestoSwatchPopup(nubraui::ui::UI_Node* owner)
    : mOwner(owner), mCloseTimerID(nubraui::ui::UI_NodeManager::Get(true)->GetUniqueTimerID())
{
}

KestoSwatchPopup::~KestoSwatchPopup() = default;

void KestoSwatchPopup::Call(const Callback& holder)
{
    // A holder without a function would throw out of an event handler.
    if (holder && *holder)
        (*holder)();
}

void KestoSwatchPopup::ClosePopupWindow()
{
    if (mClosingSelf)
        return;
    // Taken before the closed callback, in which the button drops its reference; without it the
    // popup could be destroyed in the middle of this call. It also makes a second close return at
    // once.
    mClosingSelf = std::dynamic_pointer_cast<KestoSwatchPopup>(weak_from_this().lock());
    Call(mClosedFn);
    // The reference is released a tenth of a second later, when the event handlers that led to the
    // close have normally unwound.
    UI_InstallTimer(0.1, mCloseTimerID);
}

bool KestoSwatchPopup::UI_DoTimerNotify(int id)
{
    if (id != mCloseTimerID)
        return false;
    // Removed while the popup is sure to exist. The reference then moves into a local, which lets
    // go of it when the function ends.
    UI_RemoveTimer(id);
    // The last reference may go here: nothing of the popup is used after.
    std::shared_ptr<KestoSwatchPopup> self = std::move(mClosingSelf);
    return true;
}

// ----- KestoColorSwatchButton

KestoColorSwatchButton::KestoColorSwatchButton(unsigned options)
    : UI_ColorSwatchButton(options), mColor(ColorRGBA{0, 0, 0, 1}, true)
{
}

KestoColorSwatchButton::~KestoColorSwatchButton()
{
    // The popup can outlive its button while it waits for its closing timer. With the owner
    // cleared, the popup's casts of mOwner give null and those steps are skipped.
    if (mPopup)
        mPopup->mOwner = nullptr;
}

// Applies to every button, not to one. An empty function brings back the active document's lists.
void KestoColorSwatchButton::SetSwatchListSource(SwatchListSource source)
{
    ListSource() = std::move(source);
}

void KestoColorSwatchButton::SetColor(const TarvelColorDef& color)
{
    mNoColor = false;
    mNoneSelected = false;
    mColor = color;
    // The base class gets the flat colour, while mColor keeps the whole fill for DrawSwatch and
    // for the popup.
    UI_ColorSwatchButton::SetColor(mColor.ToColorRGBA());
}

void KestoColorSwatchButton::SetColor(const ColorRGBA& color)
{
    mNoColor = false;
    mNoneSelected = false;
    mColor = TarvelColorDef(color, true);
    UI_ColorSwatchButton::SetColor(color);
}

void KestoColorSwatchButton::GetColor(SHAPE_FILL* fill) const
{
    if (!fill)
        return;
    *fill = SHAPE_FILL{};
    const ColorRGBA c = mColor.ToColorRGBA();
    // Clamps before rounding so that a component outside 0 to 1 cannot spill into its neighbour's
    // bits. For example 1, 0.5, 0 gives 255, 128, 0, which is packed as 0xFFFF8000.
    const auto byte = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    fill->color.all = 0xFF000000u | (byte(c.red) << 16) | (byte(c.green) << 8) | byte(c.blue);
    fill->style = IsSpecialFill(mColor) ? 0x10 : 0;
}

// Answers opaque black when no popup is open, and also when the open one is not a
// KestoColorSwatchPopup, such as a gradient editor of another class.
TarvelColorDef KestoColorSwatchButton::GetInitialColor() const
{
    if (auto* popup = dynamic_cast<KestoColorSwatchPopup*>(mPopup.get()))
        return popup->GetInitialColorDef();
    return kEmptyColor;
}

void KestoColorSwatchButton::InstallNotifyLiveColorChangedFunction(const Callback& callback)
{
    mNotifyLiveColorChangedFn = callback;
    // Set even for an empty callback. From then on HandleColorChanged also reports a final colour
    // that equals the present one.
    mLiveNotifyInstalled = true;
}

bool KestoColorSwatchButton::UI_DoMouseEvent(nubraui::ui::UI_Node*, const MouseEvent& event)
{
    if (!IsEnabled() || (mFlags & kSwatchDisplayOnly) || event.GetAction() != MouseEvent::kPress ||
        !event.IsButton(1))
        return false;
    // A click with the option key switches None on or off directly and reports it without opening
    // the popup.
    if ((mFlags & kSwatchAllowNone) && (event.GetModifiers() & nubraui::ui::kModOption)) {
        mNoneSelected = !mNoneSelected;
        SendChangedMessage();
        return true;
    }
    if (mFocusOnClick)
        UI_GainKeyboardFocus(2);
    ShowPopup(true);
    return true;
}

void KestoColorSwatchButton::DrawSwatch(nubraui::drawbot::Drawbot* drawbot, const nubraui::drawbot::RectT<float>& rect) const
{
    // DrawSpecialFill stands last because it paints. The earlier tests keep it from drawing over a
    // button with no colour or an unknown value, and the base class draws whenever it answers
    // false.
    if (!drawbot || mNoColor || IsValueUnknown() || !DrawSpecialFill(*drawbot, rect, *mColor.GetShapeFill()))
        UI_ColorSwatchButton::DrawSwatch(drawbot, rect);
}

namespace {

KestoColorSwatchButton::GradientPopupFactory& GradientPopupMaker()
{
    static KestoColorSwatchButton::GradientPopupFactory factory;
    return factory;
}

}  // namespace

// Shared by all buttons. Without a factory, a button flagged kSwatchGradientEditor opens the
// ordinary swatch popup.
void KestoColorSwatchButton::SetGradientPopupFactory(GradientPopupFactory factory)
{
    GradientPopupMaker() = std::move(factory);
}

// Works in a fixed order: choose or make the popup, fill its grid, connect the callbacks, place
// it, give it the colour and show it. A popup that is still open is used again and connected
// afresh.
void KestoColorSwatchButton::ShowPopup(bool applyAlpha)
{
    const SwatchLists lists = CurrentLists();
    const ColorRGBA current = GetValue();
    // A popup that has started closing is not shown again.
    const bool gradient = (mFlags & kSwatchGradientEditor) && GradientPopupMaker();
    if (gradient && (!mPopup || mPopup->IsClosing()))
        mPopup = GradientPopupMaker()(this, mGradientType);
    if (!mPopup || mPopup->IsClosing()) {
        auto popup = std::make_shared<KestoColorSwatchPopup>(this);
        // The callback holds the button weakly. The button owns the popup, so a strong pointer
        // here would form a cycle that keeps both alive.
        std::weak_ptr<nubraui::controls::UI_View> self = weak_from_this();
        popup->mEditStatusChangedFn = std::make_shared<std::function<void()>>([self] {
            if (auto held = std::dynamic_pointer_cast<KestoColorSwatchButton>(self.lock()))
                held->HandleColorEditStatusChanged();
        });
        mPopup = popup;
    }
    // Null for a popup of another class. The steps that need a grid, options or the overlay are
    // then left out, and the height stays at 60.
    auto* swatches = dynamic_cast<KestoColorSwatchPopup*>(mPopup.get());
    int height = 60;
    if (swatches) {
        // The first list clears the grid and the later ones add to it, so the colours come first.
        swatches->PopulateSwatches(lists.colors, true);
        if (!(mFlags & kSwatchSolidsOnly)) {
            swatches->PopulateSwatches(lists.specialFills, false);
            swatches->PopulateSwatches(lists.bitmapFills, false);
        }
        height = 204;
        if (SwatchGridView* grid = swatches->GetGrid()) {
            const ViewRect g = grid->GetFrame();
            grid->SetFrame({g.x, g.y, g.width, 200});
            // With the grid's top at 26, as PositionControls sets it, the popup becomes 26 + 200 +
            // 4 = 230 high.
            height = static_cast<int>(g.y + 200 + 4);
            const TarvelColorDef wanted(current, true);
            // Cell i of the grid belongs to entry i - 1 of the list. The first colour that matches
            // is marked and the search stops, so a duplicate further on stays unmarked.
            if (lists.colors)
                for (int i = 1; i <= lists.colors->GetCount(); ++i)
                    if (CColorDef* def = lists.colors->FindColorAt(i - 1); def && *def == wanted) {
                        grid->SetActiveSwatch(i, false);
                        break;
                    }
        }
    }
    std::weak_ptr<nubraui::controls::UI_View> weak = weak_from_this();
    // Each callback locks the button for as long as the member runs, so a listener that drops the
    // button cannot destroy it under HandleColorChanged. Once the button is gone the callback does
    // nothing.
    auto call = [weak](void (KestoColorSwatchButton::*member)()) {
        return std::make_shared<std::function<void()>>([weak, member] {
            if (auto held = std::dynamic_pointer_cast<KestoColorSwatchButton>(weak.lock()))
                (held.get()->*member)();
        });
    };
    // Forgets the live changes of an earlier opening, so that a cancel is handed on just for
    // changes made during this one.
    mLiveSent = false;
    mPopup->mColorChangedFn = call(&KestoColorSwatchButton::HandleColorChanged);
    mPopup->mLiveColorChangedFn = call(&KestoColorSwatchButton::LiveColorChanged);
    mPopup->mClosedFn = call(&KestoColorSwatchButton::HandlePopupWindowClosed);

    const ViewRect b = nubraui::controls::GetGlobalRect(*this);
    const auto bx = static_cast<int>(std::lround(b.x)), by = static_cast<int>(std::lround(b.y));
    const auto bw = static_cast<int>(std::lround(b.width)), bh = static_cast<int>(std::lround(b.height));
    const int width = mPopup->GetDesiredWidth();
    int x = bx, y = by + bh;
    // The popup opens below the button and aligned to its left edge, unless it would cross the
    // monitor's bottom or right edge. With the monitor ending at 1000, a button at 800 that is 20
    // high and a popup of 230 reach 1050, so the popup goes above, at 570. Likewise, a popup too
    // wide for the space moves to the button's left.
    const ViewRect m = nubraui::controls::GetMonitorRect(b);
    if (m.y + m.height < static_cast<float>(by + height + bh))
        y = by - height;
    if (m.x + m.width < static_cast<float>(bx + width + bw))
        x = bx - width;
    const ViewRect placed{static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                       static_cast<float>(height)};
    mPopup->UI_SetGlobalStructureRect(placed);
    mPopup->SetInitialColor(mColor, mNoColor);
    if (swatches) {
        // The alpha controls are hidden for a special fill, because WithAlpha would not change it.
        // The button's own no-alpha flag is put back next, and this must be done before
        // PositionControls, which reads mOptions to decide what is visible.
        swatches->mOptions = IsSpecialFill(mColor) ? (mFlags | kSwatchNoAlpha) : (mFlags & ~unsigned{kSwatchNoAlpha});
        if (mFlags & kSwatchNoAlpha)
            swatches->mOptions |= kSwatchNoAlpha;
        swatches->PositionControls(swatches->UI_GetLocalRectF());
        swatches->mApplyAlpha = applyAlpha;
    }
    mPopup->UI_SetGlobalStructureRect(placed);
    mPopup->UI_Show(true);
    if (swatches) {
        // The press that opened the popup went to the button, so the popup notes it here. One drag
        // can then run from the button to a swatch and choose it on release.
        swatches->mMouseDownPending = true;
        // The flag pairs each showing of the overlay with one hiding in EndSampling, even when an
        // open popup is shown again.
        if (!swatches->mOverlayShown) {
            UOverlayWindow::GetInstance()->ShowOverlayWindow(swatches, true, false, false);
            swatches->mOverlayShown = true;
        }
    }
}

// Stores the colour without telling anyone; the callers decide whether to send a live or a final
// message.
void KestoColorSwatchButton::TakeColor(const TarvelColorDef& color)
{
    mNoColor = false;
    mNoneSelected = false;
    mColor = color;
    UI_ColorSwatchButton::SetColor(mColor.ToColorRGBA());
}

void KestoColorSwatchButton::LiveColorChanged()
{
    auto* popup = dynamic_cast<KestoColorSwatchPopup*>(mPopup.get());
    if (!mLiveNotifyInstalled || !popup)
        return;
    if (popup->mNoneChosen) {
        mNoneSelected = true;
        // Remembers that listeners have seen a change, so that a later cancel is passed on and
        // they can end it.
        mLiveSent = true;
        if (mNotifyLiveColorChangedFn && *mNotifyLiveColorChangedFn)
            (*mNotifyLiveColorChangedFn)();
        return;
    }
    const TarvelColorDef c = popup->GetCurrentColor();
    // Reports just real changes. A button that showed no colour takes the popup's one even if it
    // equals the stored value.
    if (c != mColor || mNoColor) {
        TakeColor(c);
        mLiveSent = true;
        if (mNotifyLiveColorChangedFn && *mNotifyLiveColorChangedFn)
            (*mNotifyLiveColorChangedFn)();
    }
}

void KestoColorSwatchButton::HandleColorChanged()
{
    if (mInColorChanged || !mPopup)
        return;
    // Listeners run inside SendChangedMessage and may lead back here; the flag turns such a nested
    // call away.
    mInColorChanged = true;
    if (auto* popup = dynamic_cast<KestoColorSwatchPopup*>(mPopup.get())) {
        // A cancel is handed on only to end the live changes sent while the
        // popup was open; one that sent none leaves everything as it was.
        if (popup->mSaveChanges || (mLiveNotifyInstalled && mLiveSent)) {
            if (popup->mNoneChosen) {
                mNoneSelected = true;
                SendChangedMessage();
            } else {
                TarvelColorDef c = popup->GetCurrentColor();
                // Without mApplyAlpha the choice changes the colour but keeps the alpha the popup
                // was opened with.
                if (!popup->mApplyAlpha)
                    c = WithAlpha(c, AlphaOf(popup->GetInitialColorDef()));
                // Live changes have already copied the popup's colour into mColor, so a comparison
                // alone would find no difference and lose the final message. That is why an
                // installed live callback is enough to send it.
                if (IsValueUnknown() || c != mColor || mNoColor || mLiveNotifyInstalled) {
                    TakeColor(c);
                    SendChangedMessage();
                }
            }
        }
    } else {
        const TarvelColorDef c = mPopup->GetCurrentColor();
        if (c != mColor) {
            TakeColor(c);
            SendChangedMessage();
        }
    }
    mInColorChanged = false;
}

void KestoColorSwatchButton::HandlePopupWindowClosed()
{
    // The popup still lives through its reference to itself. Clearing the pointer first lets
    // AfterPopupWindowClosed see a button without a popup.
    mPopup.reset();
    AfterPopupWindowClosed();
}

// ----- The popup's grid

// ----- KestoColorSwatchPopup

KestoColorSwatchPopup::KestoColorSwatchPopup(nubraui::ui::UI_Node* owner)
    : KestoSwatchPopup(owner), mContainer(std::make_shared<nubraui::controls::UI_View>()),
      mBackground(std::make_shared<nubraui::controls::UI_View>()),
      mSampleField(std::make_shared<KestoColorSwatchButton>(KestoColorSwatchButton::kSwatchDisplayOnly)),
      mHexField(std::make_shared<UI_HotTextColor_Kesto>()),
      mAlphaField(std::make_shared<nubraui::controls::UI_HotTextNumber>()),
      mAlphaLabel(std::make_shared<nubraui::controls::UI_StaticText>()),
      mNoneButton(std::make_shared<UI_PictureButton_Kesto>()),
      mColorDialogButton(std::make_shared<UI_PictureButton_Kesto>()),
      mSwatchGrid(std::make_shared<KestoColorSwatchPopupGrid>()), mInitialColor(kEmptyColor),
      mCurrentColor(kEmptyColor)
{
    SetNodeID("KestoColorSwatchPopup");
    mContainer->SetVisible(true);
    // The views nest as popup, container, background, controls. Over and Route add or subtract the
    // frames along this chain, so another level needs no change there.
    AppendChild(mContainer);
    mBackground->SetVisible(true);
    mContainer->AppendChild(mBackground);
    mSampleField->SetNodeID("SampleField");
    mHexField->SetNodeID("ColorField");
    mHexField->NotifyWhenChanged([this](nubraui::controls::UI_ControlChangedMessage* m) { HexColorChanged(m); });
    mAlphaField->SetNodeID("AlphaField");
    mAlphaField->SetUnitLabel(PopupText("$$$/Dialogs/AlphaPercent= "));
    mAlphaField->SetMinimum(0);
    mAlphaField->SetMaximum(100);
    mAlphaField->SetDecimalPlaces(0);
    mAlphaField->SetNumber(100);
    mAlphaField->NotifyWhenChanged([this](nubraui::controls::UI_ControlChangedMessage* m) { AlphaChanged(m); });
    mAlphaLabel->SetNodeID("AlphaLabel");
    mAlphaLabel->SetText(PopupText("$$$/Dialogs/AlphaLabel=Alpha:%"));
    mNoneButton->SetNodeID("NoneButton");
    mNoneButton->SetPictureButtonImage("NoColor", kestopro::kIconXs);
    mNoneButton->NotifyWhenChanged([this](nubraui::controls::UI_ControlChangedMessage*) { NoneButtonChanged(); });
    mColorDialogButton->SetNodeID("ColorDialogButton");
    mColorDialogButton->SetPictureButtonImage("ColorWheel", kestopro::kIconSm);
    mColorDialogButton->NotifyWhenChanged(
        [this](nubraui::controls::UI_ControlChangedMessage*) { ColorButtonChanged(); });
    if (mSwatchGrid) {
        mSwatchGrid->SetNodeID("SwatchView");
        mSwatchGrid->NotifyWhenChanged(
            [this](nubraui::controls::UI_ControlChangedMessage* m) { SwatchColorChanged(m); });
    }
    for (const nubraui::controls::UI_ViewP& child : std::initializer_list<nubraui::controls::UI_ViewP>{
             mSampleField, mHexField, mAlphaField, mAlphaLabel, mNoneButton, mColorDialogButton, mSwatchGrid}) {
        if (!child)
            continue;
        child->SetVisible(true);
        mBackground->AppendChild(child);
    }
    // A first layout, before the real size is known. ShowPopup reads the grid's top from it to
    // work out the popup's height.
    PositionControls({0, 0, 324, 220});
}

int KestoColorSwatchPopup::GetDesiredWidth()
{
    // The two widths fit the grid widths in PositionControls with a margin of 4 on both sides: 4 +
    // 316 + 4 = 324 and 4 + 331 + 4 = 339. The limit of 14 rows must stay the same in both places.
    return mSwatchGrid && mSwatchGrid->GetNumRows() >= 14 ? 339 : 324;
}

void KestoColorSwatchPopup::PositionControls(const ViewRect& r)
{
    mContainer->SetFrame({0, 0, r.width, r.height});
    mBackground->SetFrame(r);
    constexpr float kTop = 4, kHigh = 19;
    mSampleField->SetFrame({4, kTop, 40, kHigh});
    mHexField->SetFrame({48, kTop, 60, kHigh});
    mColorDialogButton->SetFrame({r.x + r.width - 23, kTop, 19, kHigh});
    // The right edge left for the alpha field, counted from the popup's right side. At a width of
    // 324 the dialog button starts at 301 and the edge is 297. With the None button at 278 the
    // edge moves to 274, and the alpha field starts at 240.
    float edge = r.x + r.width - 27;
    const bool none = (mOptions & KestoColorSwatchButton::kSwatchAllowNone) != 0;
    mNoneButton->SetVisible(none);
    if (none) {
        mNoneButton->SetFrame({r.x + r.width - 46, kTop, 19, kHigh});
        edge = r.x + r.width - 50;
    }
    const bool alpha = (mOptions & KestoColorSwatchButton::kSwatchNoAlpha) == 0;
    mAlphaField->SetVisible(alpha);
    mAlphaLabel->SetVisible(alpha);
    if (alpha) {
        mAlphaField->SetFrame({edge - 34, kTop, 34, kHigh});
        const float labelWidth = nubraui::controls::MeasureText(mAlphaLabel->GetText(), mAlphaLabel->GetFontSize()).width;
        mAlphaLabel->SetFrame({edge - 34 - labelWidth, kTop, labelWidth, kHigh});
    }
    if (!mSwatchGrid)
        return;
    const float gridWidth = mSwatchGrid->GetNumRows() < 14 ? 316 : 331;
    mSwatchGrid->SetFrame({4, 26, gridWidth, 196});
}

void KestoColorSwatchPopup::UI_SizeChanged()
{
    if (mContainer)
        PositionControls(UI_GetLocalRectF());
}

void KestoColorSwatchPopup::PopulateSwatches(CColorList* list, bool clearFirst)
{
    if (mSwatchGrid)
        mSwatchGrid->PopulateSwatches(list, clearFirst);
}

void KestoColorSwatchPopup::SetWebText(const ColorRGBA& c)
{
    const auto byte = [](float v) { return std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
    // Packs the colour as one number, red highest: 255, 128, 0 becomes 16744448, or 0xFF8000.
    // HexColorChanged takes it apart in the same way.
    mHexField->SetValue(static_cast<double>(byte(c.red) * 65536 + byte(c.green) * 256 + byte(c.blue)));
}

// The single way to change the popup's colour, so the sample, the fields and the button stay in
// step. With keepOwnAlpha the given alpha is used; without it the current alpha is carried over,
// except to a special fill. A colour equal to the current one changes and reports nothing.
void KestoColorSwatchPopup::SetColor(const TarvelColorDef& color, bool keepOwnAlpha)
{
    if (color == mCurrentColor)
        return;
    const TarvelColorDef c = keepOwnAlpha ? color : WithAlpha(color, AlphaOf(mCurrentColor));
    mSampleField->SetColor(c);
    SetWebText(c.ToColorRGBA());
    const double alpha = 100.0 * AlphaOf(c);
    if (mAlphaField->GetNumber() != alpha)
        mAlphaField->SetNumber(alpha);
    // Stored before the owner is told, because LiveColorChanged asks the popup for its current
    // colour.
    mCurrentColor = c;
    if (auto* owner = dynamic_cast<KestoColorSwatchButton*>(mOwner))
        owner->LiveColorChanged();
}

void KestoColorSwatchPopup::SetInitialColor(const TarvelColorDef& color, bool unknown)
{
    mInitialColor = color;
    mInitialUnknown = unknown;
    SetColor(mInitialColor, true);
}

void KestoColorSwatchPopup::UI_Show(bool show)
{
    // However the popup goes, the desktop's mouse goes with it.
    const bool wasShown = IsShown();
    if (!show)
        EndSampling();
    KestoSwatchPopup::UI_Show(show);
    if (show || wasShown)
        MarkColorPopupOverText(show);
    if (show)
        UI_GainKeyboardFocus(3);
}

KestoColorSwatchPopup::~KestoColorSwatchPopup()
{
    // Covers a popup that is destroyed without having been closed. After a normal close the
    // overlay is already gone and this just clears two members.
    EndSampling();
}

void KestoColorSwatchPopup::EndSampling()
{
    mSampling = false;
    mPressTarget = nullptr;
    if (mOverlayShown) {
        // Cleared before the overlay is hidden, so a call that comes back here during the hiding
        // finds nothing left to hide.
        mOverlayShown = false;
        UOverlayWindow::GetInstance()->HideOverlayWindow();
        nubraui::ui::GetAppResourceManager().SetStandardCursor(0);
    }
}

void KestoColorSwatchPopup::ClosedByScreen()
{
    KestoSwatchPopup::ClosedByScreen();
    // Focus went elsewhere: the grab goes, nothing is committed.
    CloseSavingChanges(false);
}

void KestoColorSwatchPopup::EyedropperMove(nubraui::controls::PointF global)
{
    // Over its own button the eyedropper brings back the initial colour instead of reading the
    // screen. This is left out when the initial colour is unknown or alpha is not offered.
    if (!mInitialUnknown && !(mOptions & KestoColorSwatchButton::kSwatchNoAlpha))
        if (auto* owner = dynamic_cast<nubraui::controls::UI_View*>(mOwner)) {
            const ViewRect b = nubraui::controls::GetGlobalRect(*owner);
            if (global.x >= b.x && global.x < b.x + b.width && global.y >= b.y && global.y < b.y + b.height) {
                SetColor(mInitialColor, false);
                return;
            }
        }
    ColorRGBA sampled;
    if (!UOverlayWindow::GetDisplayPixelColor(global.x, global.y, sampled))
        return;
    // A screen pixel tells nothing of the wanted transparency, so the current alpha is kept. When
    // the pixel cannot be read, the colour stays as it was.
    sampled.alpha = AlphaOf(mCurrentColor);
    SetColor(TarvelColorDef(sampled, true), true);
    nubraui::ui::GetAppResourceManager().SetStandardCursor(kEyedropperCursor);
}

bool KestoColorSwatchPopup::UI_DoCursor(nubraui::ui::UI_Node*, nubraui::ui::PointF point, uint8_t)
{
    // The eyedropper over the swatches; over the hex and alpha numbers
    // (unless one is typed into) the toolkit's cursor of hot text.
    auto& cursors = nubraui::ui::GetAppResourceManager();
    if (mSwatchGrid && Over(*mSwatchGrid, point)) {
        cursors.SetStandardCursor(kEyedropperCursor);
        return true;
    }
    if ((!mHexField->IsEditing() && Over(*mHexField, point)) ||
        (mAlphaField->IsVisible() && !mAlphaField->IsEditing() && Over(*mAlphaField, point))) {
        cursors.SetStandardCursor(kHotTextCursor);
        return true;
    }
    cursors.SetStandardCursor(0);
    return false;
}

// Brings the control's frame into the popup's coordinates by adding the frames of the views
// between them. The right and bottom edges do not belong to the control, so neighbours that touch
// do not both match.
bool KestoColorSwatchPopup::Over(const nubraui::controls::UI_View& control, nubraui::controls::PointF p) const
{
    ViewRect r = control.GetFrame();
    for (const nubraui::controls::UI_View* v = control.GetParentView(); v && v != this; v = v->GetParentView()) {
        r.x += v->GetFrame().x;
        r.y += v->GetFrame().y;
    }
    return control.IsVisible() && p.x >= r.x && p.y >= r.y && p.x < r.x + r.width && p.y < r.y + r.height;
}

bool KestoColorSwatchPopup::Route(const MouseEvent& event)
{
    // The deepest control under the point (a compound control takes its
    // own children's events); a press keeps its target until the release.
    nubraui::controls::UI_View* target = mPressTarget;
    nubraui::controls::PointF p = event.GetPosition();
    if (target) {
        // The reverse of Over: the point is moved from the popup's coordinates into the target's.
        // During a drag it may lie outside the target.
        for (const nubraui::controls::UI_View* v = target; v && v != this; v = v->GetParentView()) {
            p.x -= v->GetFrame().x;
            p.y -= v->GetFrame().y;
        }
    } else {
        nubraui::controls::UI_View* v = this;
        while (v == this || !v->DrawsOwnChildren()) {
            nubraui::controls::UI_View* child = v->ChildAt(p);
            if (!child)
                break;
            p = {p.x - child->GetFrame().x, p.y - child->GetFrame().y};
            v = child;
        }
        target = v == this ? nullptr : v;
    }
    // Updated before the event is delivered, because the control's handler may close the popup and
    // EndSampling then clears the target. Setting it afterwards would bring back the old pointer.
    if (event.GetAction() == MouseEvent::kPress)
        mPressTarget = target;
    else if (event.GetAction() == MouseEvent::kRelease)
        mPressTarget = nullptr;
    if (!target || !target->IsEnabled())
        return false;
    MouseEvent local(event.GetAction(), event.GetButton(), event.GetClickCount(), p, event.GetModifiers(),
                     event.GetPlatformEvent());
    local.SetWheelDelta(event.GetWheelDelta());
    return target->UI_DoMouseEvent(target, local);
}

bool KestoColorSwatchPopup::UI_DoMouseEvent(nubraui::ui::UI_Node* node, const MouseEvent& event)
{
    if (node != this || !IsShown())
        return false;
    const nubraui::controls::PointF p = event.GetPosition();
    const ViewRect r = UI_GetLocalRectF();
    const bool inside = p.x >= r.x && p.y >= r.y && p.x < r.x + r.width && p.y < r.y + r.height;
    const ViewRect at = UI_GetGlobalStructureRect();
    const nubraui::controls::PointF global{at.x + p.x, at.y + p.y};
    switch (event.GetAction()) {
    case MouseEvent::kMove:
        // Outside the popup with no control pressed, the move samples the screen. With button 1
        // held it is refused, so a drag out of the button does not pick up colours on its way. A
        // control that took the press keeps getting the moves.
        if (!inside && !mPressTarget) {
            if (nubraui::ui::GetCurrentMouseButtonState() & 1)
                return false;
            mSampling = true;
            EyedropperMove(global);
            return true;
        }
        if (mSampling) {
            // Back over the popup: the initial colour with the current alpha.
            mSampling = false;
            SetColor(mInitialColor, false);
            nubraui::ui::GetAppResourceManager().SetStandardCursor(0);
        } else if (!mPressTarget && !mHexField->IsEditing() && !mAlphaField->IsEditing() &&
                   !(mSwatchGrid && Over(*mSwatchGrid, p)) &&
                   !Over(*mHexField, p) && !Over(*mAlphaField, p)) {
            // Off the swatches, over the popup's other controls: the
            // preview goes, the initial colour comes back as it was.
            SetColor(mInitialColor, true);
        }
        if (!mPressTarget)
            UI_DoCursor(this, p, event.GetModifiers());
        Route(event);
        return true;
    case MouseEvent::kPress:
        // Marks that a release belongs to a press the popup knows of. A release without one is
        // routed to its control but closes nothing.
        mMouseDownPending = true;
        if (!inside) {
            CloseSavingChanges(true);
            return true;
        }
        Route(event);
        return true;
    case MouseEvent::kRelease: {
        // Kept before routing, since Route forgets the target on a release and the grid test below
        // still needs it.
        nubraui::controls::UI_View* pressed = mPressTarget;
        Route(event);
        if (!mMouseDownPending)
            return true;
        if (auto* owner = dynamic_cast<nubraui::controls::UI_View*>(mOwner)) {
            const ViewRect b = nubraui::controls::GetGlobalRect(*owner);
            if (global.x >= b.x && global.x < b.x + b.width && global.y >= b.y && global.y < b.y + b.height) {
                // The release of the click that opened the popup.
                mMouseDownPending = false;
                return true;
            }
        }
        // Counts as the grid when the press began there, or when a drag with no pressed control
        // ends to the right of and below the grid's top left corner. The background's offset is
        // added because the grid's frame is relative to it.
        const bool overGrid =
            mSwatchGrid && (pressed == mSwatchGrid.get() ||
                            (inside && !pressed && mSwatchGrid->IsVisible() &&
                             p.x >= mSwatchGrid->GetFrame().x + mBackground->GetFrame().x &&
                             p.y >= mSwatchGrid->GetFrame().y + mBackground->GetFrame().y));
        // A release on the number fields or buttons leaves the popup open for further editing.
        if (inside && !overGrid) {
            mMouseDownPending = false;
            return true;
        }
        // Routing the release may already have closed the popup through the grid's committed
        // message, so it is closed here just if it is still shown.
        if (IsShown())
            CloseSavingChanges(true);
        return true;
    }
    default:
        return Route(event);
    }
}

void KestoColorSwatchPopup::CloseSavingChanges(bool save)
{
    // Handing on the colour may let the popup's last holder go (a gradient
    // editor makes its stop markers again): the popup lives until its
    // close is done.
    const std::shared_ptr<nubraui::controls::UI_View> keep = weak_from_this().lock();
    EndSampling();
    mSaveChanges = save;
    mAlphaField->SetEnabled(false);
    mHexField->SetEnabled(false);
    kestopro::Application* app = kestopro::Application::Get();
    CSketchView* view = app ? app->GetActiveSketchView() : nullptr;
    CSketchDoc* doc = view ? view->GetDocument() : nullptr;
    // Looked up before the colour is sent, because listeners may add or retype a step while they
    // handle it.
    const TransactionDescriptor* preview = doc ? NewestColorPreview(*doc) : nullptr;
    // While the colour dialog is open, nothing is sent or closed here; ColorButtonChanged comes
    // back once the dialog has answered. The colour goes first because closing makes the button
    // drop the popup that HandleColorChanged reads from.
    if (!mColorDialogOpen) {
        SendColorChangedMessage();
        ClosePopupWindow();
    }
    UI_Hide(true);
    // A cancel takes the preview back, and only the preview: the step the
    // colours went to must still be the newest (the closing report may have
    // retyped it, but another edit since is left alone).
    if (!preview || save || !StillNewest(*doc, preview))
        return;
    view->HandleEditUndo();
    if (CDocumentPage* page = view->GetPage()) {
        // An empty transaction of the modify-document type follows the undo. An exception aborts
        // it, whether it was thrown as a pointer or as an object, and goes no further.
        TransactionBlock block(page);
        try {
            block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(kModifyDocumentEdit));
            block.EndTransaction();
        } catch (CException* e) {
            block.AbortTransaction(e);
        } catch (CException& e) {
            block.AbortTransaction(&e);
        }
    }
}

void KestoColorSwatchPopup::HexColorChanged(nubraui::controls::UI_ControlChangedMessage* message)
{
    if (!message)
        return;
    if (message->kind == nubraui::controls::kChangeEditing) {
        if (!mHexEditing) {
            // The interaction begins: the swatches and the buttons wait.
            mHexEditing = true;
            if (mSwatchGrid)
                mSwatchGrid->SetEnabled(false);
            mNoneButton->SetEnabled(false);
            mColorDialogButton->SetEnabled(false);
        }
        // Splits the number into its bytes: 0xFF8000 gives red 255, green 128 and blue 0, each
        // then divided by 255. The field holds no alpha, so the current one is added.
        const auto v = static_cast<uint32_t>(mHexField->GetValue());
        const ColorRGBA typed{static_cast<float>((v >> 16) & 0xFF) / 255.0f, static_cast<float>((v >> 8) & 0xFF) / 255.0f,
                              static_cast<float>(v & 0xFF) / 255.0f, AlphaOf(mCurrentColor)};
        SetColor(TarvelColorDef(typed, true), true);
    } else if (message->kind == nubraui::controls::kChangeCommitted) {
        // Compares with the colour the popup opened with. Committing an unchanged number leaves
        // the popup open and the swatches usable again.
        const bool changed = mCurrentColor != mInitialColor;
        mHexEditing = false;
        // The None and colour dialog buttons stay off until the popup closes.
        if (mSwatchGrid)
            mSwatchGrid->SetEnabled(true);
        if (changed)
            CloseSavingChanges(true);
    }
}

void KestoColorSwatchPopup::AlphaChanged(nubraui::controls::UI_ControlChangedMessage* message)
{
    if (!message)
        return;
    if (message->kind == nubraui::controls::kChangeEditing) {
        if (!mAlphaEditing) {
            // The interaction begins: the value it started from is the
            // current colour's, not yet changed.
            mAlphaEditing = true;
            mAlphaAtStart = 100.0 * AlphaOf(mCurrentColor);
            mNoneButton->SetEnabled(false);
            mColorDialogButton->SetEnabled(false);
        }
        ColorRGBA c = mCurrentColor.ToColorRGBA();
        // The field counts in percent, so 50 becomes 0.5. The limits of 0 and 100 set in the
        // constructor match the range of alpha.
        c.alpha = static_cast<float>(mAlphaField->GetNumber() / 100.0);
        SetColor(TarvelColorDef(c, true), true);
    } else if (message->kind == nubraui::controls::kChangeCommitted) {
        mAlphaEditing = false;
        if (mAlphaField->GetNumber() != mAlphaAtStart)
            CloseSavingChanges(true);
    } else if (message->kind == nubraui::controls::kChangeCancelled) {
        mAlphaEditing = false;
        // A cancelled alpha edit gives up the whole popup, not just the number.
        CloseSavingChanges(false);
    }
}

void KestoColorSwatchPopup::NoneButtonChanged()
{
    // Must be set before closing, because HandleColorChanged reads it to report None instead of
    // the current colour.
    mNoneChosen = true;
    CloseSavingChanges(true);
}

void KestoColorSwatchPopup::ColorButtonChanged()
{
    mNoneChosen = false;
    // Set before the popup is hidden. If losing the focus leads to CloseSavingChanges, that call
    // then sends nothing and does not close the popup under the dialog.
    mColorDialogOpen = true;
    if (IsShown())
        UI_Hide(true);
    Call(mEditStatusChangedFn);
    // Hiding the popup has told the text view that it closed, so the view is told again that a
    // colour choice is open over it.
    MarkColorPopupOverText(true);
    ColorRGBA colour = mCurrentColor.ToColorRGBA();
    const float alpha = colour.alpha;
    const bool ok = kestopro::RunColorPickerDialog(colour);
    Call(mEditStatusChangedFn);
    MarkColorPopupOverText(false);
    // Cleared before either close below; otherwise CloseSavingChanges would skip the message and
    // the button would keep its popup.
    mColorDialogOpen = false;
    if (ok) {
        // The alpha from before the dialog is used, whatever the dialog leaves in the colour.
        colour.alpha = alpha;
        SetColor(TarvelColorDef(colour, true), true);
        // Accepting the same colour changes nothing, unless the initial one was unknown: then even
        // an equal colour is a real choice.
        CloseSavingChanges(mInitialColor != mCurrentColor || mInitialUnknown);
    } else {
        CloseSavingChanges(false);
    }
}

void KestoColorSwatchPopup::SwatchColorChanged(nubraui::controls::UI_ControlChangedMessage* message)
{
    if (!mSwatchGrid)
        return;
    const int active = mSwatchGrid->GetActiveSwatch();
    if (active >= 0 && active <= mSwatchGrid->GetNumItems()) {
        const auto* def = static_cast<const CColorDef*>(mSwatchGrid->GetCellData(active));
        // A cell without data counts as opaque black. SetColor then gives a plain colour the
        // current alpha, so picking swatches does not reset the transparency.
        TarvelColorDef colour = kEmptyColor;
        if (def)
            static_cast<CColorDef&>(colour) = *def;
        SetColor(colour, false);
        // A gradient or bitmap swatch has no one hexadecimal colour.
        if (IsSpecialFill(colour))
            mHexField->SetValueUnknown();
    }
    // Moving over the swatches just previews them; a committed message chooses one and takes back
    // an earlier None.
    if (message && message->kind == nubraui::controls::kChangeCommitted) {
        mNoneChosen = false;
        CloseSavingChanges(true);
    }
}

bool KestoColorSwatchPopup::UI_DoKeyboardEvent(nubraui::ui::UI_Node*, const nubraui::ui::KeyboardEvent& event)
{
    using namespace nubraui::ui;
    if (event.GetAction() == KeyboardEvent::kPress && event.GetModifiers() == 0) {
        const int16_t code = event.GetKeyCode();
        if (code == kKeyReturn || code == kKeyPadEnter) {
            CloseSavingChanges(true);
            return true;
        }
        if (code == kKeyEscape) {
            // The initial colour is set first so that live listeners go back to it. The close
            // without saving then hands that same colour on, if live changes were sent.
            SetColor(mInitialColor, true);
            CloseSavingChanges(false);
            return true;
        }
    }
    return false;
}

void KestoColorSwatchPopup::UI_Draw(nubraui::drawbot::Drawbot& drawbot)
{
    const ViewRect r = UI_GetLocalRectF();
    drawbot.SaveState();
    // The rectangle is given by its edges, so the width and height are added to the origin.
    drawbot.FillRect({r.x, r.y, r.x + r.width, r.y + r.height}, {0, 0, 0, 1});
    drawbot.RestoreState();
}

} // namespace tarvel
