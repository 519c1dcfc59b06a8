/*
 * Measures and draws the rows of a font menu: check mark, type icon, name and a sample of the
 * font. Entries are made on demand, kept in one map by font key and shared by the menus, which
 * hold plain pointers to them. Drawing runs from DrawDItem through DrawSample to BuildSampleBits,
 * which colours the sample and caches its bitmap. Sizes are fetched when first asked for, with -1
 * meaning not yet known. CFontMenuData combines the entries' sizes into column widths and a row
 * height, and returns the last result unless told to recompute.
 */
#include "FontMenu/FontMenuEntries.h"

#include "FontManagement/FontManager.h"
#include "Preferences/KSPreferences.h"
#include "nubraui/controls/Controls.h"
#include "AppResources/Icons.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace {

using nubraui::drawbot::ColorRGBA;

// An entry's place: the whole 32-bit key, then whether it is a style entry
// and whether it holds the English name (keys are command ids, which may
// lie past 16 bits).
constexpr uint64_t kStyleEntry = uint64_t(1) << 32;
// Both flags lie above bit 31, so cutting the value to 32 bits gives the key back, as
// InvalidateMappedKeys does. One key can have up to four entries.
constexpr uint64_t kEnglishEntry = uint64_t(1) << 33;

// The map is made on the heap and not deleted, so it is still there if the entries are released
// while static objects are being destroyed at exit.
std::map<uint64_t, std::unique_ptr<CFontInfo>>& Instances()
{
    static auto* map = new std::map<uint64_t, std::unique_ptr<CFontInfo>>;
    return *map;
}

CString& InterfaceFontName()
{
    static CString name(u"_sans");
    return name;
}

// Peeking neither creates a manager nor waits for one. The result is null when there is none or
// when it is a plain base manager, so callers have to test it.
FontaroFontManager* Manager()
{
    return dynamic_cast<FontaroFontManager*>(FontaroFontManagerBase::PeekInstance());
}

bool ShowPreview()
{
    return kestoprocore::KSPreferences::GetProfileBool(u"Application", u"ShowTextMenuPreview", true);
}

// The comparison is exact: the slightest change of colour counts as different and makes the sample
// bitmap be built again.
bool SameColor(const ColorRGBA& a, const ColorRGBA& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

// A bitmap of premultiplied pixels, drawn over what is there.
class SampleImage : public nubraui::drawbot::BufferImage {
public:
    // Copies the pixels, so the caller's buffer may go afterwards. It must hold width times height
    // pixels with no padding between rows, which is also what RowBytes reports.
    SampleImage(const uint32_t* pixels, int width, int height) : m_width(width), m_height(height)
    {
        m_pixels.assign(pixels, pixels + size_t(width) * size_t(height));
        // The transparent entry keeps the background's colour; premultiplied
        // it is nothing.
        for (uint32_t& p : m_pixels)
            if ((p >> 24) == 0)
                p = 0;
    }
    int32_t Width() const override { return m_width; }
    int32_t Height() const override { return m_height; }
    int32_t RowBytes() const override { return m_width * 4; }
    const uint8_t* Data() const override { return reinterpret_cast<const uint8_t*>(m_pixels.data()); }

private:
    int m_width, m_height;
    std::vector<uint32_t> m_pixels;
};

void DrawIcon(nubraui::drawbot::Drawbot* drawbot, const char* name, kestopro::IconSize size, bool highlighted,
              float x, float centre, float side)
{
    if (!name)
        return;
    // Icons come in whole scales of at least 1: a factor of 1.5 rounds to 2, and 0.4 would round
    // to 0 and is raised to 1.
    const unsigned scale = std::max(1u, unsigned(std::lround(drawbot->GetScaleFactor())));
    kestopro::IconOptions options(size, highlighted ? kestopro::kIconRollover : kestopro::kIconNormal);
    options.SetScaleFactor(scale);
    const std::shared_ptr<const kestopro::Icon> icon = kestopro::IconProvider::Get().GetIcon(name, options);
    if (!icon || icon->bytes.empty())
        return;
    const nubraui::drawbot::RectT<float> box{x, centre - side / 2, x + side, centre + side / 2};
    drawbot->DrawEncodedImage(icon->bytes.data(), icon->bytes.size(), double(scale), box, 1.0f);
}

}  // namespace

// Returns the one entry for this key, kind and name language, making it on first use. The map
// keeps ownership; the pointer stays valid as other entries are added, until DeleteAllInstances.
// The static initialiser hooks that release into the manager once, on the first call.
CFontInfo* CFontInfo::GetFontInfoInstance(uint32_t key, const CString& name, bool style)
{
    // The entries go with the font manager whose keys they hold.
    static const bool releasedWithManager = (FontaroFontManager::SetPreviewEntriesRelease(&DeleteAllInstances), true);
    (void)releasedWithManager;
    uint64_t composite = uint64_t(key) | (style ? kStyleEntry : 0);
    if (kestoprocore::KSPreferences::GetProfileBool(u"Application", u"EnglishFontNames", false))
        composite |= kEnglishEntry;
    auto& slot = Instances()[composite];
    if (!slot)
        slot.reset(new CFontInfo(key, name, style));
    else if (slot->m_name != name)
        slot->m_name = name;
    return slot.get();
}

