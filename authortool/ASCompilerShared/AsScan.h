// The scanner: ActionScript 1 and 2 source text into tokens.
//
// The scanner reads UTF-16 text from a stack of source streams (the script
// at the bottom, one stream per "#include" file above it), with a stack of
// pending characters for look-ahead. It skips white space and comments,
// handles the directives "#include", "#initclip", "#endinitclip" and
// "#strict", and recognises operators, identifiers (with the slash-syntax
// target paths of ActionScript 1), keywords, numbers and string literals.
//
// With a compile context it reports lexical errors through the context and
// takes the action type, versions and parse flags from it; without one (the
// editor's scanner) it reports nothing, returns comments as tokens and
// treats every keyword table entry as a keyword. It never stops on bad
// input: every text ends in the end-of-file token 501.
//
// Keyword token ids are those of the keyword table (AsKeywords), which the
// application exchanges, so every id below is fixed.
#pragma once

#include <vector>

#include "ASCompilerShared/AsStream.h"
#include "Utility/FCollections.h"
#include "mivrel/String.h"

class AsCompiler;

// Parse flags that the scanner reads (the compile context's option word).
constexpr unsigned kAsParseWordOperatorsOnly = 0x40;  // keywords other than the word operators are names
constexpr unsigned kAsParseStrict = 0x80;             // set by "#strict"
constexpr unsigned kAsParseInitClipChecks = 0x100;    // "#initclip" nesting and form are checked
constexpr unsigned kAsParseInitClipTokens = 0x200;    // init-clip directives are returned as tokens
constexpr unsigned kAsParseCommentTokens = 0x800;     // comments are returned as tokens
constexpr unsigned kAsParseNoInitClipFilter = 0x1000; // init-clip text is not filtered

class AsScan {
public:
    // Token types. Below 500 a type is the UTF-16 code of a single
    // character (except "[", 584); the keyword ids are the keyword table's.
    enum TokenType {
        kTokenIdentifier = 500,
        kTokenEndOfFile = 501,
        kTokenLineComment = 502,
        kTokenBlockComment = 503,
        kTokenString = 504,
        kTokenNumber = 505,
        kTokenIncrement = 506,
        kTokenDecrement = 507,
        kTokenLessOrEqual = 508,
        kTokenGreaterOrEqual = 509,
        kTokenAngleNotEqual = 510,
        kTokenNotEqual = 511,
        kTokenEqual = 512,
        kTokenAddAssign = 513,
        kTokenSubtractAssign = 514,
        kTokenMultiplyAssign = 515,
        kTokenDivideAssign = 516,
        kTokenModuloAssign = 517,
        kTokenBitAndAssign = 518,
        kTokenBitOrAssign = 519,
        kTokenBitXorAssign = 520,
        kTokenLogicalAnd = 521,
        kTokenLogicalOr = 522,
        kTokenAnd = 523,
        kTokenOr = 524,
        kTokenIf = 525,
        kTokenWhile = 526,
        kTokenIn = 527,
        kTokenFor = 528,
        kTokenDo = 529,
        kTokenBreak = 530,
        kTokenElse = 531,
        kTokenThis = 532,
        kTokenTypeof = 533,
        kTokenAdd = 534,
        kTokenEq = 535,
        kTokenNe = 536,
        kTokenLe = 537,
        kTokenGe = 538,
        kTokenLt = 539,
        kTokenGt = 540,
        kTokenNot = 541,
        kTokenVoid = 542,
        kTokenNew = 543,
        kTokenDelete = 544,
        kTokenVar = 545,
        kTokenReturn = 546,
        kTokenFunction = 547,
        kTokenOnClipEvent = 548,
        kTokenTellTarget = 549,
        kTokenOn = 550,
        kTokenIfFrameLoaded = 551,
        kTokenInclude = 552,
        kTokenContinue = 553,
        kTokenSwitch = 554,
        kTokenWith = 555,
        kTokenTry = 556,
        kTokenCatch = 557,
        kTokenThrow = 558,
        kTokenShiftLeft = 559,
        kTokenShiftRight = 560,
        kTokenShiftRightUnsigned = 561,
        kTokenShiftLeftAssign = 562,
        kTokenShiftRightAssign = 563,
        kTokenShiftRightUnsignedAssign = 564,
        kTokenDefault = 565,
        kTokenCase = 566,
        kTokenStrictEqual = 567,
        kTokenStrictNotEqual = 568,
        kTokenInitClip = 569,
        kTokenEndInitClip = 570,
        kTokenInstanceof = 571,
        kTokenClass = 572,
        kTokenExtends = 573,
        kTokenPublic = 574,
        kTokenPrivate = 575,
        kTokenStatic = 576,
        kTokenInterface = 577,
        kTokenImplements = 578,
        kTokenImport = 579,
        kTokenDynamic = 580,
        kTokenIntrinsic = 581,
        kTokenFinally = 582,
        kTokenStrict = 583,
        kTokenOpenBracket = 584,
        kTokenPackage = 585,
        kTokenConst = 586,
        kTokenNamespace = 587,
        kTokenProtected = 588,
        kTokenForEach = 589,
        kTokenOverride = 590,
    };

