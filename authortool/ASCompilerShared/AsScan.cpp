/*
 * Turns ActionScript source text into tokens. GetToken and GetToken2 call Recognise until it
 * yields a token, since comments and some directives produce none. Characters come from GetChar,
 * which serves pushed-back ones first and then the top of a stack of streams; an include pushes
 * its file there, and reading goes on in the outer text when it ends. Line numbers, the read count
 * and the pending characters must stay in step, so reading ahead is undone through PushBack.
 * Versions, flags and error reports go through the compile context, and without one the scanner
 * works silently with its defaults.
 */
#include "ASCompilerShared/AsScan.h"

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <locale.h>
#include <memory>
#include <string>
#include <system_error>

#include "ASCompilerShared/AsCompiler.h"
#include "ASCompilerShared/AsKeywords.h"
#include "ASCompilerShared/AscAutoFormat.h"
#include "ASCompilerShared/AscFile.h"

namespace {

// Both ends belong to the range.
struct AsCharRange {
    char16_t first;
    char16_t last;
};

#include "ASCompilerShared/AsIdentifierRanges.inc"

// One bit per UTF-16 unit: bit c % 8 of byte c / 8.
struct AsIdentifierTables {
    // 8,192 bytes of 8 bits cover all 65,536 UTF-16 units.
    unsigned char g_isIdStart_lookup[8192];
    unsigned char g_isIdPart_lookup[8192];
};

// Built on the first call and shared by all scanners afterwards. The start ranges go into both
// tables, so a character that can begin an identifier can also continue one.
const AsIdentifierTables& IdentifierTables()
{
    static const AsIdentifierTables tables = [] {
        AsIdentifierTables t{};
        auto set = [](unsigned char* bits, const AsCharRange& range) {
            // The counter is wider than char16_t, so a range ending at 0xFFFF still terminates.
            // For `A`, 65, the bit set is bit 1 of byte 8.
            for (unsigned c = range.first; c <= range.last; ++c)
                bits[c >> 3] = static_cast<unsigned char>(bits[c >> 3] | (1u << (c & 7)));
        };
        for (const AsCharRange& range : kIdStartRanges) {
            set(t.g_isIdStart_lookup, range);
            set(t.g_isIdPart_lookup, range);
        }
        for (const AsCharRange& range : kIdPartOnlyRanges)
            set(t.g_isIdPart_lookup, range);
        return t;
    }();
    return tables;
}

bool ScanBit(const unsigned char* bits, int c)
{
    // The range test comes first because `c` becomes an array index.
    return c >= 0 && c < 0x10000 && (bits[c >> 3] & (1u << (c & 7))) != 0;
}

// Tab, line feed, vertical tab, form feed, carriage return and blank. Other Unicode spaces, such
// as 0xA0, do not count.
bool ScanSpace(int c)
{
    return (c >= 9 && c <= 13) || c == 32;
}

bool ScanDigit(int c)
{
    return c >= 0 && c < 0xFFFF && asc_iswdigit(static_cast<char16_t>(c));
}

bool ScanLetter(int c)
{
    return c >= 0 && c < 0xFFFF && asc_iswalpha(static_cast<char16_t>(c));
}

// Gives -1 for anything that is not a hexadecimal digit, so callers test for >= 0.
int HexValue(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool PathChar(int c)
{
    return AsScan::IsIdentifierPart(c) || c == '.' || c == '/' || c == '_';
}

// The integer value of a run of decimal digits; the largest int when it
// does not fit.
int DigitsValue(const CString& digits)
{
    // Testing after each digit keeps the value far below the limit of long long, however long the
    // run is. 2147483648 gives INT_MAX, and an empty text gives 0.
    long long value = 0;
    for (int i = 0; i < digits.GetLength(); ++i) {
        value = value * 10 + (digits[i] - u'0');
        if (value > INT_MAX)
            return INT_MAX;
    }
    return static_cast<int>(value);
}

// The value of a decimal number text as written (digits, ".", an exponent),
// from its longest valid prefix, whatever the process's locale.
double DecimalValue(const CString& text)
{
    // Made once and kept for the life of the process. Under a locale with a decimal comma, plain
    // strtod would read "1.5" as 1; it is used only if the "C" locale cannot be created.
    static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    std::string bytes;
    bytes.reserve(static_cast<size_t>(text.GetLength()));
    for (int i = 0; i < text.GetLength(); ++i)
        bytes.push_back(static_cast<char>(text[i]));
    return c ? strtod_l(bytes.c_str(), nullptr, c) : std::strtod(bytes.c_str(), nullptr);
}

// Keyword filtering by the compile context's versions and flags.
bool KeywordHere(const AsCompiler* context, int id)
{
    // Without a context every keyword in the table counts. A keyword refused below becomes an
    // ordinary identifier in KeywordOrIdentifier. The range tests rely on the order of the token
    // ids, so a new id must not be put inside a range by accident.
    if (!context)
        return true;
    // With this flag only the word operators remain: `and`, `or` and the run from `eq` to `not`.
    if ((context->GetParseFlags() & kAsParseWordOperatorsOnly) && id != AsScan::kTokenAnd &&
        id != AsScan::kTokenOr && (id < AsScan::kTokenEq || id > AsScan::kTokenNot))
        return false;
    if (context->GetActionScriptVersion() <= 1 && id >= AsScan::kTokenClass && id <= AsScan::kTokenIntrinsic)
        return false;
    if (id >= AsScan::kTokenPackage && id <= AsScan::kTokenOverride)
        return false;
    // `add` is a keyword up to player version 7, `finally` from version 7 on.
    if (context->GetPlayerVersion() >= 8 && id == AsScan::kTokenAdd)
        return false;
    if (context->GetPlayerVersion() <= 6 && id == AsScan::kTokenFinally)
        return false;
    return true;
}

// An included file is resolved against this name. Text streams answer with their module name,
// others with their file name, and no stream gives an empty string.
const char16_t* StreamName(const AsStream* stream)
{
    if (const auto* text = dynamic_cast<const AsStrStream*>(stream))
        return text->GetModuleName();
    return stream ? stream->fileName.GetString() : u"";
}

} // namespace

AsScan::AsScan(AsCompiler* context) : m_context(context) {}

AsScan::~AsScan()
{
    ClearStreamStack();
}

// Deletes the streams, which the scanner owns. The counters go back to 0 together because
// m_noPathBefore is a position measured in m_readCount.
void AsScan::ClearStreamStack()
{
    while (m_streams.GetCount() > 0) {
        AsStream* top = m_streams[m_streams.GetCount() - 1];
        m_streams.SetCount(m_streams.GetCount() - 1);
        delete top;
    }
    m_pending.RemoveAll();
    m_pendingEnds = 0;
    m_readCount = 0;
    m_noPathBefore = 0;
}

// The scanner takes ownership: GetChar or ClearStreamStack deletes the stream later. A null stream
// is ignored.
void AsScan::PushStream(AsStream* stream)
{
    if (!stream)
        return;
    m_streams.Append(stream);
    // Only text streams marked for recording reach the debug data, and only in a compile with the
    // debug flag.
    auto* text = dynamic_cast<AsStrStream*>(stream);
    if (m_context && text && text->recordForDebug && (m_context->GetParseFlags() & kAsParseDebug))
        m_context->AddScript(text->GetModuleId(), text->GetModuleName(), text->GetText(), text->GetScriptTag());
}

// Unlinks the top stream without deleting it, unlike GetChar at the end of a nested text, so
// ownership leaves the scanner here.
void AsScan::PopStream()
{
    if (m_streams.GetCount() > 0)
        m_streams.SetCount(m_streams.GetCount() - 1);
}

// Moves the whole reading state into `saved`, so that another text can be scanned in between;
// RestoreInput brings it back.
void AsScan::SetInputAside(SavedInput& saved)
{
    saved.streams.clear();
    for (int i = 0; i < m_streams.GetCount(); ++i)
        saved.streams.push_back(m_streams[i]);
    saved.pending.clear();
    for (int i = 0; i < m_pending.GetCount(); ++i)
        saved.pending.push_back(m_pending[i]);
    saved.pendingEnds = m_pendingEnds;
    saved.readCount = m_readCount;
    saved.noPathBefore = m_noPathBefore;
    // The list is emptied without deleting anything, since the streams now belong to `saved`.
    // ClearStreamStack would destroy them.
    m_streams.RemoveAll();
    m_pending.RemoveAll();
    m_pendingEnds = 0;
    m_readCount = 0;
    m_noPathBefore = 0;
}

void AsScan::RestoreInput(SavedInput& saved)
{
    // Has to come first: it deletes what was scanned in between and zeroes the counters that are
    // then restored.
    ClearStreamStack();
    for (AsStream* stream : saved.streams)
        m_streams.Append(stream);
    for (int c : saved.pending)
        m_pending.Append(c);
    m_pendingEnds = saved.pendingEnds;
    m_readCount = saved.readCount;
    m_noPathBefore = saved.noPathBefore;
    // Emptied so that the same stream pointers are not held in two places.
    saved = SavedInput();
}

AsStream* AsScan::GetCurrentStream() const
{
    return m_streams.GetCount() > 0 ? m_streams[m_streams.GetCount() - 1] : nullptr;
}

// Counts within the top stream, so inside an included file it is that file's line.
int AsScan::GetLineNumber() const
{
    const AsStream* top = GetCurrentStream();
    return top ? top->line : 0;
}

int AsScan::GetModuleNumber() const
{
    const auto* top = dynamic_cast<const AsStrStream*>(GetCurrentStream());
    return top ? top->GetModuleId() : 0;
}

int AsScan::GetChar()
{
    int c = AsStream::kEnd;
    // Pushed-back characters come last in, first out, before anything new is read from a stream.
    if (const int pending = m_pending.GetCount(); pending > 0) {
        c = m_pending[pending - 1];
        m_pending.SetCount(pending - 1);
        if (c == AsStream::kEnd)
            --m_pendingEnds;
    } else {
        for (;;) {
            AsStream* top = GetCurrentStream();
            if (!top)
                return AsStream::kEnd;
            c = top->GetChar();
            // Carriage returns are dropped, so CR LF reads as one line break and is counted once.
            if (c == 13)
                continue;
            // A nested text that ends is deleted and reading goes on in the one below. The last
            // stream stays, so the end can be read repeatedly and errors still have a stream to
            // refer to.
            if (c == AsStream::kEnd && m_streams.GetCount() > 1) {
                m_streams.SetCount(m_streams.GetCount() - 1);
                delete top;
                continue;
            }
            break;
        }
    }
    ++m_readCount;
    // Counted for pushed-back line breaks too, which balances the decrement in PushBack.
    if (c == 10) {
        if (AsStream* top = GetCurrentStream())
            ++top->line;
    }
    return c;
}

// Undoes one GetChar, including its effect on the read count and the line. Several characters must
// be pushed back in reverse order.
void AsScan::PushBack(int c)
{
    m_pending.Append(c);
    if (c == AsStream::kEnd)
        ++m_pendingEnds;
    --m_readCount;
    if (c == 10) {
        if (AsStream* top = GetCurrentStream())
            --top->line;
    }
}

void AsScan::PushBack(const char16_t* text)
{
    if (!text)
        return;
    int length = 0;
    while (text[length])
        ++length;
    // Backwards, so that "abc" goes in as c, b, a and is read again as a, b, c.
    for (int i = length - 1; i >= 0; --i)
        PushBack(text[i]);
}

// Looking ahead can pass the end of an included text. That stream is then deleted and the current
// stream changes, even though the character itself is put back.
int AsScan::Peek()
{
    const int c = GetChar();
    PushBack(c);
    return c;
}

// Records the stream, its read pointer and the number of real characters waiting. Distance needs
// all three, because pushing back does not move the pointer.
AsScan::Mark AsScan::Here() const
{
    const AsStream* top = GetCurrentStream();
    // The end of a text is read without moving on.
    return {top, top ? top->GetCurCharPtr() : nullptr, m_pending.GetCount() - m_pendingEnds};
}

// Characters consumed between two marks. Reading five and pushing one back moves the pointer by 5
// and leaves 1 more pending, so the result is 4. Marks in different streams cannot be compared and
// give 0, as when an include has started a new one.
int AsScan::Distance(const Mark& from, const Mark& to)
{
    if (!from.stream || from.stream != to.stream)
        return 0;
    return static_cast<int>((to.at - from.at) - (to.pending - from.pending));
}

// Without a context the error is dropped and scanning simply goes on.
void AsScan::Report(int id, int line, const char16_t* text)
{
    if (m_context)
        m_context->ReportError(GetCurrentStream(), id, line, text);
}

bool AsScan::IsIdentifierStart(int c)
{
    return ScanBit(IdentifierTables().g_isIdStart_lookup, c);
}

bool AsScan::IsIdentifierPart(int c)
{
    return ScanBit(IdentifierTables().g_isIdPart_lookup, c);
}

bool AsScan::PathsOn() const
{
    // The character that would begin the path has been read.
    return (!m_context || m_context->GetActionScriptVersion() <= 1) && !suppressPaths &&
           m_readCount - 1 >= m_noPathBefore;
}

// Returns each token as recognised, without the init clip filter of GetToken. The length starts at
// the mark taken before recognition, so it includes skipped white space and comments.
void AsScan::GetToken2(Token& token)
{
    const Mark start = Here();
    while (Recognise(token) == Step::kAgain) {
    }
    token.length = Distance(start, Here());
}

void AsScan::GetToken(Token& token)
{
    const Mark start = Here();
    const unsigned flags = m_context ? m_context->GetParseFlags() : 0;
    // Filtering is off without a context, when the init clip directives are wanted as tokens
    // themselves, or when the flags turn it off.
    const bool filter = m_context && !(flags & kAsParseInitClipTokens) && !(flags & kAsParseNoInitClipFilter);
    for (;;) {
        while (Recognise(token) == Step::kAgain) {
        }
        // The end of the file must get through whatever the depth, or the loop would not stop.
        if (!filter || token.type == kTokenEndOfFile)
            break;
        // An init clip compile sees only what is inside the directives, others only what is
        // outside. For `a #initclip b #endinitclip c`, with the directives on lines of their own,
        // the first gets b and the others get a and c.
        const bool skip = m_context->GetActionType() == kActionInitClip ? initClipDepth == 0 : initClipDepth != 0;
        if (!skip)
            break;
    }
    // Here the end was reached with an `#initclip` still open.
    if (token.type == kTokenEndOfFile && m_context && (m_context->GetParseFlags() & kAsParseInitClipChecks) &&
        initClipDepth > 0)
        Report(1216, GetLineNumber());
    token.length = Distance(start, Here());
}

// One attempt at a token. kAgain means that something was consumed without giving one, such as a
// comment, and that the caller must try again; the token is reset at each attempt.
AsScan::Step AsScan::Recognise(Token& token)
{
    token.type = kTokenEndOfFile;
    token.text.Empty();
    token.number = 0;
    token.lineBreakBefore = false;

    int c = GetChar();
    while (ScanSpace(c)) {
        if (c == 10)
            token.lineBreakBefore = true;
        c = GetChar();
    }
    // Only a letter after "#" makes a directive; `#'` is a character number, handled below.
    if (c == '#' && ScanLetter(Peek()))
        return Directive(token);

    // One character, or the longest operator that begins with it.
    auto next = [this](int expected) {
        // Takes the next character only if it is the expected one. Chained calls therefore build
        // the longest operator step by step, and a failed test leaves the input unchanged.
        const int n = GetChar();
        if (n == expected)
            return true;
        PushBack(n);
        return false;
    };
    switch (c) {
    case '[':
        token.type = kTokenOpenBracket;
        return Step::kToken;
    case '/': {
        const int n = Peek();
        if (n == '/' || n == '*') {
            // Taken before the text is read, so an unclosed comment is reported where it opens.
            const int line = GetLineNumber();
            GetChar();
            Step step = Step::kToken;
            Comment(token, n == '*', line, step);
            return step;
        }
        if (next('=')) {
            token.type = kTokenDivideAssign;
            return Step::kToken;
        }
        break;  // a path, or the character
    }
    case '\'':
    case '"': {
        const int line = GetLineNumber();
        CString raw;
        // An unterminated string is reported at its opening line but still gives a token with the
        // text read so far.
        if (!ReadStringLiteral(raw, static_cast<char16_t>(c)))
            Report(1002, line);
        token.type = kTokenString;
        token.quote = static_cast<char16_t>(c);
        // Auto format gets the text as written, escapes included, so that it can be output again
        // unchanged.
        token.text = AscAutoFormat::InAutoFormat() ? raw : UnescapeStringLiteral(raw);
        return Step::kToken;
    }
    case '#':
        if (next('\'')) {
            const int line = GetLineNumber();
            CString raw;
            if (!ReadStringLiteral(raw, u'\''))
                Report(1002, line);
            const CString value = UnescapeStringLiteral(raw);
            token.type = kTokenNumber;
            // The value is the code of the first character after unescaping: `#'A'` gives 65, and
            // empty quotes give 0. The text keeps the source form.
            token.number = value.IsEmpty() ? 0 : value[0];
            token.text = CString(u"#'") + raw + u'\'';
            return Step::kToken;
        }
        break;
    case '&':
        // A lone operator character is its own token type. The unary plus makes the enumerators
        // ints, so they can share the conditional expression with a character.
        token.type = next('&') ? +kTokenLogicalAnd : next('=') ? +kTokenBitAndAssign : '&';
        return Step::kToken;
    case '|':
        token.type = next('|') ? +kTokenLogicalOr : next('=') ? +kTokenBitOrAssign : '|';
        return Step::kToken;
    case '!':
        token.type = next('=') ? (next('=') ? +kTokenStrictNotEqual : +kTokenNotEqual) : '!';
        return Step::kToken;
    case '=':
        token.type = next('=') ? (next('=') ? +kTokenStrictEqual : +kTokenEqual) : '=';
        return Step::kToken;
    case '<':
        if (next('='))
            token.type = kTokenLessOrEqual;
        else if (next('<'))
            token.type = next('=') ? kTokenShiftLeftAssign : kTokenShiftLeft;
        else if (next('>'))
            token.type = kTokenAngleNotEqual;
        else
            token.type = '<';
        return Step::kToken;
    case '>':
        // For `>>>=` the second ">" is taken, "=" fails, the third ">" is taken, and then "="
        // gives the unsigned shift assignment.
        if (next('='))
            token.type = kTokenGreaterOrEqual;
        else if (next('>')) {
            if (next('='))
                token.type = kTokenShiftRightAssign;
            else if (next('>'))
                token.type = next('=') ? kTokenShiftRightUnsignedAssign : kTokenShiftRightUnsigned;
            else
                token.type = kTokenShiftRight;
        } else
            token.type = '>';
        return Step::kToken;
    case '+':
        token.type = next('=') ? +kTokenAddAssign : next('+') ? +kTokenIncrement : '+';
        return Step::kToken;
    case '-':
        token.type = next('=') ? +kTokenSubtractAssign : next('-') ? +kTokenDecrement : '-';
        return Step::kToken;
    case '*':
        token.type = next('=') ? +kTokenMultiplyAssign : '*';
        return Step::kToken;
    case '%':
        token.type = next('=') ? +kTokenModuloAssign : '%';
        return Step::kToken;
    case '^':
        token.type = next('=') ? +kTokenBitXorAssign : '^';
        return Step::kToken;
    case AsStream::kEnd:
        token.type = kTokenEndOfFile;
        return Step::kToken;
    default:
        break;
    }

    // A target path of ActionScript 1: a run of identifier parts, ".", "/"
    // and "_" that ends in ":" and an identifier.
    if (PathsOn() && (IsIdentifierPart(c) || c == '.' || c == '/' || c == '_') && !(c == '/' && Peek() == '.')) {
        // Zero-based position of the run's first character, which has already been read and
        // counted.
        const long long runStart = m_readCount - 1;
        CString run(static_cast<char16_t>(c));
        int n = GetChar();
        while (PathChar(n)) {
            run += static_cast<char16_t>(n);
            n = GetChar();
        }
        if (n == ':') {
            // The colon alone is not enough: `/a/b:x` becomes one identifier with that whole text,
            // while `/a/b: x` is undone below. With paths on, `b:c` without blanks is also a
            // single identifier.
            const int after = GetChar();
            if (IsIdentifierStart(after)) {
                run += u':';
                Word(token, after);
                token.text = run + token.text;
                KeywordOrIdentifier(token);
                return Step::kToken;
            }
            PushBack(after);
        }
        PushBack(n);
        // Undone: every run that would begin inside it ends the same way.
        m_noPathBefore = runStart + run.GetLength();
        // A run of 5 characters from position 10 sets the limit to 15, so PathsOn refuses
        // positions 10 to 14 and long runs are not read again for each part. The first character
        // is then read once more and scanned as usual.
        PushBack(run.GetString());
        c = GetChar();
    }

    if (IsIdentifierStart(c)) {
        Word(token, c);
        KeywordOrIdentifier(token);
        return Step::kToken;
    }
    // A point begins a number only if a digit follows: `.5` is a number, `.x` a point and a word.
    if (ScanDigit(c) || (c == '.' && ScanDigit(Peek()))) {
        Number(token, c);
        return Step::kToken;
    }
    // Typographic double quotes do not open a string. They are reported and then returned as
    // single characters.
    if ((c == 0x201C || c == 0x201D) && m_context)
        Report(1213, GetLineNumber());
    // Whatever is left becomes a token whose type is its character code.
    token.type = c;
    return Step::kToken;
}

// `first` has been read and tested by the caller. The character that ends the word is pushed back
// for the next token.
void AsScan::Word(Token& token, int first)
{
    CString text(static_cast<char16_t>(first));
    int n = GetChar();
    while (IsIdentifierPart(n)) {
        text += static_cast<char16_t>(n);
        n = GetChar();
    }
    PushBack(n);
    token.text = text;
}

void AsScan::KeywordOrIdentifier(Token& token) const
{
    int id = 0;
    // The context can veto a word from the table. Accepted keywords lose their text because the
    // type says it all; identifiers keep theirs.
    if (AsKeywords::GetInstance()->LookupKeyword(token.text, id) && KeywordHere(m_context, id)) {
        token.type = id;
        token.text.Empty();
    } else {
        token.type = kTokenIdentifier;
    }
}

void AsScan::Number(Token& token, int first)
{
    token.type = kTokenNumber;
    if (first == '0') {
        int n = Peek();
        // `017` gives 15. A digit above 7 ends the number: `08` gives 0 and leaves the 8 for the
        // next token. Values beyond 32 bits wrap around.
        if (ScanDigit(n)) {
            // Octal: "0" and the octal digits that follow.
            CString text(u"0");
            unsigned value = 0;
            n = GetChar();
            while (n >= '0' && n <= '7') {
                text += static_cast<char16_t>(n);
                value = value * 8 + static_cast<unsigned>(n - '0');
                n = GetChar();
            }
            PushBack(n);
            token.text = text;
            token.number = value;
            return;
        }
        // Lower case only: `0X1F` scans as the number 0 followed by the word X1F.
        if (n == 'x') {
            GetChar();
            token.text = u"0x";
            token.number = ParseHex(token.text);
            return;
        }
    }
    CString text(static_cast<char16_t>(first));
    int n = GetChar();
    auto digits = [&] {
        while (ScanDigit(n)) {
            text += static_cast<char16_t>(n);
            n = GetChar();
        }
    };
    digits();
    // One decimal point at most, so `1.2.3` scans as 1.2 and .3. `1.` is accepted without digits
    // after the point.
    if (first != '.' && n == '.') {
        text += u'.';
        n = GetChar();
        digits();
    }
    // The exponent mark is taken even if no digits follow: `2e` keeps its text and has the value
    // 2.
    if (n == 'e' || n == 'E') {
        text += static_cast<char16_t>(n);
        n = GetChar();
        if (n == '+' || n == '-') {
            text += static_cast<char16_t>(n);
            n = GetChar();
        }
        digits();
    }
    PushBack(n);
    token.text = text;
    token.number = DecimalValue(text);
}

// Appends to `text`, which already holds the prefix. Values beyond 32 bits keep their low 32 bits;
// with no digit at all the error is reported and the result is 0.
unsigned AsScan::ParseHex(CString& text)
{
    unsigned value = 0;
    bool any = false;
    int n = GetChar();
    while (HexValue(n) >= 0) {
        text += static_cast<char16_t>(n);
        value = value * 16 + static_cast<unsigned>(HexValue(n));
        any = true;
        n = GetChar();
    }
    PushBack(n);
    if (!any)
        Report(1003, GetLineNumber());
    return value;
}

// Reads from behind the opening quote and leaves the escapes as written for UnescapeStringLiteral.
// False means that the line or the text ended first; `out` then holds what was read.
bool AsScan::ReadStringLiteral(CString& out, char16_t quote)
{
    for (;;) {
        const int c = GetChar();
        if (c == quote)
            return true;
        if (c == 10 || c == AsStream::kEnd) {
            // Put back so that the line break still separates tokens and the end is seen again.
            PushBack(c);
            return false;
        }
        out += static_cast<char16_t>(c);
        // The character after a backslash is taken without a test. So `\"` does not close the
        // string, and an escaped line break continues it.
        if (c == '\\') {
            const int escaped = GetChar();
            if (escaped == AsStream::kEnd) {
                PushBack(escaped);
                return false;
            }
            out += static_cast<char16_t>(escaped);
        }
    }
}

void AsScan::Comment(Token& token, bool block, int line, Step& step)
{
    const bool returned = !m_context || (m_context->GetParseFlags() & kAsParseCommentTokens);
    CString text;
    if (!block) {
        int c = GetChar();
        while (c != 10 && c != AsStream::kEnd) {
            text += static_cast<char16_t>(c);
            c = GetChar();
        }
        if (!returned) {
            // The line break is read again as white space.
            PushBack(c);
            step = Step::kAgain;
            return;
        }
        // A returned line comment consumes its line break, which is not part of the text, but an
        // end of text must remain for the next token.
        if (c == AsStream::kEnd)
            PushBack(c);
        token.type = kTokenLineComment;
        token.text = text;
        step = Step::kToken;
        return;
    }
    bool closed = false;
    for (int c = GetChar(); c != AsStream::kEnd; c = GetChar()) {
        if (c == '*' && Peek() == '/') {
            GetChar();
            closed = true;
            break;
        }
        text += static_cast<char16_t>(c);
    }
    // Reached only at the end of the outermost text, since GetChar passes from an included file
    // into the one around it.
    if (!closed) {
        PushBack(AsStream::kEnd);
        Report(1026, line);
    }
    if (!returned) {
        step = Step::kAgain;
        return;
    }
    token.type = kTokenBlockComment;
    token.text = text;
    step = Step::kToken;
}

// Entered with "#" read and a letter next. The word is collected whole, and `c` then holds the
// character after it, which each branch must use or push back.
AsScan::Step AsScan::Directive(Token& token)
{
    const int line = GetLineNumber();
    CString word;
    int c = GetChar();
    while (ScanLetter(c)) {
        word += static_cast<char16_t>(c);
        c = GetChar();
    }
    const unsigned flags = m_context ? m_context->GetParseFlags() : 0;

    if (word == u"include") {
        Include(token, line, c);
        return Step::kToken;
    }
    if (word == u"initclip") {
        if (!m_context) {
            // The rest of the line is ordinary text.
            PushBack(c);
            ++initClipDepth;
            return Step::kAgain;
        }
        if (m_context->GetPlayerVersion() <= 5)
            Report(1059, line);
        while (c == 9 || c == 32)
            c = GetChar();
        CString digits;
        while (ScanDigit(c)) {
            digits += static_cast<char16_t>(c);
            c = GetChar();
        }
        while (c == 9 || c == 32)
            c = GetChar();
        // The character after the order number is consumed in any case.
        if ((flags & kAsParseInitClipChecks) && c != 13 && c != 10)
            Report(1078, line);
        // A directive without a number gives order 0.
        const int order = DigitsValue(digits);
        m_context->initClipOrder = order;
        // In this mode the directive is returned as a token carrying the order, and the depth does
        // not change.
        if (flags & kAsParseInitClipTokens) {
            token.type = kTokenInitClip;
            token.number = order;
            return Step::kToken;
        }
        // Nesting is reported, yet the depth still grows below, so each `#endinitclip` closes its
        // own level.
        if ((flags & kAsParseInitClipChecks) && initClipDepth > 0)
            Report(1092, line);
        if (!(flags & kAsParseInitClipChecks))
            Report(1058, line);
        if (initClipDepth < INT_MAX)
            ++initClipDepth;
        return Step::kAgain;
    }
    if (word == u"endinitclip") {
        PushBack(c);
        if (m_context) {
            if (m_context->GetPlayerVersion() <= 5)
                Report(1059, line);
            if (flags & kAsParseInitClipTokens) {
                token.type = kTokenEndInitClip;
                return Step::kToken;
            }
            // A closing directive without an open one is reported, and the depth stays at 0
            // instead of turning negative.
            if ((flags & kAsParseInitClipChecks) && initClipDepth < 1)
                Report(1091, line);
            if (!(flags & kAsParseInitClipChecks))
                Report(1058, line);
        }
        if (initClipDepth > 0)
            --initClipDepth;
        return Step::kAgain;
    }
    if (word == u"strict") {
        PushBack(c);
        // The flag is set on the context, so it affects the compile beyond this token.
        if (m_context)
            m_context->SetParseFlags(flags | kAsParseStrict);
        token.type = kTokenStrict;
        return Step::kToken;
    }
    // Reported, then treated as an unknown word: "#" first, `import` on the next call.
    if (word == u"import")
        Report(1149, line);
    // Any other word: "#" alone; the word is scanned again.
    PushBack(c);
    // The word goes in after the character that follows it, so that it comes out first.
    PushBack(word.GetString());
    token.type = '#';
    return Step::kToken;
}

// `c` is the character right after the word. The token has type kTokenInclude in every case; its
// text stays empty if the line is malformed.
void AsScan::Include(Token& token, int line, int c)
{
    token.type = kTokenInclude;
    // White space, a path in double quotation marks, then nothing but
    // blanks up to the end of the line.
    bool ok = ScanSpace(c);
    if (ok) {
        // Line breaks count as white space here, so the path may stand on a later line.
        do
            c = GetChar();
        while (ScanSpace(c));
        ok = c == '"';
    }
    CString path;
    if (ok && !ReadStringLiteral(path, u'"')) {
        ok = false;
        // Consumes the line break that ReadStringLiteral pushed back, so scanning resumes on the
        // next line.
        GetChar();
    }
    if (ok) {
        for (c = GetChar(); c != 10 && c != AsStream::kEnd; c = GetChar()) {
            if (c != 9 && c != 11 && c != 12 && c != 13 && c != 32) {
                ok = false;
                break;
            }
        }
    }
    if (!ok) {
        Report(1001, line);
        return;
    }
    token.text = path;
    // Taken before the new stream is pushed, because it must name the including text. The line
    // break after the path is consumed by now, so the outer text later goes on with its next line.
    const CString name(StreamName(GetCurrentStream()));
    StartIncludeAt(path, name, line);
}

void AsScan::StartInclude(const char16_t* path, const char16_t* currentName)
{
    StartIncludeAt(path, currentName, GetLineNumber());
}

void AsScan::StartIncludeAt(const char16_t* path, const char16_t* currentName, int line)
{
    // Without the includes flag the token alone is returned and no file is opened.
    if (!m_context || !(m_context->GetParseFlags() & kAsParseIncludes))
        return;
    const CString written(path ? path : u"");
    const CString resolved = m_context->ResolveInclude(written, currentName ? currentName : u"");
    // The limit on open texts also ends the recursion of a file that includes itself.
    if (m_streams.GetCount() >= kMaxStreams) {
        Report(1043, line, written);
        return;
    }
    // A colon anywhere but in first place is refused, before the file system is touched.
    if (resolved.Find(u':', 1) >= 0) {
        Report(1214, line, nullptr);
        return;
    }
    // Only a regular file, which never blocks, of a bounded size.
    std::error_code error;
    const std::filesystem::path file(resolved.ToUtf8());
    const bool regular = !resolved.IsEmpty() && std::filesystem::is_regular_file(file, error);
    // The size is asked only of a regular file. `error` is shared by both calls, so a failure of
    // either leads to the report below.
    const auto size = regular ? std::filesystem::file_size(file, error) : 0;
    AscFile input;
    if (!regular || error || size > static_cast<std::uintmax_t>(kMaxIncludeBytes) || !input.Open(resolved, 0)) {
        Report(1043, line, written);
        return;
    }
    // Asked again of the opened file, which may differ from what the path showed a moment before.
    const int length = input.GetLength();
    if (length < 0 || length > kMaxIncludeBytes) {
        Report(1043, line, written);
        return;
    }
    // Two extra bytes: with a length of 100, the line break goes to index 100 and the terminating
    // 0 stays at 101. Without the break, a final `//` comment would run on into the including
    // text.
    std::string bytes(static_cast<size_t>(length) + 2, '\0');
    if (input.Read(bytes.data(), length) != length) {
        Report(1043, line, written);
        return;
    }
    input.Close();
    // The text always ends with a line break.
    bytes[static_cast<size_t>(length)] = '\n';
    const int count = length + 1;

    static constexpr char kUtf8Marker[] = "//!-- UTF8";
    short bom = kBomNone;
    // Only a UTF-8 mark is skipped, by its 3 bytes. Without one, a file whose first 10 bytes are
    // the marker comment counts as UTF-8 as well, and the rest goes through the multibyte
    // conversion.
    const int mark = GetEncodingFromBOM(bytes.c_str(), bom) > 0 && bom == kBomUTF8 ? 3 : 0;
    const bool utf8 = mark > 0 || bytes.compare(0, 10, kUtf8Marker) == 0;
    std::unique_ptr<char16_t[]> text;
    if (utf8) {
        const char* from = bytes.data() + mark;
        // The first call has no buffer and only measures; the second converts. If either fails the
        // text is empty, for which at least one unit is allocated.
        const int units = ConvertUTF8ToUT16(from, count - mark, nullptr, 0);
        text = std::make_unique<char16_t[]>(static_cast<size_t>(units > 0 ? units : 1));
        if (units <= 0 || ConvertUTF8ToUT16(from, count - mark, text.get(), units) == 0)
            text[0] = 0;
        else
            text[static_cast<size_t>(units - 1)] = 0;
    } else {
        text = AscConvertFileToWide(kAscMultiByte, bytes.data(), count);
    }
    auto* stream = new AsStrStream(text.release(), resolved, std::rand() & 0x7FFF, m_context->GetScriptTag(), true);
    stream->fileName = resolved;
    PushStream(stream);
    // Reached only when the text has been loaded, so failed includes are not listed.
    m_context->AddIncludedFile(resolved);
}

// Gives the stream a terminated copy of its own, so `text` may change afterwards. The caller owns
// the result until it passes it to PushStream.
AsStrStream* AsScan::CreateAsStrStreamFromCString(const CString& text, const char16_t* name, int module,
                                                  unsigned containerId)
{
    const int length = text.GetLength();
    auto* copy = new char16_t[static_cast<size_t>(length) + 1];
    for (int i = 0; i < length; ++i)
        copy[i] = text.GetString()[i];
    copy[length] = 0;
    return new AsStrStream(copy, name, module, containerId, true);
}

CString AsScan::GetTokenStr(const Token& token)
{
    return GetTokenStr(token.type);
}

CString AsScan::GetTokenStr(int type)
{
    // Single-character tokens carry their code in the low 16 bits: type 43 gives "+". Other types
    // are looked up among the keywords first and then in the switch; an unknown one gives an empty
    // string.
    const int low = type & 0xFFFF;
    if (low >= 32 && low <= 126)
        return CString(static_cast<char16_t>(low));
    CString text;
    if (AsKeywords::GetInstance()->GetKeyword(type, text))
        return text;
    switch (type) {
    case kTokenIncrement: return CString(u"++");
    case kTokenDecrement: return CString(u"--");
    case kTokenLessOrEqual: return CString(u"<=");
    case kTokenGreaterOrEqual: return CString(u">=");
    case kTokenAngleNotEqual: return CString(u"<>");
    case kTokenNotEqual: return CString(u"!=");
    case kTokenEqual: return CString(u"==");
    case kTokenAddAssign: return CString(u"+=");
    case kTokenSubtractAssign: return CString(u"-=");
    case kTokenMultiplyAssign: return CString(u"*=");
    case kTokenDivideAssign: return CString(u"/=");
    case kTokenModuloAssign: return CString(u"%=");
    case kTokenBitAndAssign: return CString(u"&=");
    case kTokenBitOrAssign: return CString(u"|=");
    case kTokenBitXorAssign: return CString(u"^=");
    case kTokenLogicalAnd: return CString(u"&&");
    case kTokenLogicalOr: return CString(u"||");
    case kTokenAnd: return CString(u"and");
    case kTokenOr: return CString(u"or");
    case kTokenEq: return CString(u"eq");
    case kTokenNe: return CString(u"ne");
    case kTokenLe: return CString(u"le");
    case kTokenGe: return CString(u"ge");
    case kTokenLt: return CString(u"lt");
    case kTokenGt: return CString(u"gt");
    case kTokenNot: return CString(u"not");
    case kTokenStrictEqual: return CString(u"===");
    case kTokenStrictNotEqual: return CString(u"!==");
    case kTokenInitClip: return CString(u"#initclip");
    case kTokenEndInitClip: return CString(u"#endinitclip");
    default: return CString();
    }
}

// Checks characters only, so a keyword such as `if` passes. With `allowDots`, "a.b" passes, and so
// do "a..b" and "a.", because just the first character must be an identifier start.
bool AsScan::IsValidIdentifier(const char16_t* s, signed char allowDots)
{
    if (!s || !*s || !IsIdentifierStart(*s))
        return false;
    for (const char16_t* p = s + 1; *p; ++p) {
        if (*p == 0xFFFF)
            return false;
        if (!IsIdentifierPart(*p) && !(allowDots && *p == u'.'))
            return false;
    }
    return true;
}

CString AsScan::UnescapeStringLiteral(const char16_t* raw, bool)
{
    CString out;
    if (!raw)
        return out;
    // Bytes of consecutive "\x" escapes, converted from the system's code
    // page when the run ends and before anything else is appended.
    std::string run;
    // Consecutive `\x` bytes are collected because one character of a multibyte code page may take
    // two of them; converted singly they would be lost. Each branch that appends other text must
    // therefore flush first, or the order would change.
    auto flush = [&] {
        if (run.empty())
            return;
        CString wide;
        ConvertMBCSToWide(run, wide);
        out += wide;
        run.clear();
    };
    const char16_t* p = raw;
    while (*p) {
        if (*p != u'\\') {
            flush();
            out += *p++;
            continue;
        }
        const char16_t e = p[1];
        // A lone backslash at the very end is kept.
        if (e == 0) {
            flush();
            out += u'\\';
            break;
        }
        switch (e) {
        case u'"':
        case u'\'':
        case u'\\':
            flush();
            out += e;
            p += 2;
            break;
        case u'0': case u'1': case u'2': case u'3': case u'4': case u'5': case u'6': case u'7': {
            // Three digits only after a first digit up to 3, so the value stays within 255: `\377`
            // is 255, while `\477` is `\47`, 39, followed by the character 7.
            const int most = e <= u'3' ? 3 : 2;
            unsigned value = 0;
            const char16_t* q = p + 1;
            for (int n = 0; n < most && *q >= u'0' && *q <= u'7'; ++n, ++q)
                value = value * 8 + static_cast<unsigned>(*q - u'0');
            flush();
            out += static_cast<char16_t>(value);
            p = q;
            break;
        }
        case u'b': flush(); out += u'\b'; p += 2; break;
        case u'f': flush(); out += u'\f'; p += 2; break;
        case u'n': flush(); out += u'\n'; p += 2; break;
        case u'r': flush(); out += u'\r'; p += 2; break;
        case u't': flush(); out += u'\t'; p += 2; break;
        case u'u':
            // The tests stop at the first character that is not a hexadecimal digit, the
            // terminating 0 included, so nothing beyond the text is read. A malformed escape
            // leaves just the "u".
            if (HexValue(p[2]) >= 0 && HexValue(p[3]) >= 0 && HexValue(p[4]) >= 0 && HexValue(p[5]) >= 0) {
                flush();
                out += static_cast<char16_t>((HexValue(p[2]) << 12) | (HexValue(p[3]) << 8) |
                                             (HexValue(p[4]) << 4) | HexValue(p[5]));
                p += 6;
            } else {
                flush();
                out += u'u';
                p += 2;
            }
            break;
        case u'x':
            if (HexValue(p[2]) >= 0 && HexValue(p[3]) >= 0) {
                const int byte = (HexValue(p[2]) << 4) | HexValue(p[3]);
                // `\x00` adds nothing and does not end the run.
                if (byte != 0)
                    run.push_back(static_cast<char>(byte));
                p += 4;
            } else {
                flush();
                out += u'x';
                p += 2;
            }
            break;
        // An unknown escape keeps its backslash: `\q` stays `\q`.
        default:
            flush();
            out += u'\\';
            out += e;
            p += 2;
            break;
        }
    }
    // A run that reaches the end of the text has not been converted yet.
    flush();
    return out;
}