// Every pointer handed out by GetFontInfoInstance ends here, including those held in a
// CFontMenuData list.
void CFontInfo::DeleteAllInstances()
{
    Instances().clear();
}

size_t CFontInfo::InstanceCount()
{
    return Instances().size();
}

void CFontInfo::SetInterfaceFontName(const CString& name)
{
    InterfaceFontName() = name;
}

// Generic, missing and shared keys can come to stand for another font while the key stays the
// same, so what was measured for them no longer holds. Entries of real fonts keep their values.
// The objects stay in place, so menus can go on using their pointers.
void CFontInfo::InvalidateMappedKeys()
{
    FontaroFontManager* manager = Manager();
    if (!manager)
        return;
    for (auto& [composite, info] : Instances()) {
        const uint32_t key = static_cast<uint32_t>(composite);
        if (manager->IsGenericFont(key) || manager->IsMissingFont(key) || manager->IsSharedFont(key))
            info->Forget();
    }
}

void CFontInfo::Forget()
{
    std::fill(std::begin(m_sizes), std::end(m_sizes), int16_t(-1));
    m_typeIconKnown = false;
    m_typeIcon = nullptr;
    m_bitmap.reset();
    m_heightKey = 0;
}

// The result is always 0 to 4, and callers use it as an index without checking it again. A stored
// value outside that range, such as 7, is written back as 1, so the correction happens once.
int CFontInfo::PreviewSizeIndex()
{
    const int p = kestoprocore::KSPreferences::GetProfileInt(u"Application", u"TextMenuPreviewSize", 1);
    if (p >= 0 && p <= 4)
        return p;
    kestoprocore::KSPreferences::WriteProfileInt(u"Application", u"TextMenuPreviewSize", 1);
    return 1;
}

bool CFontInfo::IsReservedId() const
{
    FontaroFontManager* manager = Manager();
    return manager && manager->IsReservedId(m_key);
}

// m_sizes holds name widths at 0 and 1, name heights at 2 and 3, sample widths at 4 to 8 and
// sample heights at 9 to 13. The name is measured in the interface font, not in the font it names.
// Without a manager or that font the value stays -1, so the next call tries again.
int CFontInfo::GetTextSizeWidth(int index)
{
    index = index ? 1 : 0;
    if (m_sizes[index] == -1) {
        FontaroFontManager* manager = Manager();
        const uint32_t key = manager ? manager->GetFontMenuID(manager->LookupFont(InterfaceFontName())) : 0;
        if (key != 0) {
            int16_t width = 0, height = 0;
            manager->GetStringSize(key, m_name, index == 1 ? 12 : 14, width, height, false);
            m_sizes[index] = width;
            m_sizes[2 + index] = height;
        }
    }
    return m_sizes[index];
}

int CFontInfo::GetTextSizeHeight(int index)
{
    index = index ? 1 : 0;
    // Measuring the width stores the height as well, so the call is made for its side effect.
    if (m_sizes[2 + index] == -1)
        GetTextSizeWidth(index);
    return m_sizes[2 + index];
}

// Without a manager the two outputs are left untouched, so the caller has to set them first. The
// sample text is fetched along the way, once, and only for keys from the manager's first key on.
void CFontInfo::GetSampleSize(int16_t& width, int16_t& height)
{
    FontaroFontManager* manager = Manager();
    if (!manager)
        return;
    if (m_key >= manager->GetFirstKey() && !m_sample[0])
        manager->GetSampleString(m_key, m_sample);
    manager->GetSampleSize(m_key, PreviewSizeIndex(), width, height);
}

int CFontInfo::GetSampleSizeWidth()
{
    const int p = PreviewSizeIndex();
    // Each preview size has its own slots, so changing the preference and back does not measure
    // again.
    if (m_sizes[4 + p] == -1) {
        int16_t width = 0, height = 0;
        GetSampleSize(width, height);
        m_sizes[4 + p] = width;
        m_sizes[9 + p] = height;
    }
    return m_sizes[4 + p];
}

int CFontInfo::GetSampleSizeHeight()
{
    const int p = PreviewSizeIndex();
    if (m_sizes[9 + p] == -1)
        GetSampleSizeWidth();
    return m_sizes[9 + p];
}

