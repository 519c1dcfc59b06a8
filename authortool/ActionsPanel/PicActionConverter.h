// The oldest stored actions made current: the action records of the oldest
// binary documents (CPicAction) become statement records, and their
// expressions, written in the expression language of the first players
// ("=" compares, "<>", "&" joins strings, keywords in any case, "+" and the
// comparisons on numbers), become current ActionScript.
//
// The record fields the conversion reads beyond the named ones (see
// CPicAction): the seven ints hold the expression marks of the first text
// (the command), the second text (the arguments), the target, the URL, the
// window and the variable name, then the load kind (0 load movie, 1 unload
// movie, 2 load variables); the twelve ints hold the target type (0 a level),
// the drag's start, constrain and lock-centre flags and the mouse event
// flags press, release, release outside, roll over, roll out, drag over, drag
// out and key press; the unsigned is the key code. The four general texts
// are the command, the arguments, the layer number and the second text.
#pragma once

#include <cstdint>

#include "ObjectStore/ActionContainer.h"
#include "mivrel/String.h"

class AsNode;
class UIActionList;

class CPicActionConverter
{
public:
    // Appends the statements of each record (through a copy) to `list`; the
    // list's validation answer.
    static int ConvertPicActions(const TVectorOfPicActions& records, UIActionList* list);
    // The statement of one record (none for types without one).
    static void ConvertPicAction(const CPicAction* record, UIActionList* list);

    // An old expression as current ActionScript; with `isExpression` false
    // the text comes back unchanged. A text that does not parse, or does not
    // stand as one expression, keeps the result of the three text passes.
    static CString ConvertExpr(const CString& text, bool isExpression);

    // "=" outside strings doubled ("<=", ">=" kept); "//" becomes "/ /".
    static CString FixEqualsEquals(const CString& text);
    // "&" outside strings becomes " add ".
    static CString FixStringAdd(const CString& text);
    // The old keywords (true, false, eq, ne, le, ge, lt, gt, and, or, not,
    // newline) lowered where they stand as words followed by white space or
    // "("; `changed` tells whether a letter was lowered.
    static CString FixKeywordCase(const CString& text, bool& changed);

    // Wraps the operands of "+", the comparisons and the equalities in
    // Number(); a new node to take the place of `node`, or null when it
    // stays. `tooDeep` is set when the tree is deeper than the walk goes.
    static AsNode* ConvertF4Tree(AsNode* node, bool& tooDeep, int depth = 0);

    static constexpr int kMaxDepth = 256;
};

// Announces each kind of rewrite once per document read, in the Output
// panel: the heading, "* " and the kind's text, an empty line.
class CActionConvertCounter
{
public:
    // Kinds: 0 equality, 2 numbers, 3 keyword case, 4 string joining, 6
    // leading colons of variable names.
    static void Report(int kind);
};
