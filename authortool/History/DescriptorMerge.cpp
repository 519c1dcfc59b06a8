// Merging a run of edits into one step, and the cases that must stay apart.
#include "History/TransactionDescriptor.h"

#include <cmath>

namespace {

// The property name of "name, value" user arguments; false without a ",".
bool PropertyName(const CString& userArgs, CString* name)
{
    // Only the text before the first comma counts, so "indent, 40" yields "indent".
    const int comma = userArgs.Find(u',');
    if (comma < 0)
        return false;
    *name = userArgs.Left(comma);
    return true;
}

// Converts to 16.16 fixed point: 1.5 becomes 98304. Casting a double that doesn't fit the integer
// type is undefined, so NaN and infinities become 0 and values beyond the range stop at its ends
// before the cast is reached.
SFIXED ToFixed(double v)
{
    const double scaled = v * 65536.0;
    if (!std::isfinite(scaled))
        return 0;
    if (scaled >= 2147483647.0)
        return 2147483647;
    if (scaled <= -2147483648.0)
        return static_cast<SFIXED>(-2147483647 - 1);
    return static_cast<SFIXED>(scaled);
}

} // namespace

// True marks two steps of the same edit type that must not become one. Steps of different types
// give false, and Merge handles those by joining their scripts.
bool TransactionDescriptor::MergeException(const TransactionDescriptor& older) const
{
    if (m_editType != older.m_editType)
        return false;
    switch (m_editType) {
    case edittype::kSelectNone:
    case edittype::kChangeSelection:
        return true;
    // These types carry a property name as the first user argument. "indent" after "indent" is no
    // exception, but "indent" after "leftMargin" is. If either side has no comma there is nothing
    // to compare, and the answer is false.
    case 56:
    case 57:
    case 358: {
        CString mine, theirs;
        if (!PropertyName(m_userArgs, &mine) || !PropertyName(older.m_userArgs, &theirs))
            return false;
        return mine != theirs;
    }
    default:
        return false;
    }
}