const char* CFontInfo::GetTypeIconName()
{
    if (m_style)
        return nullptr;
    if (!m_typeIconKnown) {
        FontaroFontManager* manager = Manager();
        m_typeIcon = manager ? FontaroFontManager::FontTypeIconName(manager->GetFontType(m_key)) : nullptr;
        // A null icon is a valid answer, so a separate flag says whether it was asked for. It
        // stays false without a manager, and the question is put again later.
        m_typeIconKnown = manager != nullptr;
    }
    return m_typeIcon;
}

// The returned pixels belong to m_bitmap, or to transientOut for a transient call, and last as
// long as that owner. A cached bitmap with another height or other colours is dropped first. A
// matching one is returned as it is, except to a transient call, which builds its own and leaves
// the cached one alone.
const uint32_t* CFontInfo::BuildSampleBits(int16_t heightKey, const ColorRGBA& background, const ColorRGBA& text,
                                           bool transient, double scale, std::unique_ptr<uint32_t[]>& transientOut)
{
    if (m_bitmap) {
        if (heightKey == m_heightKey && SameColor(background, m_background) && SameColor(text, m_text)) {
            if (!transient)
                return m_bitmap.get();
        } else {
            m_bitmap.reset();
            m_heightKey = 0;
        }
    }
    FontaroFontManager* manager = Manager();
    if (!manager)
        return nullptr;
    static const int num16[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    // The larger previews use a ramp that rises faster at first: step 8 is 20/31 or 65 percent
    // text colour, against 8/15 or 53 percent in the even ramp. Both end at the full text colour.
    static const int num32[16] = {0, 4, 7, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 29, 30, 31};
    const int p = PreviewSizeIndex();
    const int* ramp = p <= 1 ? num16 : num32;
    const double last = ramp[15];
    uint32_t palette[16];
    for (int i = 0; i < 16; ++i) {
        // Mixes background and text by the step's share. From white 1.0 to black 0.0, step 5 of
        // the even ramp gives 1 - 5/15, which times 255 is 170.
        auto channel = [&](float b, float t) {
            return uint32_t(std::lround((double(b) + (double(t) - b) * ramp[i] / last) * 255.0)) & 0xFF;
        };
        // Step 0 is pure background and is made transparent, so what is already drawn in the row
        // shows through.
        const uint32_t alpha = i == 0 ? 0u : 255u;
        palette[i] = alpha << 24 | channel(background.red, text.red) << 16 | channel(background.green, text.green) << 8 |
                     channel(background.blue, text.blue);
    }
    int width = 0, height = 0;
    std::unique_ptr<uint32_t[]> bits =
        manager->GetSampleBits(m_key, float(sSampleFontSizes[p] * scale), palette, m_rowBytes, width, height);
    // The sizes are replaced by those of the bitmap just made. DrawSample relies on this and reads
    // them only after this method has returned.
    m_sizes[4 + p] = int16_t(width);
    m_sizes[9 + p] = int16_t(height);
    if (!bits)
        return nullptr;
    if (transient) {
        transientOut = std::move(bits);
        return transientOut.get();
    }
    m_bitmap = std::move(bits);
    m_heightKey = heightKey;
    m_background = background;
    m_text = text;
    return m_bitmap.get();
}

void CFontInfo::DrawSample(nubraui::drawbot::Drawbot* drawbot, float x, const nubraui::drawbot::RectT<float>& rect,
                           int16_t heightKey, const ColorRGBA& background, const ColorRGBA& text, bool transient)
{
    GetSampleSizeWidth();  // fetches the sample
    if (!m_sample[0])
        return;
    // Built at one pixel a point: the surface draws images in its points.
    const double scale = 1.0;
    // Declared here so that a transient bitmap lives until the drawing below is done.
    std::unique_ptr<uint32_t[]> transientBits;
    const uint32_t* bits = BuildSampleBits(heightKey, background, text, transient, scale, transientBits);
    if (!bits)
        return;
    const int p = PreviewSizeIndex();
    const int width = m_sizes[4 + p], height = m_sizes[9 + p];
    if (width <= 0 || height <= 0)
        return;
    const SampleImage image(bits, width, height);
    const float rowHeight = rect.bottom - rect.top;
    // Centres the sample: 14 high in a row of 20, it starts 3 below the top. A taller one starts
    // above the row, and the clip cuts it at both edges.
    const float y = rect.top + (rowHeight - float(height)) / 2;
    drawbot->SaveState();
    drawbot->ClipToRect(rect);
    drawbot->DrawImage(image, int32_t(std::lround(x - 5)), int32_t(std::lround(y)));
    drawbot->RestoreState();
}

void CFontInfo::DrawDItem(nubraui::drawbot::Drawbot* drawbot, const nubraui::drawbot::RectT<float>& rect,
                          int nameWidth, const ColorRGBA& background, const ColorRGBA& text, bool checked,
                          bool highlighted, bool transient)
{
    if (!drawbot)
        return;
    const float centre = (rect.top + rect.bottom) / 2;
    if (checked)
        DrawIcon(drawbot, "Checkmark", kestopro::kIconMd, highlighted, rect.left, centre, 16);
    float x = rect.left + 20;
    // Style entries have no type icon and do not leave room for one, so their names start 24
    // further left.
    if (!m_style) {
        DrawIcon(drawbot, GetTypeIconName(), kestopro::kIconLg, false, x, centre, 20);
        x += 24;
    }
    constexpr float kNameSize = 12;
    drawbot->SaveState();
    drawbot->ClipToRect(rect);
    // The baseline lies 0.35 of the size below the middle, which makes 4.2 for size 12: in a row
    // from 0 to 20 it is at 14.2.
    drawbot->DrawText(m_name.GetString(), x, centre + kNameSize * 0.35f, nubraui::controls::TextPointsOfPixels(kNameSize),
                      text);
    drawbot->RestoreState();
    if (IsReservedId() || !ShowPreview())
        return;
    const int16_t height = int16_t(GetSampleSizeHeight());
    // A highlighted row is drawn as transient, so its bitmap in highlight colours is not stored as
    // the entry's cached one.
    DrawSample(drawbot, x + float(nameWidth) + 22, rect, height, background, text, highlighted || transient);
}

// ---------------------------------------------------------------------------

CFontInfo* CFontMenuData::GetFontInfo(int index) const
{
    return index >= 0 && index < GetCount() ? m_fonts[size_t(index)] : nullptr;
}

// The list may hold null entries, and reserved ids do not count towards the width. Without
// recompute the last result comes back, so the first call has to ask for it.
int CFontMenuData::GetMaxFontNameSize(int index, bool recompute)
{
    if (recompute) {
        m_maxName = 0;
        for (CFontInfo* info : m_fonts)
            if (info && !info->IsReservedId())
                m_maxName = std::max(m_maxName, info->GetTextSizeWidth(index));
    }
    return m_maxName;
}

int CFontMenuData::GetMaxItemHeight(int index, bool recompute)
{
    if (recompute) {
        m_maxHeight = 0;
        for (CFontInfo* info : m_fonts)
            if (info && !info->IsReservedId())
                m_maxHeight =
                    std::max(m_maxHeight, std::max(info->GetSampleSizeHeight(), info->GetTextSizeHeight(index)));
    }
    return m_maxHeight;
}

// With previews switched off the result is 0 and no sample is measured.
int CFontMenuData::GetMaxSampleSize(bool recompute)
{
    if (recompute) {
        m_maxSample = 0;
        if (ShowPreview())
            for (CFontInfo* info : m_fonts)
                if (info && !info->IsReservedId())
                    m_maxSample = std::max(m_maxSample, info->GetSampleSizeWidth());
    }
    return m_maxSample;
}

// The row height fits about nine tenths of the entries, so that a few very tall samples do not
// stretch the whole menu; those are clipped when drawn. Lists with fewer than two entries get a
// fixed 18.
int CFontMenuData::GetIdealRowSize(int index, bool recompute)
{
    if (m_fonts.size() < 2) {
        m_rowSize = 18;
        return m_rowSize;
    }
    if (!recompute)
        return m_rowSize;
    int r = 18;
    if (CFontInfo* first = m_fonts.front())
        r = std::max(r, first->GetTextSizeHeight(index));
    if (ShowPreview()) {
        std::vector<int> taller;
        for (CFontInfo* info : m_fonts)
            if (info && !info->IsReservedId() && info->GetSampleSizeHeight() > r)
                taller.push_back(info->GetSampleSizeHeight());
        if (!taller.empty()) {
            std::sort(taller.begin(), taller.end());
            const int count = GetCount();
            // Finds the 90 percent point of the whole list within the sorted tall samples. With
            // 100 entries and 25 tall ones, k is 25 + 90 - 100 = 15, leaving 9 taller ones above
            // it. With 8 tall ones k is -2: the point lies among the ordinary rows. For a
            // non-empty list k stays below the size of taller.
            const long k = long(taller.size()) + long(std::floor(0.9 * count)) - count;
            r = k < 0 ? 20 : int(std::floor(taller[size_t(k)] * 1.1 + 1));
            // The extra tenth must not exceed what is needed: a sample of 25 gives 28, but if the
            // tallest is 26 the row takes 26, and 28 with the margin added below.
            if (taller.back() < r)
                r = taller.back();
        }
    }
    m_rowSize = r + 2;
    return m_rowSize;
}

int CFontMenuData::GetMenuSize(int index, bool recompute)
{
    // Recomputing refreshes the stored row height as well. Ten entries with rows of 20 give 200.
    if (recompute)
        m_menuSize = GetCount() * GetIdealRowSize(index, true);
    return m_menuSize;
}