    // One token. Every call resets type to 501, text and number to empty
    // and 0, and lineBreakBefore to false.
    struct Token {
        int type = kTokenEndOfFile;
        // Identifier text; number as written; literal value; comment text;
        // include path; empty for keywords and operators.
        CString text;
        // Value of a number or character code; order of "#initclip".
        double number = 0;
        // A line feed was skipped as white space before the token.
        bool lineBreakBefore = false;
        // 34 or 39 for a string; not set for other tokens.
        char16_t quote = 0;
        // UTF-16 positions consumed by the call, white space and skipped
        // comments included; 0 when the stream changed during the call.
        int length = 0;
    };

    // The largest stack of streams: the script and 255 nested includes.
    static constexpr int kMaxStreams = 256;
    // The largest file an include reads.
    static constexpr long long kMaxIncludeBytes = 16 * 1024 * 1024;

    // The compile context may be null (the editor's scanner).
    explicit AsScan(AsCompiler* context);
    ~AsScan();
    AsScan(const AsScan&) = delete;
    AsScan& operator=(const AsScan&) = delete;

    // Deletes every stream and drops the pending characters, which belong
    // to them. The init-clip depth stays.
    void ClearStreamStack();
    // Takes the stream; records it as a debug script when the context asks
    // for debug data (0x400) and the stream is marked for it.
    void PushStream(AsStream* stream);
    // Drops the top stream without deleting it; the caller owns it again.
    void PopStream();

    // The streams and pending characters, set aside while another text is
    // read on its own, so that its end is the end of input.
    struct SavedInput {
        std::vector<AsStream*> streams;
        std::vector<int> pending;
        int pendingEnds = 0;
        long long readCount = 0;
        long long noPathBefore = 0;
    };
    // Leaves the scanner without streams or pending characters.
    void SetInputAside(SavedInput& saved);
    // Deletes the current streams and takes the saved input back.
    void RestoreInput(SavedInput& saved);

    // The next character: a pending one, else from the top stream; the end
    // of an included stream removes it and goes on below; 0xFFFF at the end
    // of the bottom stream. An LF raises the top stream's line.
    int GetChar();
    // Pushes a character back; an LF lowers the top stream's line.
    void PushBack(int c);
    // Pushes the units of a NUL-terminated text back, last first.
    void PushBack(const char16_t* text);

    // The parser's entry: one token, with init-clip filtering.
    void GetToken(Token& token);
    // Recognises one token.
    void GetToken2(Token& token);

    AsStream* GetCurrentStream() const;
    int GetStreamCount() const { return m_streams.GetCount(); }
    // Of the top stream; 0 without one.
    int GetLineNumber() const;
    int GetModuleNumber() const;
    static bool IsLineBreak(int c) { return c == 10; }

    // The written form of a token for messages; empty for identifiers,
    // literals, the end and the directives.
    static CString GetTokenStr(const Token& token);
    static CString GetTokenStr(int type);
    // An identifier-start unit followed by identifier-part units (and "."
    // with allowDots); the empty text never.
    static bool IsValidIdentifier(const char16_t* s, signed char allowDots);
    static bool IsIdentifierStart(int c);
    static bool IsIdentifierPart(int c);
    // The escapes of a string literal replaced; the flag has no effect.
    static CString UnescapeStringLiteral(const char16_t* raw, bool unused = false);

    // Reads the hexadecimal digits after "0x" into `text` (which holds
    // "0x") and gives their value in 32-bit unsigned arithmetic; 1003 when
    // there is none.
    unsigned ParseHex(CString& text);
    // Collects a literal's characters up to the quote, an LF or the end; a
    // backslash is copied with the character after it. True when the quote
    // closed it.
    bool ReadStringLiteral(CString& out, char16_t quote);
    // Opens an included file as the context resolves it, on top of the
    // stack; errors at the current line.
    void StartInclude(const char16_t* path, const char16_t* currentName);

    // A new stream owning a copy of the text (marked for debug scripts).
    static AsStrStream* CreateAsStrStreamFromCString(const CString& text, const char16_t* name, int module,
                                                     unsigned containerId);

    // No target paths are scanned while set (object initialiser names).
    bool suppressPaths = false;
    // Open "#initclip" blocks.
    int initClipDepth = 0;

private:
    // How one recognition ended.
    enum class Step { kToken, kAgain };

    Step Recognise(Token& token);
    Step Directive(Token& token);
    void Include(Token& token, int line, int after);
    void StartIncludeAt(const char16_t* path, const char16_t* currentName, int line);
    void Comment(Token& token, bool block, int line, Step& step);
    // The identifier that begins with `first`, as the token's text.
    void Word(Token& token, int first);
    // A keyword where the context admits it, else an identifier.
    void KeywordOrIdentifier(Token& token) const;
    void Number(Token& token, int first);
    bool PathsOn() const;
    int Peek();
    // Where reading stands: the top stream's read position less the
    // pending characters.
    struct Mark {
        const AsStream* stream;
        const char16_t* at;
        int pending;
    };
    Mark Here() const;
    // UTF-16 units read between two marks; 0 across a change of stream.
    static int Distance(const Mark& from, const Mark& to);
    void Report(int id, int line, const char16_t* text = nullptr);

    AsCompiler* m_context;
    FArray<int> m_pending;
    // Pending ends of text (0xFFFF), which the stream gave without moving.
    int m_pendingEnds = 0;
    FArray<AsStream*> m_streams;
    // Characters read since the scan began (pushed-back ones count out
    // again); a target path cannot begin before m_noPathBefore, inside a
    // path run that was undone, since it would be undone as well.
    long long m_readCount = 0;
    long long m_noPathBefore = 0;
};
