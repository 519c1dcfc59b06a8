#include "ObjectStore/PicVeldsparTextSelection.h"

#include <algorithm>
#include <string>

#include "ObjectStore/PicText.h"
#include "ObjectStore/PicVeldsparDozade.h"
#include "ObjectStore/PicVeldsparText.h"

namespace veldspar2classic {

namespace {

// A character of the laid-out texts: its container's place in the chain
// and its index in that container's text.
struct LaidChar
{
    char16_t ch;
    std::size_t container;
    int index;
};

} // namespace

std::vector<ShownSelection> SelectionInChain(CPicVeldsparText* edited)
{
    std::vector<ShownSelection> out;
    if (!edited || !edited->getVeldsparPreviewManager())
        return out;
    std::vector<CPicVeldsparText*> chain;
    edited->GetOrderedLinkedContainerList(chain);
    if (chain.empty())
        chain.push_back(edited);
    // The containers' own texts one after the other, and where the edited
    // one's begins.
    std::u16string own;
    int offset = -1;
    for (CPicVeldsparText* container : chain) {
        if (container == edited)
            offset = static_cast<int>(own.size());
        own += VeldsparDozade::getTextInFlow(container, false, false).Str();
    }
    if (offset < 0)
        return out;
    // The laid-out texts one after the other (each ends with its
    // terminator, which holds no character).
    std::vector<LaidChar> laid;
    for (std::size_t k = 0; k < chain.size(); ++k)
        if (CPicText* text = chain[k]->StageText())
            for (int i = 0; i + 1 < text->GetLength() && static_cast<std::size_t>(i) < text->glyphs.size(); ++i)
                laid.push_back({static_cast<char16_t>(text->glyphs[static_cast<std::size_t>(i)].ch), k, i});
    // The two agree but for inline graphics, which have no place in the
    // laid-out texts, and paragraph ends, which a container boundary may
    // take or add: each character of the own texts that is laid out gets
    // its laid-out character.
    std::vector<int> match(own.size(), -1);
    for (std::size_t i = 0, j = 0; i < own.size() && j < laid.size();) {
        if (own[i] == laid[j].ch) {
            match[i++] = static_cast<int>(j++);
        } else if (own[i] == u'\uFFFC' || own[i] == u'\r') {
            ++i;
        } else if (laid[j].ch == u'\r') {
            ++j;
        } else {
            match[i++] = static_cast<int>(j++);
        }
    }
    const int size = static_cast<int>(VeldsparDozade::getTextInFlow(edited, false, false).GetLength());
    int from = std::clamp(VeldsparDozade::getStartSelection(edited), 0, size) + offset;
    int to = std::clamp(VeldsparDozade::getEndSelection(edited), 0, size) + offset;
    if (from > to)
        std::swap(from, to);
    auto shown = [&](std::size_t k, int a, int b) {
        return ShownSelection{chain[k], chain[k]->StageText(), a, b};
    };
    if (from == to) {
        // After the character before it in the container's own text, else
        // before the one after it.
        if (from > offset && match[static_cast<std::size_t>(from - 1)] >= 0) {
            const LaidChar& c = laid[static_cast<std::size_t>(match[static_cast<std::size_t>(from - 1)])];
            out.push_back(shown(c.container, c.index + 1, c.index + 1));
            return out;
        }
        for (int i = from; i < static_cast<int>(own.size()); ++i)
            if (match[static_cast<std::size_t>(i)] >= 0) {
                const LaidChar& c = laid[static_cast<std::size_t>(match[static_cast<std::size_t>(i)])];
                out.push_back(shown(c.container, c.index, c.index));
                return out;
            }
        // Nothing laid out after it: at the end of the last text, when
        // that is in the edited container or after it; an edited
        // container that holds no text shows its caret in its own box.
        const std::size_t editedAt =
            static_cast<std::size_t>(std::find(chain.begin(), chain.end(), edited) - chain.begin());
        if (!laid.empty() && laid.back().container >= editedAt) {
            const LaidChar& c = laid.back();
            out.push_back(shown(c.container, c.index + 1, c.index + 1));
        } else if (editedAt < chain.size() && chain[editedAt]->StageText()) {
            out.push_back(shown(editedAt, 0, 0));
        }
        return out;
    }
    // A range: in each container, from its first selected character to
    // after its last.
    for (int i = from; i < to; ++i) {
        const int j = match[static_cast<std::size_t>(i)];
        if (j < 0)
            continue;
        const LaidChar& c = laid[static_cast<std::size_t>(j)];
        if (!out.empty() && out.back().container == chain[c.container])
            out.back().to = c.index + 1;
        else
            out.push_back(shown(c.container, c.index, c.index + 1));
    }
    return out;
}

CPicText* CaretTextInChain(CPicVeldsparText* edited)
{
    const std::vector<ShownSelection> shown = SelectionInChain(edited);
    if (shown.size() != 1 || shown.front().from != shown.front().to)
        return nullptr;
    const ShownSelection& caret = shown.front();
    // Placed as the stage places it: the container's matrix, in by the
    // text's gutter of two pixels.
    caret.container->GetMatrix(&caret.text->matrix);
    caret.text->matrix.tx += 40;
    caret.text->matrix.ty += 40;
    caret.text->SetSelection(caret.from, caret.from);
    return caret.text;
}

} // namespace veldspar2classic
