// The matchers and replacers of the eight search types.
#include <algorithm>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "Components/UserProps.h"
#include "FindReplace/FindReplaceManager.h"
#include "FindReplace/FindReplaceModels.h"
#include "FindReplace/FindReplaceObjects_p.h"
#include "FindReplace/FindReplaceStringUtils.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeStyle.h"
#include "Library/LibraryController.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaElem.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/MediaVideoStream.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicVideoStream.h"
#include "ObjectStore/TextBehavior.h"
#include "ObjectStore/TextStyle.h"
#include "Utility/Localizer.h"
#include "AppMessages/AppDocuments.h"

namespace kestoauth {

using findreplace::EditPage;
using findreplace::kEditChangeFrame;
using findreplace::PageOf;
using findreplace::Text;
namespace strings = FindReplaceStringUtils;

namespace {

// These numbers name the kind of edit for each undoable step. They go to EditPage as plain
// integers, except kEditSwapSymbol, which is cast to EDIT_TYPE for a TransactionDescriptor.
constexpr int kEditTextChange = 163;
constexpr int kEditFillColor = 170;
constexpr int kEditStrokeColor = 95;
constexpr int kEditSwapSymbol = 47;
constexpr int kEditUndefined = 1;

// The characters that do not count as content: NextRun passes over a run made up only of them and
// trims them from both ends of the others.
bool IsControl(char16_t c)
{
    return c == 0 || c == u'\t' || c == u'\n' || c == u'\r';
}

CString FrameElement(CPicFrame* frame)
{
    // FrameNum() counts from zero and the row counts from one, so frame 0 reads '1'. The closing
    // quote is added here because the localized text holds only the opening one.
    return Text("$$$/IDS_FINDREPLACE_LOCATIONFRAME=Frame '") + CString::FromUtf8(std::to_string(frame->FrameNum() + 1)) +
           CString(u"'");
}

// The classic text of an object; rich text reports no style runs.
CPicText* ClassicText(CPicObj* object)
{
    // A null object, another kind of object and rich text all give null, so callers need this one
    // test before they touch glyphs or StyleOf.
    return object && object->IsPicText() && !object->IsPicVeldsparText() ? static_cast<CPicText*>(object) : nullptr;
}

// The style run of a classic text that holds `from`: [start, end).
void RunAt(CPicText& text, int from, int& start, int& end)
{
    // The run starts at `from` itself and is not extended backwards, so a search resumed inside a
    // run gets only its rest. With style indices 3, 3, 3, 5 and `from` 1 the result is [1, 3).
    start = from;
    end = from;
    // At or past the end the run stays empty, with start equal to end, which NextRun takes as the
    // end of its search.
    if (from >= text.nGlyphs)
        return;
    const int16_t style = text.glyphs[static_cast<size_t>(from)].styleIndex;
    // Runs are told apart by style index, not by what the styles hold, so neighbours with
    // different indices are separate runs even if they look alike.
    while (end < text.nGlyphs && text.glyphs[static_cast<size_t>(end)].styleIndex == style)
        ++end;
}

// A style run [start, end) and, within it, its characters without the
// leading and trailing control characters [first, last).
struct StyleRun {
    // start <= first <= last <= end holds for a run that NextRun accepts. A font search logs
    // [first, last) and resumes at end; a colour search logs the place of [start, end) but shows
    // the characters of [first, last).
    int start = 0, end = 0, first = 0, last = 0;
};

// The first style run at or after `from` that holds a character other than
// a control character and whose style `wanted` accepts.
template <class Wanted>
bool NextRun(CPicText& text, int from, Wanted wanted, StyleRun& run)
{
    // A negative `from` ends the search at once, so callers can pass the result of GetRawIndex
    // without testing it first.
    while (from >= 0 && from < text.nGlyphs) {
        RunAt(text, from, run.start, run.end);
        if (run.end <= run.start)
            return false;
        // Moving on before the tests means that a rejected run is not looked at twice and that the
        // loop advances on each pass.
        from = run.end;
        run.first = run.start;
        run.last = run.end;
        // In a run [0, 5) holding return, tab, 'a', 'b', return, this moves first to 2 and the
        // next loop moves last to 4, which leaves "ab".
        while (run.first < run.last && IsControl(text.glyphs[static_cast<size_t>(run.first)].ch))
            ++run.first;
        // The front is trimmed first. In a run of control characters alone, first has already
        // reached last, so this loop does nothing and the run is dropped by the test below.
        while (run.last > run.first && IsControl(text.glyphs[static_cast<size_t>(run.last - 1)].ch))
            --run.last;
        // One style stands for the whole run, since its characters share a style index, so asking
        // at run.start is enough.
        if (run.first < run.last && wanted(text.StyleOf(run.start)))
            return true;
    }
    return false;
}

// The paragraph and column of a raw index; the end of the text (after its
// closing return) counts as one column past its last character.
bool PositionOf(ITextBehavior& text, int raw, int& line, int& column)
{
    if (text.GetLineAndIndexForRawIndex(raw, line, column))
        return true;
    if (raw > 0 && raw == text.GetLength() && text.GetLineAndIndexForRawIndex(raw - 1, line, column)) {
        ++column;
        return true;
    }
    return false;
}

// The name comes from the two style flags alone, in fixed English words. FindNextFont compares it
// with SearchFontStyle(), so the spelling here has to agree with what that model returns.
CString StyleName(const CTextStyle& style)
{
    if (style.bold && style.italic)
        return CString(u"Bold Italic");
    if (style.bold)
        return CString(u"Bold");
    if (style.italic)
        return CString(u"Italic");
    return CString(u"Regular");
}

CString Characters(CPicText& text, int start, int end)
{
    std::u16string out;
    // The upper bound is cut off at nGlyphs, and an end at or before start gives an empty string.
    // A negative start is not caught, so callers must pass a valid one.
    for (int i = start; i < end && i < text.nGlyphs; ++i)
        out.push_back(text.glyphs[static_cast<size_t>(i)].ch);
    return CString(std::move(out));
}

// The text of the paragraph that holds `at`, control characters as blanks.
CString ParagraphText(CPicText& text, int at)
{
    // Both ends grow outwards from `at`. Only a return bounds a paragraph, so a line feed stays
    // inside it, and neither the return before nor the one after is part of the result.
    int start = at, end = at;
    while (start > 0 && text.glyphs[static_cast<size_t>(start - 1)].ch != u'\r')
        --start;
    while (end < text.nGlyphs && text.glyphs[static_cast<size_t>(end)].ch != u'\r')
        ++end;
    CString line = Characters(text, start, end);
    // The blanks go into the copy made for the log row; the glyphs of the text object keep their
    // control characters.
    strings::ReplaceControlCharacter(line);
    return line;
}

}  // namespace

bool FindReplaceManager::MatchText(const CString& text, const CString& find, bool matchCase, bool wholeWord,
                                   bool wildcard, int& start, int& end)
{
    // start and end are both input and output: on entry they give the place to search from, on
    // success the range of the match.
    strings::PatternOutcome outcome = strings::PatternOutcome::kSearched;
    const bool found = strings::MatchString(text, find, matchCase, wholeWord, wildcard, start, end, &outcome);
    // The flag is only ever raised here, not cleared, so one stopped pattern stays on record
    // through the later calls of the same search. The result of the call is still returned as it
    // came.
    if (outcome == strings::PatternOutcome::kStopped)
        m_patternStopped = true;
    return found;
}

// ---------------------------------------------------------------------------
// Code

bool FindReplaceManager::FindNextCode(kestopro::BaseDocument* document)
{
    CString text;
    if (!m_environment->GetScriptText(document, text))
        return false;
    // The null frame makes the row a document row: its type is taken from m_currentDocument, and
    // its object is null, which is how ReplaceCurrentCode later tells it from a frame script.
    return FindNextCode_Internal(text, nullptr);
}

// Finds one match at or after m_line and m_index, logs it and moves the resume position behind it.
// On each false return the resume position is left as it was.
bool FindReplaceManager::FindNextCode_Internal(const CString& code, CPicFrame* frame)
{
    if (!m_codeHeaderModel || !m_codeOptionsModel)
        return false;
    // The model is told of the wildcard option before its search string is read, so the string is
    // fetched under the current setting. FindNextText keeps the same order.
    m_codeHeaderModel->SetUseWildcard(m_codeOptionsModel->m_useWildcard);
    const CString& find = m_codeHeaderModel->FindString();
    if (find.IsEmpty())
        return false;
    int start = strings::GetRawIndexForLineAndIndex(code, m_line, m_index);
    // The resume position may lie exactly at the end of the code, but not beyond it. A position
    // that no longer exists in the text ends the search here.
    if (start < 0 || start > code.GetLength())
        return false;
    // MatchText reads the starting place from these two variables, so both must hold the resume
    // index before the call.
    int end = start;
    if (!MatchText(code, find, m_codeOptionsModel->m_matchCase, m_codeOptionsModel->m_wholeWord,
                   m_codeOptionsModel->m_useWildcard, start, end))
        return false;
    int line = 0, column = 0;
    if (!strings::GetLineAndIndexForRawIndex(code, start, &line, &column))
        return false;
    // The length is counted in raw characters and is added to the start column to give the end
    // column. A match at column 4 of length 3 is logged as 4 to 7, and ReplaceCurrentCode gets its
    // length back as 7 - 4.
    const int length = end - start;
    CString match = code.Mid(start, length);
    strings::ReplaceControlCharacter(match);
    CString type;
    CString suffix;
    // A frame decides the type before the document is asked, because the script of a frame belongs
    // to a drawing. A document that is neither of the two script kinds is listed as text.
    if (frame) {
        type = Text("$$$/private/IDS_FINDREPLACE_TYPE_FRAMESCRIPT=Frame Script");
        suffix = CString(u" -> ") + FrameElement(frame);
    } else if (kestopro::appdocuments::Is(m_currentDocument, kestopro::appdocuments::Kind::kActionScript)) {
        type = Text("$$$/private/IDS_FINDREPLACE_TYPE_AS=AS Document");
    } else if (kestopro::appdocuments::Is(m_currentDocument, kestopro::appdocuments::Kind::kScript)) {
        type = Text("$$$/private/IDS_FINDREPLACE_TYPE_JSKS=JSKS Document");
    } else {
        type = Text("$$$/private/IDS_FINDREPLACE_TYPE_TEXT=Text Document");
    }
    AddToLog(FindReplaceNavPoint::kCode, frame, strings::GetLine(code, line), match, type, line, column, line,
             column + length, nullptr, nullptr, nullptr, suffix);
    // Resuming at the end of the match keeps matches from overlapping: a search for "aa" in "aaaa"
    // finds 0 to 2 and then 2 to 4.
    m_line = line;
    m_index = column + length;
    return true;
}

void FindReplaceManager::MoveResumeAfterReplace(const FindReplaceNavPoint& entry, int delta)
{
    // A resume position on another line, or before the match on the same line, is not affected by
    // the edit. After a match at columns 4 to 7 is replaced by five characters, delta is 2 and a
    // resume column of 7 becomes 9, just behind the new text.
    if (delta != 0 && m_line == entry.m_endLine && m_index >= entry.m_endIndex)
        m_index += delta;
}

bool FindReplaceManager::ReplaceCurrentCode(FindReplaceNavPoint& entry)
{
    // True means that the row has been dealt with, by an edit or because its frame was passed.
    // False leaves the row open and the resume position alone.
    if (entry.m_kind != FindReplaceNavPoint::kCode || !m_codeHeaderModel)
        return false;
    // The flag is up only while NavigateTo runs. Keep the two assignments paired, with no return
    // between them, or it would stay set.
    m_navigating = true;
    NavigateTo(entry, false);
    m_navigating = false;
    const CString& replacement = m_codeHeaderModel->m_replaceString;
    const int length = entry.m_endIndex - entry.m_startIndex;
    // The text at the logged place must still be the match (control
    // characters compared as blanks, as logged).
    const auto stillThere = [&](const CString& code, int& start) {
        start = strings::GetRawIndexForLineAndIndex(code, entry.m_startLine, entry.m_startIndex);
        // The length comes from the row and may be negative or reach past a text that has since
        // grown shorter, so the range is checked before Mid reads it.
        if (start < 0 || length < 0 || start + length > code.GetLength())
            return false;
        CString now = code.Mid(start, length);
        strings::ReplaceControlCharacter(now);
        return now == entry.m_matchText;
    };
    bool changed = false;
    // Frames are compared by pointer, and the bound is tested first because m_cursor can equal
    // m_objects.size() once the last object is done.
    if (entry.m_object && entry.m_object->IsPicFrame() &&
        !(m_cursor < m_objects.size() && m_objects[m_cursor] == entry.m_object)) {
        // The search has moved on from that frame: nothing is replaced, and
        // the row is done with.
        entry.m_replaced = true;
        return true;
    }
    // A row without an object belongs to a script document. Its text is fetched afresh, so edits
    // made since the search are seen by stillThere before anything is written.
    if (!entry.m_object) {
        CString code;
        int start = 0;
        if (entry.m_document && m_environment->GetScriptText(entry.m_document, code) && stillThere(code, start))
            changed = m_environment->ReplaceScriptText(entry.m_document, start, start + length, replacement);
    } else if (entry.m_object->IsPicFrame() && m_cursor < m_objects.size() && m_objects[m_cursor] == entry.m_object) {
        auto* frame = static_cast<CPicFrame*>(entry.m_object);
        const CString code = frame->Actions().GetActionText();
        int start = 0;
        if (stillThere(code, start)) {
            // The action text is replaced as a whole, so the new script is put together first:
            // with a match at 4 to 7 it is the first four characters, the replacement, and the old
            // text from 7 on.
            const CString next = code.Left(start) + replacement + code.Mid(start + length);
            changed = EditPage(frame, kEditChangeFrame, [&] {
                // The undo state is saved before the text changes, inside the edit, so that it
                // holds the old script and belongs to this step.
                frame->SaveUndo();
                frame->Actions().ReplaceActionText(next, false);
            });
        }
    }
    if (!changed)
        return false;
    m_replaceChanged = true;
    // This runs only after a successful edit. Moving the resume position without one would make
    // the next search skip or repeat characters.
    MoveResumeAfterReplace(entry, replacement.GetLength() - length);
    entry.m_replaced = true;
    return true;
}

// ---------------------------------------------------------------------------
// Text

bool FindReplaceManager::FindNextText()
{
    // One object is searched in two stages: stage 0 covers frame labels, layer names and component
    // values, stage 1 its text contents. Each call logs at most one match and leaves its resume
    // state in m_stage, m_line, m_index and, for components, m_paramIndex and m_valueIndex.
    if (!m_textHeaderModel || !m_textOptionsModel || m_cursor >= m_objects.size())
        return false;
    const FindReplaceTextOptionsModel& options = *m_textOptionsModel;
    m_textHeaderModel->SetUseWildcard(options.m_useWildcard);
    const CString& find = m_textHeaderModel->FindString();
    if (find.IsEmpty())
        return false;
    LogUsage(CString(u"Find and Replace searched for: Text"));
    CPicObj* object = m_objects[m_cursor];
    const auto match = [&](const CString& text, int from, int& start, int& end) {
        start = from;
        end = from;
        return MatchText(text, find, options.m_matchCase, options.m_wholeWord, options.m_useWildcard, start, end);
    };
    // A label or a layer name: one line searched from the resume column.
    const auto inName = [&](int kind, const CString& name, const char* type) {
        int start = 0, end = 0;
        // In stage 0 m_index is a column in the name, so a second call goes on behind the match
        // found before. When the name holds no more, the search falls through to stage 1.
        if (!match(name, m_index, start, end))
            return false;
        AddToLog(kind, object, name, name.Mid(start, end - start), Text(type), 0, start, 0, end, nullptr, nullptr,
                 nullptr);
        m_line = 0;
        m_index = end;
        return true;
    };
    // With the option off the names are passed over, but the switch to stage 1 below still takes
    // place.
    if (m_stage == 0 && options.m_framesLayersParameters) {
        int start = 0, end = 0;
        if (object->IsPicFrame() && static_cast<CPicFrame*>(object)->HasLabel()) {
            if (inName(FindReplaceNavPoint::kFrameLabel, static_cast<CPicFrame*>(object)->GetLabel(),
                       "$$$/IDS_FINDREPLACE_TYPEFRAMELABEL=Frame Label"))
                return true;
        } else if (object->IsPicLayer() && !static_cast<CPicLayer*>(object)->GetName().IsEmpty()) {
            if (inName(FindReplaceNavPoint::kLayerName, static_cast<CPicLayer*>(object)->GetName(),
                       "$$$/IDS_FINDREPLACE_TYPELAYERLABEL=Layer Label"))
                return true;
        } else if (object->IsPicSymbol()) {
            const CUserProps& props = static_cast<CPicSymbol*>(object)->GetPropertyInstance().m_instanceProps;
            // The search goes on from the parameter and value of the last match. Resumed at
            // parameter 2, value 1, column 5, it looks at that value from column 5, then at value
            // 2 from column 0, then at parameter 3 from value 0.
            for (int p = m_paramIndex; p < props.GetCount(); ++p) {
                const ValueInfo& value = props[p].m_value;
                // A value with a count of zero still gets one pass, in which its text is read by
                // GetValue() without an index.
                const int count = std::max(1, value.GetCount());
                // Only the parameter being resumed starts at m_valueIndex. Using it for later
                // parameters would skip their first values.
                for (int v = p == m_paramIndex ? m_valueIndex : 0; v < count; ++v) {
                    const CString text = value.GetCount() > 0 ? value.GetValue(v) : value.GetValue();
                    // The resume column counts only for the very value in which the last match was
                    // found; every other value is searched from its start.
                    const int from = (p == m_paramIndex && v == m_valueIndex) ? m_index : 0;
                    if (match(text, from, start, end)) {
                        AddToLog(FindReplaceNavPoint::kComponentValue, object, text, text.Mid(start, end - start),
                                 Text("$$$/IDS_FINDREPLACE_TYPECOMPDATA=Component Data"), 0, start, 0, end, nullptr,
                                 nullptr, nullptr);
                        // m_stage stays 0 and the two indices name this value, so the next call
                        // looks for a further match in the same value before going on.
                        m_line = 0;
                        m_index = end;
                        m_paramIndex = p;
                        m_valueIndex = v;
                        return true;
                    }
                }
            }
        }
    }
    // The resume position has to be cleared here: up to now m_index counted characters of a name,
    // and in stage 1 it would be taken for a column of the text and skip its beginning.
    if (m_stage == 0) {
        m_stage = 1;
        m_line = m_index = m_paramIndex = m_valueIndex = 0;
    }
    ITextBehavior* behavior = object->GetTextBehavior();
    if (!options.m_textFieldContents || !behavior)
        return false;
    // `raw` is the base for the match, whose offsets count from the start of `rest`. With raw 12
    // and a match at 3 to 7, the match lies at raw indices 15 to 19 of the whole text.
    const int raw = behavior->GetRawIndex(m_line, m_index);
    CString rest;
    if (raw < 0 || !behavior->GetTextAfterParagraphPosition(m_line, m_index, rest))
        return false;
    int start = 0, end = 0;
    if (!match(rest, 0, start, end))
        return false;
    int startLine = 0, startIndex = 0, endLine = 0, endIndex = 0;
    // PositionOf is used because the match may reach the very end of the text, which has no
    // character of its own to look up. Start and end are converted separately, as a match can span
    // paragraphs.
    if (!PositionOf(*behavior, raw + start, startLine, startIndex) ||
        !PositionOf(*behavior, raw + end, endLine, endIndex))
        return false;
    const CString matched = rest.Mid(start, end - start);
    // The row shows text made from the match itself, while the full match is kept beside it, since
    // ReplaceCurrentText takes the length it removes from there.
    AddToLog(FindReplaceNavPoint::kTextField, object, strings::RowText(matched, 20), matched,
             Text("$$$/IDS_FINDREPLACE_TYPETEXT=Text"), startLine, startIndex, endLine, endIndex, nullptr, nullptr,
             nullptr);
    m_line = endLine;
    m_index = endIndex;
    return true;
}

bool FindReplaceManager::ReplaceCurrentText(FindReplaceNavPoint& entry)
{
    if (!m_textHeaderModel || !entry.m_object)
        return false;
    const CString& replacement = m_textHeaderModel->m_replaceText;
    // The change in length, positive when the text grows. It is used to shift the resume position
    // after the edit.
    const int delta = replacement.GetLength() - entry.m_matchText.GetLength();
    CPicObj* object = entry.m_object;
    // The resume position refers to the object under the cursor. If the search has gone on to
    // another object, it must not be shifted by an edit to this one.
    const bool underIterator = m_cursor < m_objects.size() && m_objects[m_cursor] == object;
    // The label or name with the match replaced; false when the text no
    // longer holds the match where it was found.
    const auto spliced = [&](const CString& text, CString& out) {
        // The bounds are tested before the text is cut. For "Layer 1" with the match "Layer" at 0
        // to 5 and the replacement "Ink", the result is "Ink 1"; if the name has been changed
        // meanwhile, nothing is written.
        if (entry.m_startIndex < 0 || entry.m_endIndex < entry.m_startIndex || entry.m_endIndex > text.GetLength() ||
            text.Mid(entry.m_startIndex, entry.m_endIndex - entry.m_startIndex) != entry.m_matchText)
            return false;
        out = text.Left(entry.m_startIndex) + replacement + text.Mid(entry.m_endIndex);
        return true;
    };
    switch (entry.m_kind) {
    case FindReplaceNavPoint::kTextField: {
        ITextBehavior* behavior = object->GetTextBehavior();
        if (!behavior || entry.m_startLine < 0 || entry.m_endLine < entry.m_startLine)
            return false;
        // Both raw indices are taken before the edit, because afterwards the old lines and columns
        // may point to other characters.
        const int start = behavior->GetRawIndex(entry.m_startLine, entry.m_startIndex);
        const int resume = underIterator ? behavior->GetRawIndex(m_line, m_index) : -1;
        if (!EditPage(object, kEditTextChange, [&] {
                object->SaveUndo(CPicObj::kUndoStateChange);
                behavior->ReplaceText(replacement, entry.m_startLine, entry.m_startIndex, entry.m_endLine,
                                      entry.m_endIndex);
            }))
            return false;
        m_replaceChanged = true;
        // Only a resume position at or behind the start of the match moves. With the match at 15
        // to 19, six new characters and the search resuming at 19, delta is 2 and the search goes
        // on from 21, so it does not search the replacement itself.
        if (underIterator && delta != 0 && resume >= start) {
            int line = 0, column = 0;
            if (behavior->GetLineAndIndexForRawIndex(resume + delta, line, column)) {
                m_line = line;
                m_index = column;
            }
        }
        entry.m_replaced = true;
        return true;
    }
    case FindReplaceNavPoint::kLayerName: {
        auto* layer = static_cast<CPicLayer*>(object);
        CString name;
        if (!layer->IsPicLayer() || !spliced(layer->GetName(), name))
            return false;
        if (!EditPage(layer, kEditTextChange, [&] { layer->SetName(name, false); }))
            return false;
        break;
    }
    case FindReplaceNavPoint::kFrameLabel: {
        auto* frame = static_cast<CPicFrame*>(object);
        CString label;
        if (!frame->IsPicFrame() || !frame->HasLabel() || !spliced(frame->GetLabel(), label))
            return false;
        // The label type is read before the edit and handed back with the new text, so that only
        // the wording of the label changes.
        const int type = frame->GetLabelType();
        if (!EditPage(frame, kEditTextChange, [&] {
                frame->SaveUndo();
                frame->SetLabel(label, type);
            }))
            return false;
        break;
    }
    default:
        // Component values are not replaced; the row stays open.
        return true;
    }
    m_replaceChanged = true;
    // Layer names and frame labels share this ending; text fields have returned above with a shift
    // in raw indices. In stage 1 m_index no longer refers to the name, so it is left alone. In the
    // "Layer" to "Ink" example the column goes from 5 to 3.
    if (underIterator && m_stage == 0 && m_index >= entry.m_startIndex && m_index <= entry.m_endIndex)
        m_index += delta;
    entry.m_replaced = true;
    return true;
}

// ---------------------------------------------------------------------------
// Fonts and colours

bool FindReplaceManager::FindNextFont()
{
    if (!m_fontHeaderModel || m_cursor >= m_objects.size())
        return false;
    // Objects that are not classic text have no style runs to test, so they yield no font match.
    CPicText* text = ClassicText(m_objects[m_cursor]);
    if (!text)
        return false;
    const FindReplaceFontHeaderModel& font = *m_fontHeaderModel;
    const int minimum = static_cast<int>(font.m_findMinSize), maximum = static_cast<int>(font.m_findMaxSize);
    // Each condition counts only if its switch is on, and those that are on must all hold. With
    // all three off, every run with visible characters qualifies.
    const auto qualifies = [&](const CTextStyle& style) {
        // The run's size in twentieths, against the whole-point bounds.
        if (font.m_findSizeOn && (style.size < minimum * 20 || style.size > maximum * 20))
            return false;
        if (font.m_findFontOn && style.GetFontName() != font.SearchFontName())
            return false;
        // A generic device font passes the style condition whatever its bold and italic flags are.
        if (font.m_findStyleOn && StyleName(style) != font.SearchFontStyle() && !style.IsGenericDeviceFont())
            return false;
        return true;
    };
    StyleRun run;
    if (!NextRun(*text, text->GetRawIndex(m_line, m_index), qualifies, run))
        return false;
    int startLine = 0, startIndex = 0, endLine = 0, endIndex = 0, nextLine = 0, nextIndex = 0;
    // Three places are needed: the trimmed run for the row, and the end of the whole run for the
    // resume position. Resuming at run.last would leave the trailing control characters to be gone
    // through again.
    if (!PositionOf(*text, run.first, startLine, startIndex) || !PositionOf(*text, run.last, endLine, endIndex) ||
        !PositionOf(*text, run.end, nextLine, nextIndex))
        return false;
    AddToLog(FindReplaceNavPoint::kTextField, text, ParagraphText(*text, run.first),
             Characters(*text, run.first, run.last), Text("$$$/IDS_FINDREPLACE_TYPETEXT=Text"), startLine, startIndex,
             endLine, endIndex, nullptr, nullptr, nullptr);
    m_line = nextLine;
    m_index = nextIndex;
    return true;
}

bool FindReplaceManager::ReplaceCurrentFont(FindReplaceNavPoint& entry)
{
    CPicText* text = ClassicText(entry.m_object);
    if (!m_fontHeaderModel || !text || entry.m_kind != FindReplaceNavPoint::kTextField)
        return false;
    const FindReplaceFontHeaderModel& font = *m_fontHeaderModel;
    // A zero key stands for no font change, whether the switch is off or the model has no key to
    // give.
    const uint32_t key = font.m_replaceFontOn ? font.ReplaceFontKey() : 0;
    const int size = font.m_replaceSizeOn ? static_cast<int>(font.m_replaceSize) : -1;
    CTextStyle style;
    uint32_t mask = 0;
    if (key != 0) {
        style.StyleSetFontKey(key);
        mask |= CTextStyle::kFont;
    }
    if (size > 0) {
        // Sizes are stored in twentieths, so 14 points become 280. The cap matters because the
        // field has 16 bits: 3277 points would be 65540 and wrap round to 4.
        style.size = static_cast<uint16_t>(std::min(size * 20, 0xFFFF));
        mask |= CTextStyle::kSize;
    }
    const int start = text->GetRawIndex(entry.m_startLine, entry.m_startIndex);
    const int end = text->GetRawIndex(entry.m_endLine, entry.m_endIndex);
    // An empty, reversed or outlying range means that the text has changed since the search. The
    // row then stays open.
    if (start < 0 || end <= start || end > text->nGlyphs)
        return false;
    // The same font and no size: the run keeps its style, and the match is
    // done with (no step).
    if (mask == 0) {
        entry.m_replaced = true;
        return true;
    }
    if (!EditPage(text, kEditTextChange, [&] {
            text->SaveUndo(CPicObj::kUndoStateChange);
            // The mask tells which fields of `style` to apply. The other fields hold only the
            // defaults of a fresh CTextStyle and must not be named in it.
            text->DoApplyStyle(&style, mask, start, end);
            text->Invalidate(CPicObj::kInvalidateSelf);
        }))
        return false;
    m_replaceChanged = true;
    entry.m_replaced = true;
    return true;
}

bool FindReplaceManager::FindNextColor()
{
    // Text gives one row per style run. A shape gives at most two, first for its fills and then
    // for its strokes, and m_stage remembers between calls which of them is due.
    if (!m_colorHeaderModel || !m_colorOptionsModel || m_cursor >= m_objects.size())
        return false;
    CPicObj* object = m_objects[m_cursor];
    const SRGB wanted = m_colorHeaderModel->m_findColor;
    const FindReplaceColorOptionsModel& options = *m_colorOptionsModel;
    // While text is searched, an object with a text behavior is settled in this branch, also when
    // it is rich text or has no run left. With the option off it goes on to the shape test.
    if (options.m_searchText && object->GetTextBehavior()) {
        CPicText* text = ClassicText(object);
        StyleRun run;
        if (!text || !NextRun(*text, text->GetRawIndex(m_line, m_index),
                              [&](const CTextStyle& style) { return style.color.all == wanted.all; }, run))
            return false;
        int startLine = 0, startIndex = 0, endLine = 0, endIndex = 0;
        // The row covers the whole run, not the trimmed one, so a replacement also colours the
        // control characters at its ends.
        if (!PositionOf(*text, run.start, startLine, startIndex) || !PositionOf(*text, run.end, endLine, endIndex))
            return false;
        AddToLog(FindReplaceNavPoint::kTextField, text, ParagraphText(*text, run.start),
                 Characters(*text, run.first, run.last), Text("$$$/IDS_FINDREPLACE_TYPETEXTCOLOR=Text Color"),
                 startLine, startIndex, endLine, endIndex, nullptr, nullptr, nullptr);
        m_line = endLine;
        m_index = endIndex;
        return true;
    }
    if (!object->IsPicShape())
        return false;
    SHAPE* shape = &static_cast<CPicShape*>(object)->shape;
    bool logged = false;
    if (options.m_searchFills) {
        SHAPE_CONTOUR_ITER walk;
        ShapeContourIterInit(&walk, shape);
        while (SHAPE_CONTOUR* contour = ShapeContourIterNext(&walk)) {
            SHAPE_FILL fill{};
            ShapeGetFill(shape, contour->fill, &fill);
            // Only solid fills of exactly the wanted colour count. A zero index part means that
            // the contour has no fill, so the style read for it is not used.
            if (!(contour->fill & styleIndexMask) || fill.style != SHAPE_FILL::fillSolid || fill.color.all != wanted.all)
                continue;
            // In stage 1 the fill has been logged by the call before and must not be logged again.
            if (m_stage == 0) {
                AddToLog(FindReplaceNavPoint::kShapeColor, object, CString(), CString(),
                         Text("$$$/IDS_FINDREPLACE_TYPEFILLCOLOR=Shape Fill Color"), -1, -1, -1, -1, &wanted, nullptr,
                         nullptr);
                logged = true;
            }
            // One matching contour is enough: there is a single fill row for the shape, and
            // ReplaceCurrentColor recolours every matching contour from it.
            break;
        }
    }
    // If a fill was logged in this call, the strokes wait for the next one, so each call adds a
    // single row. In stage 1 the strokes are always looked at.
    if (options.m_searchStrokes && !(logged && m_stage != 1)) {
        QTREE_ITER iter;
        QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
        while (SHAPE_EDGE* edge = ShapeEdgeIterNext(&iter)) {
            if (!(edge->line & styleIndexMask))
                continue;
            SHAPE_LINE line{};
            ShapeGetLine(shape, edge->line, &line);
            if (line.fill.color.all != wanted.all)
                continue;
            AddToLog(FindReplaceNavPoint::kShapeColor, object, CString(), CString(),
                     Text("$$$/IDS_FINDREPLACE_TYPESTROKECOLOR=Shape Stroke Color"), -1, -1, -1, -1, nullptr, &wanted,
                     nullptr);
            logged = true;
            // With its stroke logged the shape has nothing more to give, also when no fill came
            // before. Stage 1 makes the code below move on to the next object.
            m_stage = 1;
            break;
        }
    }
    if (!logged)
        return false;
    // A shape with both colours logs its fill in the first call and goes to stage 1; the second
    // call logs the stroke and advances the cursor. If only the fill matches, the second call logs
    // nothing and returns false.
    if (m_stage == 1) {
        ++m_cursor;
        ResetResume();
    } else {
        ++m_stage;
    }
    return true;
}

bool FindReplaceManager::ReplaceCurrentColor(FindReplaceNavPoint& entry)
{
    // Colours are replaced only while a stage view is active; without one the row stays open.
    if (!m_environment->GetActiveStageView() || !m_colorHeaderModel)
        return false;
    const SRGB replacement = m_colorHeaderModel->m_replaceColor;
    CPicObj* object = entry.m_object;
    if (entry.m_kind == FindReplaceNavPoint::kTextField) {
        CPicText* text = ClassicText(object);
        if (!text)
            return false;
        const int start = text->GetRawIndex(entry.m_startLine, entry.m_startIndex);
        const int end = text->GetRawIndex(entry.m_endLine, entry.m_endIndex);
        if (start < 0 || end <= start || end > text->nGlyphs)
            return false;
        CTextStyle style;
        // Only the colour is set and only kColor is named below, so the font and size of the run
        // are kept.
        style.color = replacement;
        if (!EditPage(text, kEditTextChange, [&] {
                text->SaveUndo(CPicObj::kUndoStateChange);
                text->DoApplyStyle(&style, CTextStyle::kColor, start, end);
                text->Invalidate(CPicObj::kInvalidateSelf);
            }))
            return false;
        m_replaceChanged = true;
        entry.m_replaced = true;
        return true;
    }
    if (entry.m_kind != FindReplaceNavPoint::kShapeColor || !object || !object->IsPicShape())
        return false;
    SHAPE* shape = &static_cast<CPicShape*>(object)->shape;
    // Under a held page update the step still simplifies the shape and
    // closes its edit, as the end of the step would.
    const auto closeHeldEdit = [&] {
        if (m_holdingUpdates)
            static_cast<CPicShape*>(object)->CloseShapeEdit();
    };
    bool changed = false;
    if (entry.m_hasFillColor) {
        changed = EditPage(object, kEditFillColor, [&] {
            object->SaveUndo(CPicObj::kUndoStateChange);
            // The matching contours are collected first and changed afterwards, so that the walk
            // does not run over a shape whose fills are changing under it.
            std::vector<SHAPE_CONTOUR*> matching;
            SHAPE_CONTOUR_ITER walk;
            ShapeContourIterInit(&walk, shape);
            while (SHAPE_CONTOUR* contour = ShapeContourIterNext(&walk)) {
                SHAPE_FILL fill{};
                ShapeGetFill(shape, contour->fill, &fill);
                // The comparison uses the colour stored in the row, not the one now in the header
                // model, so a later change of the search colour does not alter what this row
                // replaces.
                if ((contour->fill & styleIndexMask) && fill.style == SHAPE_FILL::fillSolid &&
                    fill.color.all == entry.m_fillColor.all)
                    matching.push_back(contour);
            }
            for (SHAPE_CONTOUR* contour : matching) {
                // The complete fill is read back and only its colour changed before an index is
                // asked for. Index 0 means that the shape has none to offer, and the contour then
                // keeps its old fill.
                SHAPE_FILL fill{};
                ShapeGetFill(shape, contour->fill, &fill);
                fill.color = replacement;
                const uint16_t index = ShapeFindFill(shape, &fill);
                // The field holds a style index together with a selection bit. The old bit is
                // carried over, so a selected contour going from index 2 to index 5 stays
                // selected.
                if (index != 0)
                    ShapeContourSetFill(shape, contour, static_cast<uint16_t>(index | (contour->fill & styleSelectBit)));
            }
            // This has to happen inside the edit, so that the clean-up of the shape belongs to the
            // same step as the new colours.
            closeHeldEdit();
        });
    } else if (entry.m_hasStrokeColor) {
        changed = EditPage(object, kEditStrokeColor, [&] {
            object->SaveUndo(CPicObj::kUndoStateChange);
            QTREE_ITER iter;
            QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
            while (SHAPE_EDGE* edge = ShapeEdgeIterNext(&iter)) {
                if (!(edge->line & styleIndexMask))
                    continue;
                SHAPE_LINE line{};
                ShapeGetLine(shape, edge->line, &line);
                if (line.fill.color.all != entry.m_strokeColor.all)
                    continue;
                // The line was read with all its settings, so changing the colour alone keeps the
                // rest of the stroke. An edge for which no index is found is passed over.
                line.fill.color = replacement;
                const uint16_t index = ShapeFindLine(shape, &line);
                if (index == 0)
                    continue;
                // ShapeEdgeChange is called while the edge still carries its old line; the new
                // index is written only after that, again with the selection bit kept.
                ShapeEdgeChange(shape, edge);
                edge->line = static_cast<uint16_t>(index | (edge->line & styleSelectBit));
            }
            closeHeldEdit();
        });
    }
    // This also catches a row with neither a fill nor a stroke colour, for which no edit was
    // tried.
    if (!changed)
        return false;
    m_replaceChanged = true;
    object->Invalidate(CPicObj::kInvalidateSelf);
    entry.m_replaced = true;
    return true;
}

// ---------------------------------------------------------------------------
// Symbols, sounds, videos and bitmaps

CLibraryItem* FindReplaceManager::ItemOf(CPicObj* object) const
{
    // Without a current drawing or its library the answer is null, which the name test in
    // FindNextLibraryItem treats as no match.
    CSketchDoc* drawing = CurrentDrawing();
    CLibraryController* library = drawing ? drawing->GetLibraryController() : nullptr;
    return library ? library->FindInLibrary(object) : nullptr;
}

bool FindReplaceManager::FindNextLibraryItem()
{
    // Tests only the object under the cursor and moves neither the cursor nor the resume position.
    // Going on to the next object is up to the caller; otherwise the same object would be logged
    // again.
    if (!m_libraryHeaderModel || m_cursor >= m_objects.size())
        return false;
    const CString& wanted = m_libraryHeaderModel->SelectedSearchName();
    if (wanted.IsEmpty())
        return false;
    CPicObj* object = m_objects[m_cursor];
    const auto named = [&](CLibraryItem* item) {
        if (!item)
            return false;
        CString name;
        item->GetNameForLibrary(name);
        return name == wanted;
    };
    // Zero stands for no match, so the nav point kinds used below must all be nonzero.
    int kind = 0;
    CMediaElem* bits = nullptr;
    const char* type = nullptr;
    switch (m_searchType) {
    case kSearchSymbol:
        // A symbol instance knows its library page itself; sound objects, videos and bitmaps are
        // looked up through ItemOf.
        if (object->IsPicSymbol() && named(static_cast<CPicSymbol*>(object)->GetLibraryPage())) {
            kind = FindReplaceNavPoint::kSymbol;
            type = "$$$/IDS_FINDREPLACE_TYPESYMBOL=Symbol";
        }
        break;
    case kSearchSound:
        // A sound can sit on a frame, which names it directly, or be an object of its own. Both
        // give the same kind of row, though only a frame's sound can be replaced.
        if ((object->IsPicFrame() && named(static_cast<CPicFrame*>(object)->GetSound())) ||
            (object->IsPicSound() && named(ItemOf(object)))) {
            kind = FindReplaceNavPoint::kSound;
            type = "$$$/IDS_FINDREPLACE_TYPESOUND=Sound";
        }
        break;
    case kSearchVideo:
        if (object->IsPicVideoStream() && named(ItemOf(object))) {
            kind = FindReplaceNavPoint::kVideo;
            type = "$$$/IDS_FINDREPLACE_TYPEVIDEO=Video";
        }
        break;
    default:
        if (object->IsPicBitmap() && named(ItemOf(object))) {
            kind = FindReplaceNavPoint::kBitmap;
            type = "$$$/IDS_FINDREPLACE_TYPEBITMAP=Bitmap";
        } else if (object->IsPicShape()) {
            SHAPE* shape = &static_cast<CPicShape*>(object)->shape;
            SHAPE_CONTOUR_ITER walk;
            ShapeContourIterInit(&walk, shape);
            while (SHAPE_CONTOUR* contour = ShapeContourIterNext(&walk)) {
                SHAPE_FILL fill{};
                ShapeGetFill(shape, contour->fill, &fill);
                // A shape counts as a use of the bitmap as soon as one of its fills shows it. The
                // loop stops there, so several such fills still give one row, and the media goes
                // into the row with it.
                if ((fill.style & SHAPE_FILL::fillBitmapBit) && fill.media && named(fill.media)) {
                    kind = FindReplaceNavPoint::kBitmap;
                    bits = fill.media;
                    type = "$$$/IDS_FINDREPLACE_TYPEBITMAP=Bitmap";
                    break;
                }
            }
        }
        break;
    }
    if (!kind)
        return false;
    AddToLog(kind, object, wanted, wanted, Text(type), -1, -1, -1, -1, nullptr, nullptr, bits);
    return true;
}

CLibraryItem* FindReplaceManager::ReplacementItem() const
{
    CSketchDoc* drawing = CurrentDrawing();
    CLibraryController* library = drawing ? drawing->GetLibraryController() : nullptr;
    if (!library || !m_libraryHeaderModel)
        return nullptr;
    // The name alone does not settle the choice: an item of the right name but the wrong kind is
    // passed over and the search goes on, so a sound and a bitmap may share a name.
    const CString& wanted = m_libraryHeaderModel->SelectedReplaceName();
    const TVectorOfLibraryItems items = library->GetItems();
    for (CLibraryItem* item : items) {
        CString name;
        item->GetNameForLibrary(name);
        if (name != wanted)
            continue;
        if (m_searchType == kSearchSymbol) {
            if (item->IsLibraryDocumentPage())
                return item;
            continue;
        }
        auto* media = item->IsLibraryMediaElem() ? dynamic_cast<CMediaElem*>(item) : nullptr;
        if (!media)
            continue;
        if ((m_searchType == kSearchSound && media->IsMediaSound()) ||
            (m_searchType == kSearchVideo && media->IsMediaVideoStream()) ||
            (m_searchType == kSearchBitmap && media->IsMediaBits()))
            return item;
    }
    // Null tells ReplaceCurrentLibraryItem that there is nothing to put in place, and it then uses
    // up the press without an edit.
    return nullptr;
}

bool FindReplaceManager::ReplaceCurrentLibraryItem(FindReplaceNavPoint& entry)
{
    CSketchView* view = m_environment->GetActiveStageView();
    if (!view)
        return false;
    // With a stage view the press is used up, also when nothing changes:
    // no item of the name, a sound object or a shape's bitmap fill.
    CPicObj* object = entry.m_object;
    CLibraryItem* item = ReplacementItem();
    if (!object || !item)
        return true;
    // The step is named by the new item's library path.
    CString path;
    item->GetLibraryPath(path);
    // The descriptor serves the symbol, video and bitmap cases. The sound case passes a plain edit
    // number and so does not carry the library path.
    TransactionDescriptor swap(static_cast<EDIT_TYPE>(kEditSwapSymbol));
    swap.SetArguments(1, path);
    bool changed = false;
    switch (m_searchType) {
    case kSearchSymbol:
        if (entry.m_kind == FindReplaceNavPoint::kSymbol && object->IsPicSymbol()) {
            auto* page = dynamic_cast<CDocumentPage*>(item);
            auto* instance = static_cast<CPicSymbol*>(object);
            // A symbol never takes the place of an instance on its own
            // timeline or inside it.
            CDocumentPage* owner = PageOf(object);
            CPicPage* content = page ? page->GetContent() : nullptr;
            // If symbol A contains B and the instance lies on B's timeline, putting A there would
            // make B contain itself by way of A. A page without content cannot close such a loop
            // and passes.
            const bool safe = page && owner && page != owner && !(content && content->CheckCycle(owner));
            // The symbol the instance already uses needs no change; its
            // row is done with all the same (and Replace All counts no change).
            if (safe && page == instance->GetLibraryPage())
                entry.m_replaced = true;
            else if (safe)
                changed = EditPage(object, swap, [&] {
                    // The instance lets go of its old symbol before it takes the new one, and both
                    // happen in one edit, so a single undo brings the old symbol back.
                    instance->Detach();
                    instance->Attach(page);
                });
            if (changed)
                entry.m_replaced = true;
        }
        break;
    case kSearchSound:
        if (entry.m_kind == FindReplaceNavPoint::kSound && object->IsPicFrame()) {
            auto* frame = static_cast<CPicFrame*>(object);
            auto* sound = dynamic_cast<CMediaSound*>(item);
            // Setting the sound that the frame already has would leave an undo step with no
            // effect, so it is passed over. The video and bitmap cases test for this too.
            if (sound && sound != frame->GetSound())
                changed = EditPage(object, kEditUndefined, [&] {
                    frame->SaveUndo();
                    frame->SetSound(sound);
                });
        }
        break;
    case kSearchVideo:
        if (entry.m_kind == FindReplaceNavPoint::kVideo && object->IsPicVideoStream()) {
            auto* video = static_cast<CPicVideoStream*>(object);
            auto* stream = dynamic_cast<CMediaVideoStream*>(item);
            if (stream && stream != video->MediaVideoStream()) {
                changed = EditPage(object, swap, [&] { video->SetVideoStream(stream); });
                // PostInit runs after the edit has gone through and outside its callback, when the
                // object already refers to the new stream.
                if (changed)
                    video->PostInit(true);
            }
        }
        break;
    default:
        if (entry.m_kind == FindReplaceNavPoint::kBitmap && object->IsPicBitmap()) {
            auto* bitmap = static_cast<CPicBitmap*>(object);
            auto* bits = dynamic_cast<CMediaBits*>(item);
            if (bits && bits != bitmap->GetBits())
                changed = EditPage(object, swap, [&] { bitmap->SetBits(bits); });
        }
        break;
    }
    // Only a real change sets m_replaceChanged and asks for a redraw, first of the object and then
    // of the view.
    if (changed) {
        m_replaceChanged = true;
        object->Invalidate(CPicObj::kInvalidateSelf);
        view->InvalidateDocRect(nullptr, false, false);
    }
    return true;
}

}  // namespace kestoauth