// This descriptor is the older step and absorbs the newer one, which stays unchanged. GetArguments
// reads the values out of each script, and SetArguments renders the result through the row's
// template. A value that can't be parsed leaves its target alone, so the initial values in the
// cases below act as defaults.
void TransactionDescriptor::Merge(const TransactionDescriptor* newer)
{
    if (!newer)
        return;
    const EditTypeInfo* row = Row();
    const EditTypeInfo* newerRow = newer->Row();
    if (m_sealed || m_editType != newer->m_editType || !row || row->mergeKind == 0) {
        // A compound step: the scripts one after the other under Run Command.
        const bool phantom = row && (row->typeFlags & kEditFlagPhantom);
        const bool newerPhantom = newerRow && (newerRow->typeFlags & kEditFlagPhantom);
        // When both steps are phantom, the older one stays as it is and the newer script is
        // dropped.
        if (phantom && newerPhantom)
            return;
        const EditTypeInfo* runCommand = FindEditTypeInfo(edittype::kRunCommand);
        const bool sealed = m_sealed;
        const bool undone = m_hasBeenUndone;
        const CString scriptArgs = m_scriptArgs;
        // Both scripts are copied before SetType runs, because SetType overwrites m_javascript
        // with the Run Command template.
        CString script = m_javascript;
        const CString newerScript = newer->m_javascript;
        SetType(edittype::kRunCommand);
        m_row = runCommand;
        m_userArgs.Empty();
        // "a()" and "b();" become "a();" and "b();" on two lines. The empty test comes first
        // because the last unit of an empty script can't be indexed.
        if (script.IsEmpty() || script[script.GetLength() - 1] != u';')
            script += u";";
        script += u"\n";
        script += newerScript;
        m_javascript = script;
        m_sealed = sealed;
        m_hasBeenUndone = undone;
        m_scriptArgs = scriptArgs;
        return;
    }
    if (row->scriptFormat[0] == 0)
        return;
    switch (row->mergeKind) {
    case 1: {
        CString a, b;
        GetArguments(1, &a);
        newer->GetArguments(1, &b);
        SetArguments(1, a + b);
        break;
    }
    // The sum is formed in 64 bits, and SetArgumentList clamps it for whole number and coordinate
    // placeholders, so 2147483647 plus 1 stays 2147483647.
    case 2:
    case 4: {
        int32_t a = 1, b = 1;
        GetArguments(1, &a);
        newer->GetArguments(1, &b);
        SetArguments(1, static_cast<long long>(a) + b);
        break;
    }
    case 3: {
        SPOINT a = {0, 0}, b = {0, 0};
        GetArguments(1, &a);
        newer->GetArguments(1, &b);
        const SPOINT sum = {static_cast<SCOORD>(static_cast<int64_t>(a.x) + b.x),
                            static_cast<SCOORD>(static_cast<int64_t>(a.y) + b.y)};
        SetArguments(1, sum);
        break;
    }
    case 5: {
        SPOINT p = {0, 0};
        signed char b1 = 0, b2 = 0, b3 = 0;
        const int read = newer->GetArguments(4, &p, &b1, &b2, &b3);
        // Type and row must change before SetArguments, which renders with the template of the
        // current row. The names are copied by hand because SetType is not called here.
        m_editType = newer->m_editType;
        m_row = newerRow;
        m_undoString = newer->m_undoString;
        m_nonLocUndoString = newer->m_nonLocUndoString;
        SetArguments(read, p, static_cast<int>(b1), static_cast<int>(b2), static_cast<int>(b3));
        break;
    }
    case 6: {
        // Both sides start as the identity matrix, so a step without user arguments leaves the
        // other side's matrix as it is.
        double a[4] = {1, 0, 0, 1}, b[4] = {1, 0, 0, 1};
        if (!m_userArgs.IsEmpty())
            GetArguments(4, &a[0], &a[1], &a[2], &a[3]);
        if (!newer->m_userArgs.IsEmpty())
            newer->GetArguments(4, &b[0], &b[1], &b[2], &b[3]);
        const MATRIX older = {ToFixed(a[0]), ToFixed(a[1]), ToFixed(a[2]), ToFixed(a[3]), 0, 0};
        const MATRIX newerM = {ToFixed(b[0]), ToFixed(b[1]), ToFixed(b[2]), ToFixed(b[3]), 0, 0};
        MATRIX m;
        MatrixConcat(&older, &newerM, &m);
        SetArguments(4, m.a / 65536.0, m.b / 65536.0, m.c / 65536.0, m.d / 65536.0);
        break;
    }
    case 7: {
        double a[2] = {0, 0}, b[2] = {0, 0};
        GetArguments(2, &a[0], &a[1]);
        newer->GetArguments(2, &b[0], &b[1]);
        SetArguments(2, a[0] + b[0], a[1] + b[1]);
        break;
    }
    case 8: {
        double a = 0, b = 0;
        GetArguments(1, &a);
        newer->GetArguments(1, &b);
        SetArguments(1, a + b);
        break;
    }
    case 9:
    case 11: {
        // Absolute values: the run ends in the newer step's value.
        int32_t a = 0;
        GetArguments(1, &a);
        // The second read overwrites the first only if it succeeds, so an unreadable newer script
        // leaves the older value.
        newer->GetArguments(1, &a);
        SetArguments(1, a);
        break;
    }
    case 10: {
        int32_t color = static_cast<int32_t>(0xFF000000u), amount = 0;
        // Colour and amount are replaced one by one: if only the newer colour can be read, the
        // older amount stays.
        GetArguments(2, &color, &amount);
        newer->GetArguments(2, &color, &amount);
        SetArguments(2, static_cast<unsigned>(color), amount);
        break;
    }
    case 12: {
        int32_t a = 0;
        GetArguments(1, &a);
        newer->GetArguments(1, &a);
        SetArguments(1, a);
        break;
    }
    case 13:
    case 14:
    case 15: {
        CString name;
        int32_t value = 0;
        GetArguments(2, &name, &value);
        newer->GetArguments(2, &name, &value);
        SetArguments(2, name, value);
        break;
    }
    case 16: {
        CString name;
        double value = 0;
        GetArguments(2, &name, &value);
        SetArguments(2, name, value);
        break;
    }
    default:
        break;
    }
}
