#include "TarvelPanels/ColorPanel.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocSwatches.h"
#include "ColorManagement/ColorList.h"
#include "ColorManagement/manager/SwatchGridControl.h"
#include "ColorManagement/manager/SwatchProvider.h"
#include "ObjectStore/TextStyle.h"
#include "Preferences/KSPreferences.h"
#include "SketchView/ImportMessages.h"
#include "SketchView/SelectionManager.h"
#include "SketchView/SketchView.h"
#include "TarvelPanels/GradientEditor.h"
#include "TarvelPanels/PanelActiveView.h"
#include "Utility/Localizer.h"
#include "Utility/TraceHost.h"
#include "mivrel/Exceptions.h"
#include "nubraui/drawbot/Drawbot.h"
#include "nubraui/ui/Theme.h"
#include "revozodod/Errors.h"
#include "revozodod/UTF.h"
#include "Application/Application.h"
#include "AppDocuments/Documents.h"
#include "AppResources/Icons.h"
#include "AppResources/ResourceManager.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/ColorFields.h"
#include "ui/UI_TarvelControls_Kesto/ColorPicker.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"
#include "ui/UI_TarvelControls_Kesto/KestoSwatch.h"
#include "ui/pellow/PanelFactory.h"

using nubraui::drawbot::ColorRGBA;

namespace tarvel {

KestoColorChipView::KestoColorChipView()
{
    SetFrame({0, 0, 199, 40});
}

int KestoColorChipView::GridAlpha(float alpha)
{
    if (alpha == 1.0f)
        return 0;
    const auto t = static_cast<uint8_t>(static_cast<int>(255 - alpha * 255));
    return (t * 205) >> 10;
}

void KestoColorChipView::UI_Draw(nubraui::drawbot::Drawbot& drawbot)
{
    const nubraui::controls::RectF r = UI_GetLocalRectF();
    // The halves meet on a whole pixel row.
    const float w = r.width, h = r.height, half = static_cast<float>(static_cast<int>(h) / 2);
    drawbot.FillRect({1, 1, w - 1, half}, m_new);
    drawbot.FillRect({1, half, w - 1, h - 1}, m_initial);
    // Rows every 6 pixels from 6 below the half's top while `more` says so,
    // columns every 6 pixels from x = 7 over the half's height.
    auto grid = [&](const ColorRGBA& c, float top, float bottom, auto more) {
        if (c.alpha == 1.0f)
            return;
        const ColorRGBA pen{0, 0, 0, GridAlpha(c.alpha) / 255.0f};
        for (float y = top + 6; more(y); y += 6)
            drawbot.StrokeLine(1, y, w - 1, y, pen, 0.1f);
        for (float x = 7; x < w - 1; x += 6)
            drawbot.StrokeLine(x, top, x, bottom, pen, 0.1f);
    };
    grid(m_new, 1, half, [half](float y) { return y <= half; });
    grid(m_initial, half, h - 1, [h](float y) { return y < h - 1; });
    drawbot.StrokeRect({1, 1, w - 1, h - 1}, nubraui::ui::GetColor(20), 2);
}

namespace {

nubraui::controls::UI_View* FindByID(nubraui::controls::UI_View& in, const std::string& id)
{
    if (in.GetNodeID() == id)
        return &in;
    for (const auto& child : in.GetChildren())
        if (nubraui::controls::UI_View* found = FindByID(*child, id))
            return found;
    return nullptr;
}

}  // namespace

KestoColorPickerContainer::KestoColorPickerContainer(const kestopro::ColorPickerLayout* layout, int mode)
    : UI_ColorPickerControlsContainer_Kesto(ColorRGBA{0.25f, 0.25f, 0.25f, 1},
                                            static_cast<kestopro::CorvaneColorPickerMode>(std::clamp(mode, 0, 5)),
                                            255.0, true, layout)
{
    SetTooltips("HotText_Hue", "$$$/nubraui/controls/ColorPickerContainer/Hue/TooltipString=Hue");
    SetTooltips("HotText_Sat", "$$$/nubraui/controls/ColorPickerContainer/Saturation/TooltipString=Saturation");
    SetTooltips("HotText_Bri", "$$$/nubraui/controls/ColorPickerContainer/Brightness/TooltipString=Brightness");
    SetTooltips("HotText_Red", "$$$/nubraui/controls/ColorPickerContainer/Red/TooltipString=Red");
    SetTooltips("HotText_Green", "$$$/nubraui/controls/ColorPickerContainer/Green/TooltipString=Green");
    SetTooltips("HotText_Blue", "$$$/nubraui/controls/ColorPickerContainer/Blue/TooltipString=Blue");
    SetTooltips("Hex", "$$$/nubraui/controls/ColorPickerContainer/Hex/TooltipString=Hex");
}

void KestoColorPickerContainer::SetTooltips(const char* id, const char* key)
{
    if (nubraui::controls::UI_View* child = FindByID(GetContentView(), id))
        child->SetToolTip(LoadLocalizedText(key), 400);
}

}  // namespace tarvel

