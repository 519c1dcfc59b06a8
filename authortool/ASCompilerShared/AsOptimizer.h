// Constant folding of a syntax tree before its code is generated:
// operators on constants become their result, the constants of Math,
// Number and Key and the Math functions on constants become numbers, the
// string built-ins on constants become their result, a loop that never
// runs and the branch an if never takes are dropped, parentheses and
// double negations vanish, and a handler of a named event becomes a
// function set up by a load handler. The results are those of the target
// player. Nothing is ever reported; what cannot be folded stays.
#pragma once

#include "ASCompilerShared/AsNode.h"
#include "Utility/FCollections.h"

class AsArrayReference;
class AsCallFunction;
class AsIf;
class AsList;
class AsNumber;
class AsOnMouseEvent;
class AsOper;
class AsSubstring;
class AsStringBuiltin;
class AsWhile;

class AsOptimizer {
public:
    // An operand as a constant.
    struct Constant {
        enum Kind { kBoolean = 0, kString = 1, kNumber = 2, kNone = 3 };
        Constant(AsNode* node, int playerVersion);
        int kind = kNone;
        CString text;
        bool truth = false;
        double value = 0;
        // False for a text that reads as no number: its text is known, its
        // value and truth are not, and nothing that needs them folds.
        bool settled = true;
    };

    AsOptimizer() = default;

    // Folds the tree below `*root` and then `*root` itself; a new root
    // takes the slot (gaining a reference before the old one loses its).
    void Optimize(AsNode** root, int playerVersion, unsigned optionBits);
    // The node that replaces `node`, or null for no change.
    AsNode* Optimize(AsNode* node);

    AsNode* OptimizeOper(AsOper* node);
    AsNode* OptimizeArrayReference(AsArrayReference* node);
    AsNode* OptimizeCallFunction(AsCallFunction* node);
    AsNode* OptimizeMathProperty(const CString& name);
    AsNode* OptimizeNumberProperty(const CString& name);
    AsNode* OptimizeKeyProperty(const CString& name);
    AsNode* OptimizeMathFunction(const CString& name, AsList* arguments);
    AsNode* OptimizeStringLength(AsStringBuiltin* node);
    AsNode* OptimizeCharToAscii(AsStringBuiltin* node);
    AsNode* OptimizeAsciiToChar(AsStringBuiltin* node);
    AsNode* OptimizeSubstring(AsSubstring* node);
    AsNode* OptimizeWhile(AsWhile* node);
    AsNode* OptimizeIf(AsIf* node);
    AsNode* OptimizeOnMouseEvent(AsOnMouseEvent* node);

    using MathFunction = double (*)(double, double);

private:
    AsNode* Walk(AsNode* node, int depth);

    int m_playerVersion = 0;
    unsigned m_optionBits = 0;

    // Shared by every optimizer, filled on first use.
    // Shared by every optimizer, filled on first use.
    static FMap<CString, const CString&, double, double>* m_MathPropertyMap;
    static FMap<CString, const CString&, double, double>* m_NumberPropertyMap;
    static FMap<CString, const CString&, double, double>* m_KeyPropertyMap;
    static FMap<CString, const CString&, MathFunction, MathFunction>* m_MathFunctionMap;
};

// A new number node with an empty source text.
AsNumber* NewAsNumber(double value);
// An AsString with no text before its first NUL; false for anything else.
bool IsEmptyString(AsNode* node);
