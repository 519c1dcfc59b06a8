// The content of a classic text as plain text, as printable text and as the
// HTML subset of the player's text fields, and the choices the SWF export
// makes from it.
#include <cstdio>
#include <vector>

#include "FontManagement/FontManagerBase.h"
#include "ObjectStore/DrawContext.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicText_p.h"
#include "ObjectStore/TextStyle_p.h"

using pictext_detail::kReturn;
using pictext_detail::kSpace;

namespace {

// Looks through the whole style table, so a style with a url counts even if no glyph uses it.
bool HasLink(const CPicText& t) {
  for (const CTextStyle& s : t.styles)
    if (!s.url.IsEmpty())
      return true;
  return false;
}

// Counts the style indices the glyphs really use, not the size of the style table: indices 0, 1, 0
// give 2, and a text without glyphs gives 0.
int DistinctStyles(const CPicText& t) {
  std::vector<int> seen;
  for (int i = 0; i < t.nGlyphs; ++i) {
    const int index = t.glyphs[size_t(i)].styleIndex;
    bool known = false;
    for (int s : seen)
      known = known || s == index;
    if (!known)
      seen.push_back(index);
  }
  return int(seen.size());
}

// A copy of the style on its resolved face, folded into the regular face
// with bold and italic flags: whether the run looks bold or italic.
CTextStyle FoldedFace(const CTextStyle& style, bool shared, bool chain) {
  CTextStyle face = style;
  face.StyleSetFont(style.GetRealFontName(true, shared, chain));
  face.chainFontKey = 0;
  // The key set by the resolved name is put back after the bold and italic lookup, so the lookup
  // can change the flags but not which font the copy refers to.
  const uint32_t key = face.fontKey;
  if (FontaroFontManagerBase* fonts = FontaroFontManagerBase::PeekInstance(); fonts && fonts->IsInstalled())
    fonts->GetBoldItalicIntoStyle(face);
  face.fontKey = key;
  return face;
}

// Closes what a run opened inside its font tag, in reverse order: italic, bold, link, then the
// underline around a scripted link. The font tags are left to the caller, which may keep them open
// for the next run.
void FinishHtmlStyle(CString& out, const CTextStyle& style, bool scriptedLinks, bool allowChain) {
  const bool chain = allowChain && !style.IsGenericFont() && style.chainFontKey != 0;
  const CTextStyle face = FoldedFace(style, false, chain);
  if (face.italic)
    out += u"</i>";
  if (face.bold)
    out += u"</b>";
  if (!style.url.IsEmpty()) {
    out += u"</a>";
    if (scriptedLinks)
      out += u"</u>";
  }
}

const char16_t* AlignmentWord(int alignment) {
  switch (alignment) {
    case 0: return u"left";
    case 1: return u"right";
    case 2: return u"center";
    case 3: return u"justify";
    default: return u"";
  }
}

}  // namespace

// Appends to out without clearing it. Only the first of several spaces stays plain, since HTML
// collapses repeated ones: two spaces after a letter give a space and then &nbsp;.
void CPicText::EscapeChar(char16_t ch, char16_t previous, CString& out) {
  switch (ch) {
    case u' ': out += previous == u' ' ? u"&nbsp;" : u" "; break;
    case u'"': out += u"&quot;"; break;
    case u'&': out += u"&amp;"; break;
    case u'\'': out += u"&apos;"; break;
    case u'<': out += u"&lt;"; break;
    case u'>': out += u"&gt;"; break;
    default: out.AppendChar(ch); break;
  }
}

// Mode 1 composes the text and walks its lines, ignoring the selection; other modes copy a glyph
// range.
void CPicText::GetText(CString& out, bool selectionOnly, int mode) {
  out.Empty();
  if (mode == 1) {
    Compose(false);
    for (int l = 0; l < nLines && l < int(lines.size()); ++l) {
      const CTextLine& line = lines[size_t(l)];
      // A line feed is added only where the line was wrapped, as a paragraph end already has its
      // own return glyph. The test on firstChar keeps the index from going below zero.
      if (l > 0 && line.firstChar > 0 && glyphs[size_t(line.firstChar - 1)].ch != kReturn)
        out.AppendChar(10);
      for (int i = line.firstChar; i < line.firstChar + line.charCount && i < nGlyphs; ++i)
        out.AppendChar(glyphs[size_t(i)].ch);
    }
    return;
  }
  // Without a selection the last glyph is left out: 5 glyphs give indices 0 to 3. A selection may
  // reach the last glyph, and its ends may come in either order, so 7 and 3 give glyphs 3 to 6.
  int first = 0, end = nGlyphs > 0 ? nGlyphs - 1 : 0;
  if (selectionOnly) {
    first = std::min(selStart, selEnd);
    end = std::max(selStart, selEnd);
  }
  first = std::max(first, 0);
  end = std::min(end, nGlyphs);
  for (int i = first; i < end; ++i) {
    // In mode 0 a range of more than 2048 glyphs ends at its first zero character; shorter ranges
    // copy zeros like other characters.
    if (mode == 0 && end - first > 2048 && glyphs[size_t(i)].ch == 0)
      break;
    out.AppendChar(glyphs[size_t(i)].ch);
  }
}

