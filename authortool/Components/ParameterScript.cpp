// The parameter script of a published component instance.

#include "Components/ParameterScript.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "Components/UserProps.h"
#include "Components/ValueInfo.h"
#include "Utility/CStringZ.h"
#include "Utility/FileOperations.h"
#include "Utility/StringUtilities.h"
#include "Utility/TraceHost.h"
#include "Utility/URI.h"
#include "playerengine/NumberConversion.h"

namespace {

bool IsAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool IsHexDigit(char16_t c)
{
    return IsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// The fallback test for a target that brings no isIdentifier of its own. It accepts ASCII letters,
// digits, underscore and dollar sign, with no digit in front; the empty check comes first because
// text[0] is read right after it.
bool PlainIdentifier(const CString& text)
{
    if (text.IsEmpty() || IsDigit(text[0]))
        return false;
    for (int i = 0; i < text.GetLength(); ++i) {
        const char16_t c = text[i];
        if (!IsAsciiLetter(c) && !IsDigit(c) && c != u'_' && c != u'$')
            return false;
    }
    return true;
}

// Characters that end a line inside a script literal.
bool BreaksLiteral(char16_t c)
{
    // U+2028 and U+2029 are the Unicode line and paragraph separators, which ECMAScript counts as
    // line ends. A tab is the one control character below 32 let through.
    return (c < 32 && c != u'\t') || c == 0x2028 || c == 0x2029;
}

// C(x): the text in composed form unless it is plain ASCII.
CString Composed(const CString& text)
{
    return SketchUtilities::IsPlainASCII(text.GetString()) ? text : SketchUtilities::ToComposedChars(text);
}

CString Format(const char* pattern, long long value)
{
    // A 64-bit number takes at most 20 characters with its sign, so 32 is enough as long as the
    // pattern holds nothing but the number.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, pattern, value);
    return CString::FromUtf8(buffer);
}

// Builds the script text of the value types that need more than one plain assignment, and holds
// the quoting and warning rules for the rest. It keeps a reference to the target, which must
// outlive it. With compareOnly set, Warn is silent and Collection leaves the shared collection
// counter alone.
class ScriptWriter
{
public:
    ScriptWriter(const ParameterScriptTarget& target, bool compareOnly) : m_target(target), m_compareOnly(compareOnly)
    {
    }

    bool IsIdentifier(const CString& text) const
    {
        // The target's own test replaces the ASCII one entirely when it is present.
        return m_target.isIdentifier ? m_target.isIdentifier(text) : PlainIdentifier(text);
    }
    // Identifiers joined by single dots.
    bool IsDottedName(const CString& text) const
    {
        if (text.IsEmpty())
            return false;
        int start = 0;
        for (;;) {
            const int dot = text.Find(u'.', start);
            // Each part between dots must pass by itself. For "a..b" the second part is empty,
            // which PlainIdentifier rejects.
            const CString part = dot < 0 ? text.Mid(start) : text.Mid(start, dot - start);
            if (!IsIdentifier(part))
                return false;
            if (dot < 0)
                return true;
            start = dot + 1;
        }
    }
    void Warn(const char* key, const CString& name) const
    {
        if (m_compareOnly)
            return;
        CStringZ text;
        text.ReplaceInString(key, name);
        Output(text);
    }
    void Output(const CString& text) const
    {
        if (m_target.outputLine)
            m_target.outputLine(text);
        else
            kestoprocore::trace::TraceHost::Get().AppendLine(text.Str());
    }

    // L is for single values: a complete literal, a number or a boolean may stay bare. LL differs
    // in one point, that true and false are quoted. Q quotes whatever it gets, so it suits keys
    // and values that must remain text.
    CString L(const CString& text) const { return TryToPutInQuotes(Composed(text), m_target.playerVersion, false); }
    CString LL(const CString& text) const { return TryToPutInQuotes(Composed(text), m_target.playerVersion, true); }
    static CString Q(const CString& text) { return PutInQuotes(Composed(text)); }

    // Both conditions must hold. Player 9 with script version 2 still gets the older form, whose
    // statements sit inside an onClipEvent handler.
    bool NewForm() const { return m_target.playerVersion >= 9 && m_target.actionScriptVersion >= 3; }

    void ArrayOrObject(CString& out, const CString& target, const ValueInfo& value) const;
    void Collection(CString& out, const CString& target, const ValueInfo& value, int& localCount) const;
    void CuePoints(CString& out, const CString& target, const ValueInfo& value) const;
    void Skin(CString& out, const CString& target, const ValueInfo& value) const;

private:
    const ParameterScriptTarget& m_target;
    bool m_compareOnly;
};

// Writes an array or object in one of two shapes: the older form creates it empty and assigns
// entry by entry, the new form writes a single literal. The value must have at least one entry,
// which GetActionString checks before calling.
void ScriptWriter::ArrayOrObject(CString& out, const CString& target, const ValueInfo& value) const
{
    const bool object = value.m_valueType == ValueInfo::kValueTypeObject;
    if (!NewForm()) {
        out += target + (object ? u" = {};\n" : u" = [];\n");
        for (int j = 0; j < value.GetCount(); ++j) {
            // Objects are keyed by the quoted entry name, arrays by position, so the second array
            // entry goes to target[1].
            const CString key = object ? Q(value.GetName(j)) : Format("%llu", j);
            out += target + u"[" + key + u"]=" + L(value.GetValue(j)) + u";\n";
        }
        return;
    }
    CString list = target + (object ? u" = { " : u" = [ ");
    for (int j = 0; j < value.GetCount(); ++j) {
        if (object)
            list += Q(value.GetName(j)) + u": ";
        list += L(value.GetValue(j)) + u", ";
    }
    // Cuts the separator after the last entry: "t = [ 5, " becomes "t = [ 5" and ends as "t = [
    // 5];". Without entries the cut would take the opening bracket instead.
    list = list.Left(list.GetLength() - 2);
    out += list + (object ? u"};\n" : u"];\n");
}

// Writes code that builds the items as plain objects, then creates the collection and copies each
// object's properties into a new item passed to addItem. A collection without items still yields
// an empty collection object. The returns before the end leave localCount as it was, so a skipped
// collection uses up no number.
void ScriptWriter::Collection(CString& out, const CString& target, const ValueInfo& value, int& localCount) const
{
    const CString& classK = value.m_collectionClass;
    const CString& classI = value.m_collectionItem;
    if (classK.IsEmpty() || classI.IsEmpty())
        return;
    // Class names go into the script unquoted, as types and after "new", so both must be dotted
    // identifiers. The warning names the first one that fails.
    if (!IsDottedName(classK) || !IsDottedName(classI)) {
        Warn("$$$/IDS_WARNING_COLLECTION_CLASS=WARNING: A collection class name is not a valid class name, the "
             "collection was not published: @0",
             IsDottedName(classK) ? classI : classK);
        return;
    }
    const int items = value.GetCollectionItemCount();
    const int attributes = value.GetCollectionItemAttributeCount();
    // Builds one item as attribute name and value pairs. The caller passes brackets and separator
    // because the two forms space them differently; in the new form the closing text also carries
    // the comma to the next item.
    auto itemText = [&](int i, const CString& open, const CString& close, const CString& separator) {
        CString text = open;
        for (int k = 0; k < attributes; ++k) {
            if (k > 0)
                text += separator;
            text += Q(value.GetCollectionItemAttributeName(k)) + u":" + L(value.GetCollectionItemValue(i, k));
        }
        return text + close;
    };
    if (!NewForm()) {
        // The number keeps the item variables of several collections in one handler apart:
        // itemObj0, then itemObj1.
        const CString item = CString(u"itemObj") + Format("%lli", localCount);
        out += u"\tvar collProps:Array = [";
        for (int i = 0; i < items; ++i) {
            if (i > 0)
                out += u",";
            out += itemText(i, CString(u"{"), CString(u"}"), CString(u","));
        }
        out += u"];\n";
        out += u"\tthis." + target + u" = new " + classK + u"();\n";
        out += u"\tvar " + item + u":" + classI + u";\n";
        out += u"\tvar collProp:Array;\n\tfor ( var i=0; i < collProps.length; i++ ) {\n";
        out += u"\t\t" + item + u" = new " + classI + u"();\n";
        out += u"\t\tcollProp = collProps[i];\n\t\tfor(var itemProps in collProp ) {\n";
        out += u"\t\t\t" + item + u"[itemProps] = collProp[itemProps];\n\t\t}\n";
        out += u"\t\tthis." + target + u".addItem(" + item + u");\n\t}\n";
    } else {
        // Publishing numbers the variables from the counter shared by all calls, so names from
        // different instances don't collide. A comparing run uses the local count, which starts at
        // 0 in each call, so its text doesn't depend on what was published before.
        const CString n = Format("%llu", m_compareOnly ? localCount : CUserProps::s_collectionCount);
        const CString c = u"collObj" + n, o = u"itemObj" + n, ps = u"collProps" + n, p = u"collProp" + n,
                      iv = u"i" + n, jv = u"j" + n;
        out += u"import " + classK + u";\nimport " + classI + u";\nvar " + c + u":" + classK + u" = new " + classK +
               u"();\nvar " + o + u":" + classI + u";\nvar " + ps + u":Array;\nvar " + p + u":Object\nvar " + iv +
               u":int\nvar " + jv + u":*;\n";
        CString list = ps + u" = [ ";
        for (int i = 0; i < items; ++i)
            list += itemText(i, CString(u" { "), CString(u" }, "), CString(u", "));
        // Drops the ", " that the last item's closing text brought. An empty list has none, and
        // cutting it would damage the opening bracket.
        if (items > 0)
            list = list.Left(list.GetLength() - 2);
        out += list + u" ];\n";
        out += u"for (" + iv + u" = 0; " + iv + u" < " + ps + u".length; " + iv + u"++ ) {\n\t" + o + u" = new " +
               classI + u"();\n\t" + p + u" = " + ps + u"[" + iv + u"];\n\tfor (" + jv + u" in " + p + u") {\n\t\t" +
               o + u"[" + jv + u"] = " + p + u"[" + jv + u"];\n\t}\n\t" + c + u".addItem(" + o + u");\n}\n";
        out += target + u" = " + c + u";\n";
        if (!m_compareOnly)
            ++CUserProps::s_collectionCount;
    }
    ++localCount;
}

// Writes one flat array in which each name is followed by its value, so two cue entries give four
// elements. As with ArrayOrObject, the caller must make sure there is at least one entry, because
// the end of the text is cut.
void ScriptWriter::CuePoints(CString& out, const CString& target, const ValueInfo& value) const
{
    CString list = target + u" = [\n";
    for (int j = 0; j < value.GetCount(); ++j)
        list += Q(value.GetName(j)) + u", " + L(value.GetValue(j)) + u", \n";
    // The last ", \n" becomes "];\n".
    list = list.Left(list.GetLength() - 3);
    out += list + u"];\n";
}

// Assigns the skin name and, where possible, places the skin file in the output folder. Entry 0 is
// the skin; the copy is tried only if entry 1 exists and isn't empty. The assignment at the end is
// written with the skin text as stored, whatever became of the copy.
void ScriptWriter::Skin(CString& out, const CString& target, const ValueInfo& value) const
{
    const CString skin = value.GetCount() > 0 ? value.GetValue(0) : CString();
    if (value.GetCount() >= 2 && !value.GetValue(1).IsEmpty()) {
        // Only the skin's own file is copied, and only from the skin folders.
        CString name = skin;
        // Backslashes are turned first, so that the test for "../" and the search for the last
        // slash see one kind of separator.
        name.Replace(u'\\', u'/');
        if (name.Find(u"../") >= 0 || name == u"..") {
            Warn("$$$/IDS_WARNING_VIDEO_SKIN_NAME=WARNING: The skin of a VUDUvavaror component names a file outside "
                 "the skin folders and was not copied: @0",
                 skin);
        } else {
            name = name.Mid(name.ReverseFind(u'/') + 1);
            const CString source = name.IsEmpty() ? CString()
                                                  : CURI(ValueInfo::FindVideoSkinLivePreviewPath(name)).ToLocalPath();
            if (!source.IsEmpty() && SketchUtilities::FileExists(source) && !m_target.outputFolder.IsEmpty()) {
                // Folder and name are joined as they are, so outputFolder must end with its own
                // separator.
                const CString destination = m_target.outputFolder + name;
                bool copy = true;
                if (SketchUtilities::FileExists(destination)) {
                    try {
                        // An existing file is replaced only by a newer one; equal dates leave it.
                        // If either date can't be read, GetFileDate throws and the file is copied
                        // anyway.
                        copy = GetFileDate(source.GetString()) > GetFileDate(destination.GetString());
                    } catch (...) {
                        copy = true;
                    }
                }
                if (copy && !SketchUtilities::CopyFile(source, destination)) {
                    CStringZ text;
                    text.ReplaceInString("$$$/IDS_WARNING_VIDEO_SKIN_COPY=WARNING: Failed to copy skin swf for "
                                         "VUDUvavaror component.  Controls may fail to appear: @0",
                                         destination);
                    Output(text);
                }
            }
        }
    }
    out += target + u"=" + Q(skin) + u";\n";
}

// The first parameter of `defaults` that stands for `parameter`.
const NameValueInfo* Counterpart(const CUserProps& defaults, const NameValueInfo& parameter)
{
    // The order of the defaults decides, not the kind of match: an earlier default that agrees
    // only in its variable is taken before a later one with the same name. Empty names and
    // variables match nothing.
    for (int i = 0; i < defaults.GetCount(); ++i) {
        const NameValueInfo& d = defaults[i];
        if (!parameter.m_name.IsEmpty() && d.m_name == parameter.m_name)
            return &d;
        if (!parameter.m_variable.IsEmpty() && d.m_variable == parameter.m_variable)
            return &d;
        // A default-constructed id counts as no id; otherwise two parameters without one would be
        // taken for the same.
        if (d.m_uuid == parameter.m_uuid && parameter.m_uuid != KestoUUID())
            return &d;
    }
    return nullptr;
}

} // namespace

CString PutInQuotes(const CString& text)
{
    return SketchUtilities::QuoteScriptLiteral(text);
}

// Decides how a value typed as free text appears in the script. After trimming, a complete quoted
// literal is kept from player 6 on, a number is written bare in a tidied form, and true or false
// stays bare from player 6 on unless it is a list value. Everything else is quoted.
CString TryToPutInQuotes(const CString& text, int playerVersion, bool listValue)
{
    CString r = text;
    r.TrimLeft();
    r.TrimRight();
    const int length = r.GetLength();
    if (playerVersion >= 6 && length >= 2) {
        const char16_t q = r[0];
        if ((q == u'"' || q == u'\'') && r[length - 1] == q) {
            // One whole literal: every escape complete, no unescaped quote
            // and no line break inside.
            bool whole = true;
            for (int i = 1; i < length - 1 && whole; ++i) {
                const char16_t c = r[i];
                if (c == u'\\') {
                    // A backslash just before the last quote would escape that quote and leave the
                    // literal open, so the text is not whole and goes on to the later tests.
                    if (i + 1 >= length - 1 || BreaksLiteral(r[i + 1]))
                        whole = false;
                    ++i;
                } else if (c == q || BreaksLiteral(c)) {
                    // Only the quote character that opened the literal ends it; the other kind may
                    // stand inside.
                    whole = false;
                }
            }
            if (whole)
                return r;
        }
    }
    // The number test comes after the literal test, so a quoted "12" keeps its quotes and remains
    // text.
    if (ConvertStringToDoubleW(r.GetString(), nullptr, 1)) {
        r.TrimLeft(u'+');
        const bool negative = r.GetLength() > 0 && r[0] == u'-';
        r.TrimLeft(u'-');
        // Leading zeros go, but never the digit a point or an exponent
        // needs.
        while (r.GetLength() >= 2 && r[0] == u'0' &&
               (IsDigit(r[1]) || (r[1] == u'.' && r.GetLength() >= 3 && IsDigit(r[2]))))
            r = r.Mid(1);
        // The sign was taken off so the zeros behind it could be reached: 007 gives 7 and -00.5
        // gives -.5, while 0, "0." and 0e5 keep their zero.
        return negative ? u"-" + r : r;
    }
    if (playerVersion >= 6 && !listValue && (r == u"true" || r == u"false"))
        return r;
    return PutInQuotes(r);
}

// Returns the modification time in seconds. A null path or a failed stat throws the int 1, which a
// handler for std::exception doesn't catch.
uint64_t GetFileDate(const char16_t* path)
{
    struct stat info {};
    if (!path || ::stat(CString(path).ToUtf8().c_str(), &info) != 0)
        throw 1;
    return static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(info.st_mtime)));
}