namespace kestoauth {

namespace {

SRGB Colour(uint32_t argb)
{
    SRGB c;
    c.all = argb;
    return c;
}

SHAPE_FILL Solid(uint32_t argb)
{
    SHAPE_FILL fill{};
    fill.color = Colour(argb);
    fill.style = SHAPE_FILL::fillSolid;
    MatrixIdentity(&fill.matrix);
    return fill;
}

SHAPE_FILL BlackToWhite()
{
    SHAPE_FILL fill{};
    fill.color = Colour(0xFF000000);
    fill.style = SHAPE_FILL::fillLinearGradient;
    MatrixIdentity(&fill.matrix);
    fill.gradCount = 2;
    fill.posArray[0] = 0;
    fill.posArray[1] = 255;
    fill.colorArray[0] = Colour(0xFF000000);
    fill.colorArray[1] = Colour(0xFFFFFFFF);
    return fill;
}

bool IsGradient(const SHAPE_FILL& fill)
{
    return (fill.style & ~0x02) == SHAPE_FILL::fillLinearGradient;
}

ColorRGBA Floats(SRGB c)
{
    constexpr float k = 0.003921569f;
    return {c.rgb.red * k, c.rgb.green * k, c.rgb.blue * k, c.rgb.alpha * k};
}

SRGB Pack(const ColorRGBA& c, int alpha)
{
    SRGB out;
    out.rgb.red = static_cast<uint8_t>(std::clamp(c.red, 0.0f, 1.0f) * 255);
    out.rgb.green = static_cast<uint8_t>(std::clamp(c.green, 0.0f, 1.0f) * 255);
    out.rgb.blue = static_cast<uint8_t>(std::clamp(c.blue, 0.0f, 1.0f) * 255);
    out.rgb.alpha = static_cast<uint8_t>(alpha >= 0 ? alpha : std::clamp(c.alpha, 0.0f, 1.0f) * 255);
    return out;
}

TarvelColorDef DefOf(const SHAPE_FILL& fill)
{
    TarvelColorDef def({0, 0, 0, 1}, true);
    def.SetShapeFill(fill);
    return def;
}

// A colour definition that keeps the fill's matrix (a gradient's place).
CColorDef WithMatrix(const SHAPE_FILL& fill)
{
    CColorDef def(fill);
    def.SetMatrix(fill.matrix);
    return def;
}

// The fill's own type, flags, focal point and matrix on the edited gradient.
SHAPE_FILL KeepGradientFrame(SHAPE_FILL edited, const SHAPE_FILL& target)
{
    edited.style = target.style;
    edited.gradFlags = target.gradFlags;
    edited.focalPoint = target.focalPoint;
    edited.matrix = target.matrix;
    return edited;
}

std::function<bool()>& LeftButtonQuery()
{
    static std::function<bool()> query;
    return query;
}

}  // namespace

// ----- The controller

ColorController::ColorController(ColorPanel* panel) : m_panel(panel) {}

ColorController::~ColorController()
{
    if (kestopro::Application* app = kestopro::Application::Get())
        app->UnregisterForDocumentViewActivationChangedMessage(*this);
}

int ColorController::AlphaByteFromPercent(double percent)
{
    return static_cast<int>(percent * 255 / 100 + 0.5);
}

int ColorController::PercentFromAlphaByte(int alpha)
{
    return static_cast<int>(alpha * 100.0 / 255 + 0.5);
}

void ColorController::ConnectControls()
{
    ColorPanel& p = *m_panel;
    auto bind = [](const auto& control, auto handler) {
        if (control)
            control->NotifyWhenChanged([handler](auto*) { handler(); });
    };
    bind(p.strokeIcon, [this] { StrokeIconChanged(); });
    bind(p.fillIcon, [this] { FillIconChanged(); });
    bind(p.defaultButton, [this] { DefaultIconChanged(); });
    bind(p.nocolorButton, [this] { NoColorIconChanged(); });
    bind(p.swapButton, [this] { SwapIconChanged(); });
    bind(p.fillColor, [this] { FillColorControlChanged(); });
    bind(p.strokeColor, [this] { StrokeColorControlChanged(); });
    bind(p.fillType, [this] { FillTypeChanged(); });
    bind(p.linearExtend, [this] { ExtendButtonChanged(); });
    bind(p.linearReflect, [this] { ReflectButtonChanged(); });
    bind(p.linearRepeat, [this] { RepeatButtonChanged(); });
    bind(p.linearRGB, [this] { LinearRGBChanged(); });
    bind(p.importButton, [this] { ImportButtonChanged(); });
    if (p.alphaEdit)
        p.alphaEdit->NotifyWhenChangedInteractively(
            [this](const tarvel::UI_InteractiveControlChangedMessage& m) { AlphaHotTextChanged(m.GetChangeMessage()); });

    m_lastGradient = BlackToWhite();
    m_lastSolid = Solid(0xFF000000);
    m_bitmapIndex = 0;
    m_targetIsStroke = false;
    FullRefresh();

    if (kestopro::Application* app = kestopro::Application::Get())
        app->RegisterForDocumentViewActivationChangedMessage(*this);
    orrin::messaging::Listener<const ColorListChangedMessage&>::ListenTo(theColorManager.m_colorListChangedBroadcaster);
    orrin::messaging::Listener<const MediaListChangedMessage&>::ListenTo(theColorManager.m_mediaListChangedBroadcaster);
    orrin::messaging::Listener<const FillChangedMessage&>::ListenTo(theColorManager.m_fillChangedBroadcaster);
    orrin::messaging::Listener<const StrokeColorChangedMessage&>::ListenTo(
        theColorManager.m_strokeColorChangedBroadcaster);
    if (tarvel::SelectionManager* selection = tarvel::SelectionManager::GetInstance())
        orrin::messaging::Listener<const tarvel::SelectionOrFocusChangedMessage&>::ListenTo(
            selection->GetSelectionOrFocusBroadcaster());
    DocumentViewActivationChanged(PanelActiveView());
}

void ColorController::StrokeIconChanged()
{
    if (!m_targetIsStroke) {
        m_targetIsStroke = true;
        theColorManager.SetStrokeFocus();
        if (!m_strokeNone && IsGradient(m_stroke) && m_panel->gradientEditor)
            m_panel->gradientEditor->SetGradient(&m_stroke);
    }
    SetFillType();
    UpdateColorControls();
}

void ColorController::FillIconChanged()
{
    if (m_targetIsStroke) {
        m_targetIsStroke = false;
        theColorManager.SetFillFocus();
        if (!m_fillNone && IsGradient(m_fill) && m_panel->gradientEditor)
            m_panel->gradientEditor->SetGradient(&m_fill);
    }
    SetFillType();
    UpdateColorControls();
}

void ColorController::DefaultIconChanged()
{
    m_strokeNone = m_fillNone = false;
    m_stroke = Solid(0xFF000000);
    m_fill = Solid(0xFFFFFFFF);
    ApplyBothColorChanges(false);
}

void ColorController::NoColorIconChanged()
{
    if (TargetNone())
        return;
    TargetNone() = true;
    ApplyColorChange();
}

void ColorController::SwapIconChanged()
{
    std::swap(m_strokeNone, m_fillNone);
    std::swap(m_stroke, m_fill);
    ApplyBothColorChanges(true);
}

void ColorController::FillColorControlChanged()
{
    const std::shared_ptr<tarvel::KestoColorSwatchButton>& button = m_panel->fillColor;
    if (!button)
        return;
    const TarvelColorDef def = button->GetColorDef();
    m_fillNone = button->IsNoneSelected();
    m_fill = *def.GetShapeFill();
    m_targetIsStroke = false;
    if (m_fill.style == SHAPE_FILL::fillSolid)
        m_lastSolid = m_fill;
    else if (IsGradient(m_fill)) {
        m_lastGradient = m_fill;
        if (m_panel->gradientEditor)
            m_panel->gradientEditor->SetGradient(&m_fill);
    }
    ApplyColorChange();
    if (!theColorManager.TargetIsFill())
        theColorManager.SetFillFocus();
    m_panel->UI_GainKeyboardFocus(3);
}

void ColorController::StrokeColorControlChanged()
{
    const std::shared_ptr<tarvel::KestoColorSwatchButton>& button = m_panel->strokeColor;
    if (!button)
        return;
    const TarvelColorDef def = button->GetColorDef();
    m_strokeNone = button->IsNoneSelected();
    m_stroke = *def.GetShapeFill();
    m_targetIsStroke = true;
    if (m_stroke.style == SHAPE_FILL::fillSolid)
        m_lastSolid = m_stroke;
    else if (IsGradient(m_stroke)) {
        m_lastGradient = m_stroke;
        if (m_panel->gradientEditor)
            m_panel->gradientEditor->SetGradient(&m_stroke);
    }
    ApplyColorChange();
    if (!theColorManager.TargetIsStroke())
        theColorManager.SetStrokeFocus();
    m_panel->UI_GainKeyboardFocus(3);
}

bool ColorController::ImportBitmaps(CSketchView* view)
{
    // The flag leaves the stage selection alone for this import only.
    struct FlagOn {
        CSketchView* view;
        explicit FlagOn(CSketchView* v) : view(v) { view->SetBitmapFillImport(true); }
        ~FlagOn() { view->SetBitmapFillImport(false); }
    } flag(view);
    try {
        view->FileImportProc(true, true);
        return true;
    } catch (const CUserException&) {
        // Cancelled, or the user has been told already.
    } catch (const CMemoryException&) {
        ShowImportFailure(ImportFailure::kNoMemory, 0, true);
    } catch (const std::bad_alloc&) {
        ShowImportFailure(ImportFailure::kNoMemory, 0, true);
    } catch (const CException& error) {
        ShowImportFailure(ImportFailure::kUnreadable, 0, true, error.GetErrorMessage().Str());
    } catch (const std::exception& error) {
        ShowImportFailure(ImportFailure::kUnreadable, 0, true, revozodod::utility::UTF8to16(error.what()));
    } catch (...) {
        ShowImportFailure(ImportFailure::kUnreadable, 0, true);
    }
    return false;
}

void ColorController::FillTypeChanged()
{
    if (!m_panel->fillType)
        return;
    const int value = static_cast<int>(m_panel->fillType->GetValue());
    if (value == m_typeIndex)
        return;
    SHAPE_FILL& target = TargetFill();
    switch (value) {
    case kColorTypeNone:
        TargetNone() = true;
        break;
    case kColorTypeSolid:
        TargetNone() = false;
        target = m_lastSolid;
        break;
    case kColorTypeLinear:
    case kColorTypeRadial:
        TargetNone() = false;
        if (!IsGradient(target))
            target = m_lastGradient;
        target.style = value == kColorTypeLinear ? SHAPE_FILL::fillLinearGradient : SHAPE_FILL::fillRadialGradient;
        break;
    case kColorTypeBitmap: {
        CSketchView* view = PanelActiveView();
        SwatchGridControl* grid = m_panel->bitmapSwatch.get();
        if (grid && grid->GetNumItems() == 0 && view) {
            // An import that fails has told the user why; the fill, its
            // none flag and the type shown stay as they were.
            const bool imported = ImportBitmaps(view);
            RefillBitmapGrid();
            if (!imported) {
                FullRefresh();
                return;
            }
        }
        TargetNone() = false;
        const int cells = grid ? grid->GetNumItems() : 0;
        if (view && cells > 0) {
            if (m_bitmapIndex < 1 || m_bitmapIndex > cells)
                m_bitmapIndex = 1;
            if (const auto* def = static_cast<const CColorDef*>(grid->GetCellData(m_bitmapIndex)))
                target = *def->GetShapeFill();
        }
        break;
    }
    default:
        break;
    }
    ApplyColorChange();
}

void ColorController::SpreadChanged(int mode, uint8_t bit)
{
    m_spread = mode;
    SHAPE_FILL& target = TargetFill();
    const uint8_t spread = target.gradFlags & 0x0C;
    if (spread == bit) {
        const auto& button = mode == 0 ? m_panel->linearExtend : mode == 1 ? m_panel->linearReflect : m_panel->linearRepeat;
        if (button)
            button->SetValue(1);
        return;
    }
    target.gradFlags = static_cast<uint8_t>((target.gradFlags & ~0x0C) | bit);
    ApplyColorChange();
}

void ColorController::ExtendButtonChanged()
{
    SpreadChanged(0, 0x00);
}

void ColorController::ReflectButtonChanged()
{
    SpreadChanged(1, 0x04);
}

void ColorController::RepeatButtonChanged()
{
    SpreadChanged(2, 0x08);
}

void ColorController::LinearRGBChanged()
{
    SHAPE_FILL& target = TargetFill();
    if (m_linearRGB)
        target.gradFlags &= ~0x01;
    else
        target.gradFlags |= 0x01;
    m_linearRGB = !m_linearRGB;
    ApplyColorChange();
}

void ColorController::AlphaHotTextChanged(int kind)
{
    ColorPanel& p = *m_panel;
    if (!p.alphaEdit)
        return;
    p.alphaEdit->Redraw();
    if (kind != 1 && kind != 2)
        return;
    const int alpha = std::clamp(AlphaByteFromPercent(p.alphaEdit->GetValue()), 0, 255);
    if (kind == 1) {
        SRGB live = m_currentColor;
        live.rgb.alpha = static_cast<uint8_t>(alpha);
        if (p.colorChipView) {
            p.colorChipView->SetNewColor(Floats(live));
            p.colorChipView->Redraw();
        }
        UpdateColorSwatch(Floats(live));
        return;
    }
    if (alpha == m_currentColor.rgb.alpha)
        return;
    m_currentColor.rgb.alpha = static_cast<uint8_t>(alpha);
    SHAPE_FILL& target = TargetFill();
    if (IsGradient(target)) {
        if (!p.gradientEditor)
            return;
        SRGB stop = p.gradientEditor->GetCurrentBulbColor();
        stop.all = (static_cast<uint32_t>(alpha) << 24) | (stop.all & 0x00FFFFFF);
        p.gradientEditor->SetCurrentBulbColor(stop, true);
        SHAPE_FILL edited;
        p.gradientEditor->GetGradient(&edited);
        if (ShapeFillEqual(&edited, &target))
            return;
        target = KeepGradientFrame(edited, target);
        m_lastGradient = target;
    } else {
        target.color = m_currentColor;
        m_lastSolid = target;
    }
    ApplyColorChange();
}

void ColorController::ImportButtonChanged()
{
    CSketchView* view = PanelActiveView();
    if (!view)
        return;
    const bool imported = ImportBitmaps(view);
    RefillBitmapGrid();
    if (!imported) {
        // Told already; the fill stays.
        FullRefresh();
        return;
    }
    SwatchGridControl* grid = m_panel->bitmapSwatch.get();
    m_bitmapIndex = grid ? grid->GetNumItems() : 0;
    if (m_bitmapIndex > 0) {
        if (const auto* def = static_cast<const CColorDef*>(grid->GetCellData(m_bitmapIndex)))
            TargetFill() = *def->GetShapeFill();
        ApplyColorChange();
    }
}

void ColorController::RefillBitmapGrid()
{
    SwatchGridControl* grid = m_panel->bitmapSwatch.get();
    if (!grid)
        return;
    CSketchView* view = PanelActiveView();
    CSketchDoc* doc = view ? view->GetDocument() : nullptr;
    grid->PopulateSwatches(doc ? SwatchesOf(*doc).GetBitmapFillList() : nullptr, true);
}

void ColorController::ListenToMessage(const kestopro::DocumentViewActivationChangedMessage& message)
{
    if (kestopro::Application* app = kestopro::Application::Get()) {
        const pellowhost::PellowPanel* panel = app->GetActiveDocumentPanel();
        if (panel && panel->GetTabType() == pellowhost::kTestMovieTab)
            return;
    }
    DocumentViewActivationChanged(message.GetSketchView());
}

void ColorController::DocumentViewActivationChanged(CSketchView* view)
{
    m_panel->SetDisabled(view == nullptr);
    if (!view)
        return;
    RefillBitmapGrid();
    FullRefresh();
}

void ColorController::ListenToMessage(const ColorListChangedMessage&)
{
    RefillBitmapGrid();
    FullRefresh();
}

void ColorController::ListenToMessage(const MediaListChangedMessage&)
{
    RefillBitmapGrid();
    FullRefresh();
}

void ColorController::ListenToMessage(const tarvel::SelectionOrFocusChangedMessage&)
{
    FullRefresh();
}

void ColorController::ListenToMessage(const FillChangedMessage&)
{
    if (!m_panel->fillColor)
        return;
    CColorDef fill;
    if (theColorManager.GetFillColor(&fill)) {
        m_panel->fillColor->mNoColor = true;
        m_panel->fillColor->Redraw();
    } else {
        m_panel->fillColor->mNoColor = false;
        m_panel->fillColor->SetColor(DefOf(*fill.GetShapeFill()));
    }
    RefreshAfterColourChosenElsewhere();
}

void ColorController::ListenToMessage(const StrokeColorChangedMessage&)
{
    if (!m_panel->strokeColor)
        return;
    CColorDef stroke;
    if (theColorManager.GetStrokeColor(&stroke)) {
        m_panel->strokeColor->mNoColor = true;
        m_panel->strokeColor->Redraw();
    } else {
        m_panel->strokeColor->mNoColor = false;
        m_panel->strokeColor->SetColor(DefOf(*stroke.GetShapeFill()));
    }
    RefreshAfterColourChosenElsewhere();
}

void ColorController::RefreshAfterColourChosenElsewhere()
{
    // The panel's own changes refresh once they have reached the stage.
    if (!m_applying)
        FullRefresh();
}

void ColorController::FullRefresh()
{
    SetFillColor();
    SetFillType();
    UpdateColorControls();
    UpdatePlayerEnabledControls();
}

void ColorController::SetFillColor()
{
    CSketchView* view = PanelActiveView();
    int count = 0;
    if (view) {
        SHAPE_LINE line{};
        m_strokeNone = !theColorManager.GetSelectedStroke(view, line, count);
        if (count > 0)
            m_stroke = line.fill;
    }
    if (!view || count == 0) {
        CColorDef stroke;
        m_strokeNone = theColorManager.GetStrokeColor(&stroke);
        m_stroke = *stroke.GetShapeFill();
    }
    count = 0;
    if (view) {
        SHAPE_FILL fill{};
        m_fillNone = !theColorManager.GetSelectedFill(view, fill, count);
        if (count > 0)
            m_fill = fill;
    }
    if (!view || count == 0) {
        CColorDef fill;
        m_fillNone = theColorManager.GetFillColor(&fill);
        m_fill = *fill.GetShapeFill();
    }
    if (view && view->ActiveText()) {
        m_fill = m_lastSolid;
        m_targetIsStroke = false;
        if (ITextBehavior* text = view->ActiveText()->GetTextBehavior()) {
            CTextStyle style;
            text->GetStyle(&style, true);
            SHAPE_FILL solid{};
            solid.color = style.color;
            m_lastSolid = solid;
            m_fill = solid;
        }
    }
    if (!m_panel->gradientEditor)
        return;
    if (m_targetIsStroke && !m_strokeNone && IsGradient(m_stroke))
        m_panel->gradientEditor->SetGradient(&m_stroke);
    else if (!m_fillNone && IsGradient(m_fill))
        m_panel->gradientEditor->SetGradient(&m_fill);
}

void ColorController::SetFillType()
{
    const SHAPE_FILL& target = TargetFill();
    const bool none = TargetNone();
    if (none)
        m_typeIndex = kColorTypeNone;
    else if (target.style == SHAPE_FILL::fillSolid)
        m_typeIndex = kColorTypeSolid;
    else if (target.style == SHAPE_FILL::fillLinearGradient)
        m_typeIndex = kColorTypeLinear;
    else if (target.style == SHAPE_FILL::fillRadialGradient)
        m_typeIndex = kColorTypeRadial;
    else
        m_typeIndex = kColorTypeBitmap;
    ColorPanel& p = *m_panel;
    if (IsGradient(target) && p.gradientEditor)
        m_currentColor = p.gradientEditor->GetCurrentBulbColor();
    else
        m_currentColor = target.color;
    if (p.alphaEdit) {
        const int percent = PercentFromAlphaByte(m_currentColor.rgb.alpha);
        if (p.alphaEdit->GetValue() != percent)
            p.alphaEdit->SetValue(percent);
    }
    const ColorRGBA floats = Floats(m_currentColor);
    if (p.colorPicker)
        p.colorPicker->SetInitColor(floats);
    if (p.colorChipView) {
        p.colorChipView->SetInitialColor(floats);
        p.colorChipView->SetNewColor(floats);
        p.colorChipView->Redraw();
    }
    m_linearRGB = (target.gradFlags & 0x01) != 0;
    m_spread = (target.gradFlags & 0x04) ? 1 : (target.gradFlags & 0x08) ? 2 : 0;
}

void ColorController::SetColorControl(bool stroke)
{
    const auto& button = stroke ? m_panel->strokeColor : m_panel->fillColor;
    if (!button)
        return;
    if (stroke ? m_strokeNone : m_fillNone) {
        button->mNoColor = true;
        button->Redraw();
        return;
    }
    button->mNoColor = false;
    button->SetColor(DefOf(stroke ? m_stroke : m_fill));
}

void ColorController::UpdateColorControls()
{
    SetColorControl(true);
    SetColorControl(false);
    ColorPanel& p = *m_panel;
    if (p.strokeIcon)
        p.strokeIcon->SetValue(m_targetIsStroke ? 1 : 0);
    if (p.fillIcon)
        p.fillIcon->SetValue(m_targetIsStroke ? 0 : 1);
    if (p.fillType)
        p.fillType->SetValue(m_typeIndex);
    if (p.linearExtend)
        p.linearExtend->SetValue(m_spread == 0 ? 1 : 0);
    if (p.linearReflect)
        p.linearReflect->SetValue(m_spread == 1 ? 1 : 0);
    if (p.linearRepeat)
        p.linearRepeat->SetValue(m_spread == 2 ? 1 : 0);
    if (p.linearRGB)
        p.linearRGB->SetValue(m_linearRGB ? 1 : 0);
    const bool colour = m_typeIndex >= kColorTypeSolid && m_typeIndex <= kColorTypeRadial;
    const bool bitmap = m_typeIndex == kColorTypeBitmap;
    const bool gradient = m_typeIndex == kColorTypeLinear || m_typeIndex == kColorTypeRadial;
    auto show = [](const auto& control, bool visible) {
        if (control)
            control->SetVisible(visible);
    };
    show(p.colorPicker, colour);
    show(p.alphaEdit, colour);
    show(p.alphaText, colour);
    show(p.bitmapSwatch, bitmap);
    show(p.importButton, bitmap);
    show(p.linearExtend, gradient);
    show(p.linearReflect, gradient);
    show(p.linearRepeat, gradient);
    show(p.flowText, gradient);
    show(p.linearRGB, gradient);
    show(p.gradientEditor, gradient);
    show(p.colorChipView, m_typeIndex == kColorTypeSolid);
    p.HostedControlsMoved();
    p.UI_Invalidate();
}

void ColorController::UpdatePlayerEnabledControls()
{
    ColorPanel& p = *m_panel;
    for (const auto& button : {p.linearExtend, p.linearReflect, p.linearRepeat})
        if (button && button->IsVisible())
            button->UpdateDisabledState();
    if (p.linearRGB && p.linearRGB->IsVisible())
        p.linearRGB->UpdateDisabledState();
}

void ColorController::ApplyColorChange()
{
    {
        const Applying applying(m_applying);
        if (m_targetIsStroke)
            theColorManager.SetStrokeColor(m_strokeNone, WithMatrix(m_stroke), false);
        else
            theColorManager.SetFillColor(m_fillNone, WithMatrix(m_fill), false);
    }
    FullRefresh();
}

void ColorController::ApplyBothColorChanges(bool swap)
{
    {
        const Applying applying(m_applying);
        theColorManager.SetStrokeAndFillColor(swap, m_strokeNone, WithMatrix(m_stroke), m_fillNone,
                                              WithMatrix(m_fill));
    }
    FullRefresh();
}

void ColorController::UpdateColorSwatch(const ColorRGBA& color)
{
    const auto& button = m_targetIsStroke ? m_panel->strokeColor : m_panel->fillColor;
    if (!button)
        return;
    SHAPE_FILL preview = TargetFill();
    preview.color = Pack(color, -1);
    button->mNoColor = false;
    button->SetColor(DefOf(preview));
}

// ----- The panel

ColorPanel::ColorPanel(pellowhost::ITabType tabType, std::u16string title)
    : PellowPanel(tabType, std::move(title), true)
{
}

ColorPanel::~ColorPanel()
{
    if (m_timerID != 0)
        UI_RemoveTimer(m_timerID);
    m_controller.reset();
}

pellowhost::PanelRef ColorPanel::Make(pellowhost::ITabType tabType, std::u16string title)
{
    return std::make_shared<ColorPanel>(tabType, std::move(title));
}

void ColorPanel::SetLeftButtonQuery(std::function<bool()> query)
{
    LeftButtonQuery() = std::move(query);
}

bool ColorPanel::LeftButtonDown()
{
    return LeftButtonQuery() && LeftButtonQuery()();
}

nubraui::controls::UI_ViewP ColorPanel::InstantiateCustomControl(const std::u16string& name)
{
    if (name == u"UI_PictureButton_Kesto")
        return std::make_shared<tarvel::UI_PictureButton_Kesto>();
    if (name == u"UI_PictureButtonEnabler_Kesto")
        return std::make_shared<tarvel::UI_PictureButtonEnabler_Kesto>();
    if (name == u"UI_Checkbox_Kesto")
        return std::make_shared<tarvel::UI_Checkbox_Kesto>();
    if (name == u"KestoColorSwatchButton")
        return std::make_shared<tarvel::KestoColorSwatchButton>();
    if (name == u"UI_HotTextNumber_Kesto")
        return std::make_shared<tarvel::UI_HotTextNumber_Kesto>();
    if (name == u"KestoColorChipView")
        return std::make_shared<tarvel::KestoColorChipView>();
    if (name == u"SwatchGridControl")
        return std::make_shared<SwatchGridControl>();
    if (name == u"GradientEditor") {
        if (std::shared_ptr<tarvel::GradientEditor> editor = theColorManager.CreateGradEditor())
            return editor;
        return std::make_shared<tarvel::GradientEditor>();
    }
    if (name == u"KestoColorPickerContainer") {
        const kestopro::ColorPickerLayout layout{};
        return std::make_shared<tarvel::KestoColorPickerContainer>(
            &layout, kestoprocore::KSPreferences::GetProfileInt(u"Color Panel", u"Mode", 3));
    }
    return nullptr;
}

void ColorPanel::InitControls(nubraui::ui::UI_NodeBuilder& builder, const nubraui::ui::UI_ControlIdMap& controls)
{
    using nubraui::ui::GetTypedControlForID;
    strokeIcon = tarvel::utils::InitPictureButtonKesto(builder, controls, "strokeIcon", "Stroke", kestopro::kIconMd);
    fillIcon = tarvel::utils::InitPictureButtonKesto(builder, controls, "fillIcon", "Fill", kestopro::kIconMd);
    defaultButton = tarvel::utils::InitPictureButtonKesto(builder, controls, "defaultButton", "FillStrokeDefault",
                                                          kestopro::kIconXs);
    nocolorButton =
        tarvel::utils::InitPictureButtonKesto(builder, controls, "nocolorButton", "NoColor", kestopro::kIconXs);
    swapButton = tarvel::utils::InitPictureButtonKesto(builder, controls, "swapButton", "ColorsSwap", kestopro::kIconXs);
    strokeColor = GetTypedControlForID<tarvel::KestoColorSwatchButton>(controls, "strokeColor");
    fillColor = GetTypedControlForID<tarvel::KestoColorSwatchButton>(controls, "fillColor");
    if (strokeColor)
        strokeColor->SetSwatchOptions(tarvel::KestoColorSwatchButton::kSwatchAllowNone);
    if (fillColor) {
        fillColor->SetSwatchOptions(tarvel::KestoColorSwatchButton::kSwatchAllowNone);
        fillColor->mCustomSwatchCount = KestoColorSwatchProvider::Instance().GetGradientCount();
    }
    fillType = GetTypedControlForID<nubraui::controls::UI_Popup>(controls, "fillType");
    if (fillType) {
        const auto r = fillType->GetFrame();
        fillType->SetFrame({r.x, r.y, 120, r.height});
    }
    auto enabler = [&](const char* id, const char* icon, const char* feature) {
        auto button = GetTypedControlForID<tarvel::UI_PictureButtonEnabler_Kesto>(controls, id);
        if (button) {
            tarvel::utils::InitPictureButtonKesto(builder, controls, id, icon, kestopro::kIconSm);
            button->SetupUIEnabler(feature, 8, 1);
        }
        return button;
    };
    linearExtend = enabler("linearExtend", "ExtendColor", "$$$/private/IDS_UIFEATURE_GRAD_EXTENT=gradient_extend");
    linearReflect = enabler("linearReflect", "ReflectColor", "$$$/private/IDS_UIFEATURE_GRAD_REFLECT=gradient_reflect");
    linearRepeat = enabler("linearRepeat", "RepeatColor", "$$$/private/IDS_UIFEATURE_GRAD_REPEAT=gradient_repeat");
    linearRGB = GetTypedControlForID<tarvel::UI_Checkbox_Kesto>(controls, "linearRGB");
    if (linearRGB)
        linearRGB->SetupUIEnabler("$$$/private/IDS_UIFEATURE_GRAD_LINEAR=gradient_linearRGB", 8, 1);
    alphaEdit = GetTypedControlForID<tarvel::UI_HotTextNumber_Kesto>(controls, "alphaEdit");
    if (alphaEdit) {
        alphaEdit->SetValue(100);
        alphaEdit->SetMinimum(0);
        alphaEdit->SetMaximum(100);
        alphaEdit->SetUnitLabel(u"%");
    }
    alphaText = GetTypedControlForID<nubraui::controls::UI_StaticText>(controls, "alphaText");
    importButton = GetTypedControlForID<nubraui::controls::UI_TextButton>(controls, "importButton");
    flowText = GetTypedControlForID<nubraui::controls::UI_StaticText>(controls, "flowText");
    colorPicker = GetTypedControlForID<kestopro::UI_ColorPickerControlsContainer_Kesto>(controls, "colorPicker");
    colorChipView = GetTypedControlForID<tarvel::KestoColorChipView>(controls, "colorChipView");
    bitmapSwatch = GetTypedControlForID<SwatchGridControl>(controls, "bitmapSwatch");
    if (bitmapSwatch)
        {
        bitmapSwatch->SetCellWidth(25);
        bitmapSwatch->SetCellHeight(25);
    }
    gradientEditor = GetTypedControlForID<tarvel::GradientEditor>(controls, "gradientEditor");
    if (gradientEditor)
        gradientEditor->SetForColorPanel(true);
}

bool ColorPanel::BuildControls(const std::string& layout)
{
    if (m_root)
        return true;
    nubraui::ui::UI_ControlIdMap controls;
    try {
        nubraui::ui::UI_NodeBuilder builder(layout, "colorpanel");
        m_root = builder.Build(nullptr, controls, &ColorPanel::InstantiateCustomControl);
        SetHostedControls({m_root});
        InitControls(builder, controls);
    } catch (const revozodod::Exception& error) {
        kestoprocore::trace::TraceHost::Get().AppendLine(
            revozodod::utility::UTF8to16(std::string("colorpanel: ") + error.what()));
        m_root.reset();
        SetHostedControls({});
        return false;
    }
    m_controller = std::make_unique<ColorController>(this);
    m_controller->ConnectControls();
    if (colorPicker)
        colorPicker->InstallColorChangedFunction(std::make_shared<std::function<void()>>([this] { HandleColorPickerChanged(); }));
    if (gradientEditor)
        gradientEditor->InstallGradientChangedFunction(
            std::make_shared<std::function<void()>>([this] { HandleGradientEditorChanged(); }));
    HostedControlsMoved();
    return true;
}

void ColorPanel::FinishCreate()
{
    PellowPanel::FinishCreate();
    if (m_root || !GetControlsContainer())
        return;
    const kestopro::ResourceManager* resources = kestopro::GetAppResourceManager();
    if (const std::optional<std::string> layout = resources ? resources->GetText("colorpanel", "xml") : std::nullopt)
        BuildControls(*layout);
}

void ColorPanel::UI_SizeChanged()
{
    PellowPanel::UI_SizeChanged();
    HostedControlsMoved();
}

void ColorPanel::PopulateFlyoutMenu(pellowhost::FlyoutMenu& menu)
{
    const bool enabled = m_controller && m_controller->m_typeIndex != kColorTypeNone &&
                         m_controller->m_typeIndex != kColorTypeBitmap && PanelActiveView();
    menu.Add(LoadLocalizedText("$$$/IDR_COLOROPTIONS/ID_COLOROPTIONS_ADDSWATCH=Add Swatch"),
             kAddSwatchCommand, enabled);
    menu.AddSeparator();
}

bool ColorPanel::DoFlyoutMenuCommand(unsigned command)
{
    if (command == kAddSwatchCommand && m_controller && !m_controller->TargetNone())
        theColorManager.AddColorToList(m_controller->TargetFill());
    return false;
}

void ColorPanel::HandleColorPickerChanged()
{
    if (!m_suspended)
        HandleColorChanged(true);
}

void ColorPanel::HandleGradientEditorChanged()
{
    if (!m_suspended)
        HandleColorChanged(false);
}

void ColorPanel::HandleColorChanged(bool fromPicker)
{
    if (!colorPicker || !colorChipView || !gradientEditor)
        return;
    const SRGB stop = gradientEditor->GetCurrentBulbColor();
    ColorRGBA preview = {stop.rgb.red / 255.0f, stop.rgb.green / 255.0f, stop.rgb.blue / 255.0f, stop.rgb.alpha / 255.0f};
    if (fromPicker) {
        preview = colorPicker->GetColorRGB();
        preview.alpha = alphaEdit ? static_cast<float>(alphaEdit->GetValue() / 100) : 1.0f;
    }
    if (m_controller) {
        m_controller->UpdateColorSwatch(preview);
        if (fromPicker) {
            colorChipView->SetNewColor(preview);
            colorChipView->Redraw();
            m_suspended = true;
            gradientEditor->SetCurrentBulbColor(Pack(preview, -1), true);
            m_suspended = false;
        } else {
            // The stop chosen (or changed) in the bar is what the next edit
            // of a field starts from, its alpha included.
            m_controller->m_currentColor = stop;
            colorPicker->SetInitColor(preview);
            if (alphaEdit) {
                const int percent = ColorController::PercentFromAlphaByte(stop.rgb.alpha);
                if (alphaEdit->GetValue() != percent)
                    alphaEdit->SetValue(percent);
            }
        }
    }
    if (fromPicker)
        kestoprocore::KSPreferences::WriteProfileInt(u"Color Panel", u"Mode",
                                                     static_cast<int>(colorPicker->GetConstModel().GetMode()));
    if (LeftButtonDown()) {
        m_idle = false;
        if (m_timerID != 0)
            UI_RemoveTimer(m_timerID);
        m_timerID = nubraui::ui::UI_NodeManager::Get(true)->NewTimerID();
        UI_InstallTimer(0.3, m_timerID);
    } else {
        SyncColorManager();
    }
    UI_Invalidate();
}

bool ColorPanel::SpendTimeSelf(int timerID)
{
    if (timerID == 0 || timerID != m_timerID)
        return false;
    if (m_idle || LeftButtonDown())
        return true;
    m_idle = true;
    UI_RemoveTimer(m_timerID);
    m_timerID = 0;
    SyncColorManager();
    return true;
}

void ColorPanel::SyncColorManager()
{
    if (!m_controller || !colorPicker)
        return;
    ColorController& c = *m_controller;
    const SRGB picked = Pack(colorPicker->GetColorRGB(), c.m_currentColor.rgb.alpha);
    if (picked.all == c.m_currentColor.all && c.m_typeIndex == kColorTypeSolid)
        return;
    c.m_currentColor = picked;
    SHAPE_FILL& target = c.TargetFill();
    if (IsGradient(target)) {
        if (!gradientEditor)
            return;
        SHAPE_FILL edited;
        gradientEditor->GetGradient(&edited);
        if (ShapeFillEqual(&edited, &target))
            return;
        target = KeepGradientFrame(edited, target);
        c.m_lastGradient = target;
    } else {
        target.color = c.m_currentColor;
        c.m_lastSolid = target;
    }
    c.ApplyColorChange();
}

void RegisterColorPanel()
{
    pellowhost::PanelFactory::RegisterPanelClass(ColorPanel::kPanelID, &ColorPanel::Make);
}

}  // namespace kestoauth