// Filters the result of GetText, dropping characters up to 31 and 127. By lines, the line feeds
// survive and selectionOnly has no effect.
void CPicText::GetPrintableText(CString& out, bool selectionOnly, bool byLines) {
  CString all;
  GetText(all, byLines ? false : selectionOnly, byLines ? 1 : 0);
  out.Empty();
  for (int i = 0; i < all.GetLength(); ++i) {
    const char16_t ch = all.GetAt(i);
    if ((ch > 31 && ch != 127) || (byLines && ch == 10))
      out.AppendChar(ch);
  }
}

// Composes first, then walks the glyphs line by line, opening and closing tags where the style
// index changes. Inside a paragraph the nesting is font, link, bold, italic, so each run's inner
// tags must be closed before font tags are touched.
void CPicText::GetHtmlText(CString& out, bool, bool softBreaks, bool decorateFaces, bool, bool scriptedLinks,
                           bool& hasSubOrSuperScript) {
  out.Empty();
  hasSubOrSuperScript = false;
  Compose(false);
  const bool deviceFonts = (editFlags & kDeviceFonts) != 0;
  bool paragraph = false;
  const CTextStyle* current = nullptr;
  int currentIndex = -1;
  // One entry for each open font tag, innermost last. The entries point into styles, so that table
  // must not be resized during the walk.
  std::vector<const CTextStyle*> stack;
  char16_t previous = 0xFFFF;
  for (int l = 0; l < nLines && l < int(lines.size()); ++l) {
    const CTextLine& line = lines[size_t(l)];
    if (l > 0 && softBreaks && line.firstChar > 0 && glyphs[size_t(line.firstChar - 1)].ch != kReturn)
      out += u"<sbr />";
    for (int i = line.firstChar; i < line.firstChar + line.charCount && i < nGlyphs; ++i) {
      const CTextChar& ch = glyphs[size_t(i)];
      const CTextStyle& s = styles[size_t(ch.styleIndex)];
      // The paragraph takes its alignment from its first glyph. If that glyph is a return, the
      // result is an empty pair of p tags, which keeps the blank line.
      if (!paragraph) {
        out += u"<p align=\"";
        out += AlignmentWord(s.alignment);
        out += u"\">";
        paragraph = true;
      }
      // A return closes all open tags and is not written itself. Clearing current makes the next
      // paragraph's first font tag carry all its attributes again.
      if (ch.ch == kReturn) {
        if (current)
          FinishHtmlStyle(out, *current, scriptedLinks, !deviceFonts);
        for (size_t k = 0; k < stack.size(); ++k)
          out += u"</font>";
        stack.clear();
        out += u"</p>";
        paragraph = false;
        current = nullptr;
        currentIndex = -1;
        continue;
      }
      if (ch.styleIndex != currentIndex) {
        if (current)
          FinishHtmlStyle(out, *current, scriptedLinks, !deviceFonts);
        if (s.characterPosition != 0)
          hasSubOrSuperScript = true;
        CString sharedName;
        const bool shared = s.IsSharedFontName(sharedName);
        const bool chain = !deviceFonts && !s.IsGenericFont() && s.chainFontKey != 0;
        const CTextStyle face = FoldedFace(s, shared, chain);
        const CTextStyle* p = current;
        // Attributes are compared with the preceding run, because a nested font tag inherits what
        // it does not set. With device fonts a differing chain font does not count as a change.
        const bool faceChanged =
            !p || s.fontKey != p->fontKey || (!deviceFonts && s.chainFontKey != p->chainFontKey);
        const bool sizeChanged = !p || s.size != p->size;
        const bool colorChanged = !p || s.color.all != p->color.all;
        const bool spacingChanged = !p || s.letterSpacing != p->letterSpacing;
        const bool kernChanged = !p || s.autoKern != p->autoKern;
        if (p && !faceChanged && !sizeChanged && !colorChanged && !spacingChanged && !kernChanged) {
          // The open font tags stay.
        } else {
          // If this very style already has an open font tag, going back to it only takes closing
          // the tags inside it. For styles A, B, A the second A closes B's tag and opens none.
          int found = -1;
          for (int k = int(stack.size()) - 1; k >= 0; --k)
            if (stack[size_t(k)] == &s) {
              found = k;
              break;
            }
          if (found >= 0) {
            while (int(stack.size()) - 1 > found) {
              out += u"</font>";
              stack.pop_back();
            }
          } else {
            stack.push_back(&s);
            out += u"<font";
            if (faceChanged) {
              CString name = face.GetEffectiveFontName();
              if (decorateFaces)
                s.DecorateFontName(name);
              out += u" face=\"";
              CString escaped;
              // Passing 0 as the previous character keeps each space in the name plain, even
              // repeated ones.
              for (int k = 0; k < name.GetLength(); ++k)
                EscapeChar(name.GetAt(k), 0, escaped);
              out += escaped;
              out += u"\"";
            }
            char buffer[64];
            if (sizeChanged) {
              // Sizes are stored in twentieths and cut to whole units: 240 gives 12, and 250 gives
              // 12 as well.
              std::snprintf(buffer, sizeof buffer, " size=\"%i\"", int(s.size / 20));
              out += buffer;
            }
            if (colorChanged) {
              std::snprintf(buffer, sizeof buffer, " color=\"#%02X%02X%02X\"", s.color.rgb.red, s.color.rgb.green,
                            s.color.rgb.blue);
              out += buffer;
            }
            if (spacingChanged) {
              // Spacing uses the same twentieths but keeps the fraction: 30 gives 1.50.
              std::snprintf(buffer, sizeof buffer, " letterSpacing=\"%.2f\"", s.letterSpacing / 20.0);
              out += buffer;
            }
            if (kernChanged)
              out += s.autoKern ? u" kerning=\"1\"" : u" kerning=\"0\"";
            out += u">";
          }
        }
        if (!s.url.IsEmpty()) {
          out += scriptedLinks ? u"<u><a href=\"event:" : u"<a href=\"";
          CString escaped;
          for (int k = 0; k < s.url.GetLength(); ++k)
            EscapeChar(s.url.GetAt(k), 0, escaped);
          out += escaped;
          if (!s.target.IsEmpty()) {
            out += u"\" target = \"";
            CString target;
            for (int k = 0; k < s.target.GetLength(); ++k)
              EscapeChar(s.target.GetAt(k), 0, target);
            out += target;
          }
          out += u"\">";
        }
        if (face.bold)
          out += u"<b>";
        if (face.italic)
          out += u"<i>";
        current = &s;
        currentIndex = ch.styleIndex;
      }
      EscapeChar(ch.ch, previous, out);
      previous = ch.ch;
    }
  }
  if (current)
    FinishHtmlStyle(out, *current, scriptedLinks, !deviceFonts);
  for (size_t k = 0; k < stack.size(); ++k)
    out += u"</font>";
  if (paragraph)
    out += u"</p>";
}