// Builds the whole script for one instance: an opening that depends on the player and script
// versions, one assignment per usable parameter, and the matching end. The early returns give an
// empty string and leave *allDefault untouched.
CString CUserProps::GetActionString(const ParameterScriptTarget& target, signed char compareOnly,
                                    const char16_t* instancePath, const CUserProps* defaults,
                                    signed char* allDefault) const
{
    const ScriptWriter writer(target, compareOnly != 0);
    const int player = target.playerVersion;
    const int script = target.actionScriptVersion;
    if (player < 5) {
        if (!compareOnly && target.warnSetVariable)
            target.warnSetVariable();
        return CString();
    }
    CString path;
    if (instancePath && *instancePath) {
        path = Composed(CString(instancePath));
        if (!writer.IsDottedName(path)) {
            writer.Warn("$$$/IDS_WARNING_PARAMETER_TARGET=WARNING: A component instance name is not a valid script "
                        "name, its parameters were not published: @0",
                        path);
            return CString();
        }
    }
    const CString prefix = path.IsEmpty() ? CString() : path + u".";

    CString out;
    if (player == 6)
        out = u"\n\nonClipEvent (initialize) {\n";
    else if (player == 5)
        out = u"\n\nonClipEvent (load) {\n";
    else if (script <= 2)
        out = u"\n\nonClipEvent (construct) {\n";
    // The flag is true while the assignments run and false after them. The try block keeps a
    // component that refuses the property from stopping the assignments.
    if (writer.NewForm())
        out += u"\n\ntry{\n" + path + u"[\"componentInspectorSetting\"] = true;\n} catch (e:Error) {\n}\n";
    // Starts at 1 only when there are defaults to compare with; the first differing value sets it
    // to 0 for good. A parameter without a counterpart doesn't change it.
    if (allDefault)
        *allDefault = defaults ? 1 : 0;

    int localCount = 0;
    for (int i = 0; i < GetCount(); ++i) {
        const NameValueInfo& parameter = (*this)[i];
        const CString& name = parameter.GetVariableOrName();
        if (name.IsEmpty())
            continue;
        // Compared before the name is tested, so a parameter whose name can't be published still
        // counts here.
        if (allDefault && *allDefault == 1 && defaults) {
            const NameValueInfo* d = Counterpart(*defaults, parameter);
            if (d && !d->m_value.IsEqual(parameter.m_value))
                *allDefault = 0;
        }
        CString variable = Composed(name);
        // A name such as "my value" becomes my_value and is tested only then, so spaces alone
        // don't disqualify it.
        variable.Replace(u' ', u'_');
        if (!writer.IsIdentifier(variable)) {
            writer.Warn("$$$/IDS_WARNING_PARAMETER_NAME=WARNING: A component parameter name is not a valid script "
                        "name, its value was not published: @0",
                        name);
            continue;
        }
        const CString t = prefix + variable;
        const ValueInfo& value = parameter.m_value;
        switch (value.m_valueType) {
        case ValueInfo::kValueTypeDefault:
            // The type is inferred from the text here: 007 is written as the number 7, whereas the
            // string types below always quote it.
            out += t + u"=" + writer.L(value.GetValue()) + u";\n";
            break;
        case ValueInfo::kValueTypeString:
        case ValueInfo::kValueTypeFontName:
        case ValueInfo::kValueTypeWebServiceURL:
        case ValueInfo::kValueTypeWebServiceOperation:
        case ValueInfo::kValueTypeVideoContentPath:
            out += t + u"=" + ScriptWriter::Q(value.GetValue()) + u";\n";
            break;
        case ValueInfo::kValueTypeNumber: {
            const CString number = value.GetValue();
            // Text that doesn't convert is written as 0, so the assignment stays valid script.
            out += t + u"=(" + (ConvertStringToDoubleW(number.GetString(), nullptr, 1) ? number : CString(u"0")) +
                   u");\n";
            break;
        }
        case ValueInfo::kValueTypeBoolean:
            // Only the exact text "true" gives true; an empty value or "True" gives false.
            out += t + u"=(" + (value.GetValue() == u"true" ? u"true" : u"false") + u");\n";
            break;
        case ValueInfo::kValueTypeColor: {
            const CString color = value.GetValue();
            // Needs "#" and six hex digits: #FF8800 is written as 0xFF8800. For other text no
            // assignment is written.
            bool hex = color.GetLength() == 7 && color[0] == u'#';
            for (int k = 1; hex && k < 7; ++k)
                hex = IsHexDigit(color[k]);
            if (hex)
                out += t + u" = 0x" + color.Mid(1) + u";\n";
            break;
        }
        case ValueInfo::kValueTypeList:
            if (value.GetCount() > 0) {
                int k = value.m_listIndex;
                // The stored index is brought into range: with three entries, 7 becomes 2 and -1
                // becomes 0.
                if (k >= value.GetCount())
                    k = value.GetCount() - 1;
                if (k < 0)
                    k = 0;
                out += t + u"=" + writer.LL(value.GetValue(k)) + u";\n";
            }
            break;
        case ValueInfo::kValueTypeArray:
        case ValueInfo::kValueTypeObject:
            // The count check keeps ArrayOrObject from cutting a separator that was never written;
            // an empty array or object gets no assignment.
            if (value.GetCount() > 0)
                writer.ArrayOrObject(out, t, value);
            break;
        case ValueInfo::kValueTypeCollection:
            writer.Collection(out, t, value, localCount);
            break;
        case ValueInfo::kValueTypeVideoCuePoints:
            if (value.GetCount() > 0)
                writer.CuePoints(out, t, value);
            break;
        case ValueInfo::kValueTypeVideoSkin:
            writer.Skin(out, t, value);
            break;
        default:
            break;
        }
    }

    if (writer.NewForm())
        out += u"\n\ntry{\n" + path + u"[\"componentInspectorSetting\"] = false;\n} catch (e:Error) {\n}\n";
    else
        out += u"}\n";
    return out;
}