bool CPicText::ContainsSharedFont() {
  CString name;
  for (int i = 0; i < nGlyphs; ++i)
    if (StyleOf(i).IsSharedFontName(name))
      return true;
  return false;
}

// Generic fonts throughout, or a link in horizontal text from player 5 on, settle it at once; the
// flags and shared fonts are looked at only after that.
bool CPicText::OutputDynamicTextForSWF(int playerVersion, int scriptVersion) {
  if (ContainsOnlyGenericFonts())
    return true;
  if (!IsVertical() && playerVersion > 4 && HasLink(*this))
    return true;
  // Without either flag, only a shared font in text that is not editable leads to true, and only
  // from player 9 with script version 3: player 8 gives false.
  if (!(editFlags & (kSelectableStatic | kDeviceFonts)) &&
      (IsEditable() || playerVersion < 9 || scriptVersion < 3 || !ContainsSharedFont()))
    return false;
  return true;
}

// The tests run in order and the first match decides, so a link or a second style in use wins over
// the line type below.
bool CPicText::UseHTMLTextForSWF(int playerVersion) {
  if (playerVersion < 5)
    return false;
  if (HasLink(*this))
    return true;
  if (editFlags & (kRenderAsHTML | kSelectableStatic))
    return true;
  if (!IsEditable() && (editFlags & kDeviceFonts))
    return true;
  if (DistinctStyles(*this) > 1)
    return true;
  // Also guards StyleOf(0), which needs at least one glyph.
  if (!IsEditable() || nGlyphs <= 0)
    return false;
  const CTextStyle& s = StyleOf(0);
  if (s.letterSpacing != 0 || s.autoKern)
    return true;
  const int lineType = GetLineType();
  if (lineType == 1 || lineType == 2)
    return false;  // multiline
  // What is left is editable text in one style without spacing or kerning; it needs HTML only if
  // its font is not a generic device font and the device font flag is off.
  return !s.IsGenericDeviceFont() && !(editFlags & kDeviceFonts);
}

// The builder's matrix and colour transform are put back after drawing, so this text's placement
// does not carry over to whatever is drawn next. An exit added in between would have to restore
// both.
void CPicText::DrawMovie(IMovieBuilder* builder) {
  const MATRIX saved = builder->Mat();
  const ColorTransform savedColour = builder->CXform();
  builder->Concat(&matrix);
  builder->DrawObject(this, 0, instanceName.IsEmpty() ? nullptr : &instanceName);
  builder->SetCXform(savedColour);
  builder->SetMat(saved);
}
