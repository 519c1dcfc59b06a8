// The recording player library: each entry logs its line, runs its hook and
// answers what the test scripted.
#include "Stage/testsupport/RecordingPlayer.h"

#include <cstring>

namespace recordingplayer {

// Stands in for a player library: Initialize fills the host's player table with stubs, and
// GetScriptingFuncs hands out a second table for script calls. Nearly all stubs build a text line
// and pass it to Record, which logs it, runs the test's hook and picks the status. Values cross
// the boundary as atoms, most of them only numbers for texts kept in the shared Recording: Mint
// stores a text and Describe reads it back, so the log can name what was passed. Stubs with
// scriptable results ask Result as well. CallHost goes the other way, into an extension the host
// registered.
const char16_t kLibraryID[] = u"RecordingPlayer";

namespace {

// The low three bits of an atom are its tag and the rest its payload, so true is 12, false 4, null
// 13 and the root 9. The root shares tag 1 with the atoms of Mint, which therefore start at index
// 2.
constexpr QXAtom kTrueAtom = (1 << 3) | 4;
constexpr QXAtom kFalseAtom = 4;
constexpr QXAtom kNullAtom = (1 << 3) | 5;
constexpr QXAtom kRootAtom = (1 << 3) | 1;

// Six significant digits without trailing zeros keep the lines short and stable: 20.0 gives "20",
// 0.5 gives "0.5", and 1234567 gives "1.23457e+06". Scripted keys that hold numbers must be
// spelled the same way.
std::string Number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// Logs the line, runs the hook, answers the scripted status.
std::int32_t Record(QXP* handle, const std::string& name, const std::string& line)
{
    Recording& r = Log();
    r.log.push_back(line);
    // The line is already in the log here, so calls made by the hook are logged after it. The
    // statuses are read after the hook, which can thus still script the answer of the call it runs
    // in.
    if (auto hook = r.hooks.find(name); hook != r.hooks.end())
        hook->second(handle, line);
    // The whole line wins over the bare name: with "SetQuality 1" set to 5 and "SetQuality" set to
    // 0, only the call with 1 answers 5.
    if (auto it = r.statuses.find(line); it != r.statuses.end())
        return it->second;
    if (auto it = r.statuses.find(name); it != r.statuses.end())
        return it->second;
    return 0;
}

// Looks up a scripted atom, the whole line first and then the name. Without a match `out` stays as
// it was, so callers put their default there beforehand and may ignore the return value.
bool Result(const std::string& line, const std::string& name, QXAtom& out)
{
    Recording& r = Log();
    if (auto it = r.results.find(line); it != r.results.end()) {
        out = it->second;
        return true;
    }
    if (auto it = r.results.find(name); it != r.results.end()) {
        out = it->second;
        return true;
    }
    return false;
}

// Slot 0 of argv holds the receiver and argc does not count it, so the arguments are slots 1 to
// argc. With argc 2 and argv {root, int 5, true} the text is " int 5 true"; a null argv gives an
// empty text.
std::string Args(std::int32_t argc, const QXAtom* argv)
{
    std::string out;
    for (std::int32_t i = 1; argv && i <= argc; ++i)
        out += " " + Log().Describe(argv[i]);
    return out;
}

// ---- the player table

std::int32_t CreatePlayer(QXP* h)
{
    return Record(h, "CreatePlayer", "CreatePlayer");
}
void DeletePlayer(QXP* h)
{
    Record(h, "DeletePlayer", "DeletePlayer");
}
std::int32_t SetBitmap(QXP* h, const QXBitmap* b)
{
    // A bitmap without pixels is logged like no bitmap at all, so both read "SetBitmap none".
    return Record(h, "SetBitmap", b && b->bits ? "SetBitmap " + std::to_string(b->width) + "x" + std::to_string(b->height)
                                               : std::string("SetBitmap none"));
}
std::int32_t LoadMovie(QXP* h, std::int32_t level, const char* url, std::int32_t play)
{
    // A null url leaves its place empty, giving two blanks in a row, as in "LoadMovie 0  1".
    return Record(h, "LoadMovie",
                  "LoadMovie " + std::to_string(level) + " " + (url ? url : "") + " " + std::to_string(play));
}
// These entries answer bool while the scripts hold statuses, so status 0 turns into true.
// Unscripted, IsRunning therefore says yes; a test sets its status to a nonzero value to get
// false. The macro's argument is function name, log line and script key in one.
#define RECORDING_BOOL(Name)                                  \
    bool Name(QXP* h)                                         \
    {                                                         \
        return Record(h, #Name, #Name) == 0;                  \
    }
RECORDING_BOOL(DoPlay)
RECORDING_BOOL(Run)
RECORDING_BOOL(Suspend)
RECORDING_BOOL(IsRunning)
#undef RECORDING_BOOL
#define RECORDING_INT_SETTER(Name)                                                  \
    bool Name(QXP* h, std::int32_t v)                                               \
    {                                                                               \
        return Record(h, #Name, std::string(#Name " ") + std::to_string(v)) == 0;   \
    }
RECORDING_INT_SETTER(SetScaleMode)
RECORDING_INT_SETTER(SetTransparentBackground)
RECORDING_INT_SETTER(SetPlayerType)
RECORDING_INT_SETTER(EnableRequestUrlBytes)
RECORDING_INT_SETTER(SetQuality)
RECORDING_INT_SETTER(CancelCapture)
#undef RECORDING_INT_SETTER
std::int32_t GetQuality(QXP* h)
{
    const std::int32_t status = Record(h, "GetQuality", "GetQuality");
    // The return value is the quality itself, not a status: 2 unless scripted, otherwise the
    // scripted number. A scripted 0 also comes out as 2.
    return status == 0 ? 2 : status;
}
void ShowRedrawRegions(QXP* h)
{
    Record(h, "ShowRedrawRegions", "ShowRedrawRegions");
}
void SetLangCode(QXP* h, std::int32_t code)
{
    Record(h, "SetLangCode", "SetLangCode " + std::to_string(code));
}
bool SetMovieBounds(QXP* h, std::int32_t w, std::int32_t hh)
{
    return Record(h, "SetMovieBounds", "SetMovieBounds " + std::to_string(w) + " " + std::to_string(hh)) == 0;
}
bool SetCamera(QXP* h, QXMatrix* m)
{
    if (!m)
        return Record(h, "SetCamera", "SetCamera none") == 0;
    return Record(h, "SetCamera", "SetCamera " + Number(m->a) + " " + Number(m->b) + " " + Number(m->c) + " " +
                                      Number(m->d) + " " + Number(m->tx) + " " + Number(m->ty)) == 0;
}
std::int32_t SetContentsScaleFactor(QXP* h, double f)
{
    return Record(h, "SetContentsScaleFactor", "SetContentsScaleFactor " + Number(f));
}
std::int32_t SetOption(QXP* h, std::int32_t option, void* value)
{
    // The value's address is not logged, only whether there is one, since an address would differ
    // from run to run.
    return Record(h, "SetOption", "SetOption " + std::to_string(option) + (value ? " flag" : " none"));
}
std::int32_t BitmapDetached(QXP* h)
{
    return Record(h, "BitmapDetached", "BitmapDetached");
}
bool World3DToScreenGlobal(QXP* h, QXVector3D* w, QXPoint* s)
{
    // A call with a missing pointer fails before Record and so leaves no line. Otherwise the point
    // is written even if the scripted status makes the call return false. The mapping is a fixed
    // scale of 20 that ignores z: (1, 2, 7) lands on (20, 40).
    if (!w || !s)
        return false;
    *s = QXPoint{w->x * 20, w->y * 20};
    return Record(h, "World3DToScreenGlobal",
                  "World3DToScreenGlobal " + Number(w->x) + " " + Number(w->y) + " " + Number(w->z)) == 0;
}
bool ScreenGlobalToWorld3D(QXP* h, QXPoint* s, double z, QXVector3D* w)
{
    // The inverse of World3DToScreenGlobal, with z taken from the caller: (20, 40) at z 7 gives
    // (1, 2, 7).
    if (!w || !s)
        return false;
    *w = QXVector3D{s->x / 20, s->y / 20, z};
    return Record(h, "ScreenGlobalToWorld3D",
                  "ScreenGlobalToWorld3D " + Number(s->x) + " " + Number(s->y) + " " + Number(z)) == 0;
}

// ---- the scripting table

std::int32_t AddNamespaceExtension(QXP* h, const QXANamespaceExtension* e)
{
    if (!e || !e->className)
        return 1;
    Recording& r = Log();
    // The host's className pointer may not outlive the call, so the stored copy points at a string
    // kept in extensionNames. Map entries don't move when others are added, which keeps that
    // pointer valid until the entry is changed or the recording cleared.
    auto& name = r.extensionNames[e->className];
    name = e->className;
    QXANamespaceExtension copy = *e;
    copy.className = name.c_str();
    // Stored before the status is known: a registration scripted to fail is still found by
    // CallHost. Registering a class again replaces its earlier extension.
    r.extensions[name] = copy;
    return Record(h, "AddNamespaceExtension", "AddNamespaceExtension " + name);
}
std::int32_t GetConstantAtom(QXP* h, std::int32_t kind, QXAtom* out)
{
    *out = kind == kQXAtomKindNull ? kNullAtom : 0;
    return Record(h, "GetConstantAtom", "GetConstantAtom " + std::to_string(kind));
}
std::int32_t GetAtomKind(QXP* h, QXAtom a, std::int32_t* out)
{
    *out = QXAtomIsInt(a) ? kQXAtomKindInteger : a == kNullAtom ? kQXAtomKindNull : kQXAtomKindObject;
    // Only integers and null have a kind of their own here; strings, minted numbers and booleans
    // are all reported as objects.
    return Record(h, "GetAtomKind", "GetAtomKind " + Log().Describe(a));
}
std::int32_t DoubleToAtom(QXP* h, double v, QXAtom* out)
{
    *out = Log().Mint("num " + Number(v));
    return Record(h, "DoubleToAtom", "DoubleToAtom " + Number(v));
}
std::int32_t AtomToDouble(QXP* h, QXAtom a, double* out)
{
    // Numbers are read back from their text, so a double that went through DoubleToAtom keeps six
    // significant digits: 1234567 returns as 1234570. Atoms that are neither integers nor "num"
    // texts give 0.
    const std::string what = Log().Describe(a);
    *out = QXAtomIsInt(a) ? double(QXAtomIntValue(a)) : what.rfind("num ", 0) == 0 ? std::stod(what.substr(4)) : 0;
    return Record(h, "AtomToDouble", "AtomToDouble " + what);
}
std::int32_t StringToAtom(QXP* h, const char* text, QXAtom* out, bool intern)
{
    *out = Log().Mint(std::string("str ") + (text ? text : ""));
    return Record(h, "StringToAtom", std::string("StringToAtom ") + (text ? text : "") + (intern ? " interned" : ""));
}
std::int32_t AtomToString(QXP* h, QXAtom a, char** out)
{
    Recording& r = Log();
    const std::string what = r.Describe(a);
    // A string atom loses its "str " mark; any other atom is turned into its description, so the
    // integer 5 becomes "int 5".
    std::string text = what.rfind("str ", 0) == 0 ? what.substr(4) : what;
    QXAtom scripted = 0;
    const std::string line = "AtomToString " + what;
    const std::int32_t status = Record(h, "AtomToString", line);
    // Asked after Record, so a hook may script the text of this very call. The first four
    // characters of the scripted atom's description are cut off as the mark: an atom minted as
    // "str ok" yields "ok". Mint such results with that prefix, as a description shorter than four
    // characters makes substr throw.
    if (Result(line, "AtomToString", scripted))
        text = r.Describe(scripted).substr(4);
    // The text goes out in memory from the host's own allocator, with room for the terminator, and
    // nothing here frees it. Without a host table or when the allocation fails, `out` stays null
    // although the status may still be 0.
    auto alloc = r.host ? QXSlotAs<qxa::MemAlloc>(r.host->entries[kQXA_MemAlloc]) : nullptr;
    *out = nullptr;
    if (alloc) {
        *out = static_cast<char*>(alloc(static_cast<int>(text.size() + 1)));
        if (*out)
            std::memcpy(*out, text.c_str(), text.size() + 1);
    }
    return status;
}
std::int32_t IntToAtom(QXP* h, std::int64_t v, QXAtom* out)
{
    *out = QXIntFitsAtom(v) ? QXIntAtom(v) : Log().Mint("num " + std::to_string(v));
    return Record(h, "IntToAtom", "IntToAtom " + std::to_string(v));
}
std::int32_t AtomToInt(QXP* h, QXAtom a, std::int32_t* out)
{
    *out = QXAtomIsInt(a) ? static_cast<std::int32_t>(QXAtomIntValue(a)) : 0;
    // Only integer atoms convert. A value too large for one was minted by IntToAtom as a "num"
    // text and reads as 0 here, while AtomToDouble can still parse it.
    return Record(h, "AtomToInt", "AtomToInt " + Log().Describe(a));
}
std::int32_t BoolToAtom(QXP* h, bool v, QXAtom* out)
{
    *out = v ? kTrueAtom : kFalseAtom;
    return Record(h, "BoolToAtom", v ? "BoolToAtom 1" : "BoolToAtom 0");
}
std::int32_t AtomToBool(QXP* h, QXAtom a, bool* out)
{
    *out = a == kTrueAtom;
    // There is no conversion by truthiness: only the true atom gives true, and the integer 1 gives
    // false.
    return Record(h, "AtomToBool", "AtomToBool " + Log().Describe(a));
}
std::int32_t HostObjectToAtom(QXP* h, void* host, const char* cls, QXAtom* out)
{
    Recording& r = Log();
    r.hostObjects.emplace_back(host, cls ? cls : "");
    *out = r.Mint(std::string("host ") + (cls ? cls : ""));
    // Ties the atom to its place in hostObjects, from which AtomToHostObject gets pointer and
    // class. Passing the same pointer twice makes two entries and two distinct atoms.
    r.hostAtoms[*out] = r.hostObjects.size() - 1;
    return Record(h, "HostObjectToAtom", std::string("HostObjectToAtom ") + (cls ? cls : ""));
}
std::int32_t AtomToHostObject(QXP* h, QXAtom a, const char* cls, void** out)
{
    // A host object gives its pointer for its own class only.
    Recording& r = Log();
    *out = nullptr;
    const std::int32_t status = Record(h, "AtomToHostObject", "AtomToHostObject " + r.Describe(a) + " " + (cls ? cls : ""));
    auto it = r.hostAtoms.find(a);
    // Any scripted failure is reported as 1, whatever its number, and `out` remains null.
    if (status != 0 || !cls || it == r.hostAtoms.end() || r.hostObjects[it->second].second != cls)
        return 1;
    *out = r.hostObjects[it->second].first;
    return 0;
}
std::int32_t GetRootObject(QXP* h, QXAtom* out)
{
    *out = kRootAtom;
    return Record(h, "GetRootObject", "GetRootObject");
}
std::int32_t GetClassObject(QXP* h, const char* cls, QXAtom* out)
{
    *out = Log().Mint(std::string("class ") + (cls ? cls : ""));
    // Each request mints a new atom, so two requests for one class give different atoms with the
    // same description. Compare descriptions, not atoms; the root alone is a fixed atom.
    return Record(h, "GetClassObject", std::string("GetClassObject ") + (cls ? cls : ""));
}
std::int32_t CreateObject(QXP* h, const char* cls, std::int32_t argc, QXAtom* argv, QXAtom* out)
{
    const std::string line = std::string("CreateObject ") + (cls ? cls : "") + Args(argc, argv);
    *out = Log().Mint(std::string("obj ") + (cls ? cls : ""));
    // The default object is minted first and then replaced by a scripted one. The replaced text
    // stays in the list of atoms, so scripting a result does not shift the numbers of later atoms.
    Result(line, "CreateObject", *out);
    return Record(h, "CreateObject", line);
}
std::int32_t FlushCache(QXP* h)
{
    return Record(h, "FlushCache", "FlushCache");
}
std::int32_t GetProperty(QXP* h, QXAtom o, const char* name, QXAtom* out)
{
    const std::string line = "GetProperty " + Log().Describe(o) + " " + (name ? name : "");
    *out = Log().Mint(std::string("prop ") + (name ? name : ""));
    // The name key is "get-" plus the property, which keeps a property apart from a method of the
    // same name in the one results map.
    Result(line, std::string("get-") + (name ? name : ""), *out);
    return Record(h, "GetProperty", line);
}
std::int32_t SetProperty(QXP* h, QXAtom o, const char* name, QXAtom v)
{
    // The value is logged but not stored, so a later GetProperty does not return it; script the
    // result where a test needs that.
    return Record(h, "SetProperty", "SetProperty " + Log().Describe(o) + " " + (name ? name : "") + " " +
                                        Log().Describe(v));
}
std::int32_t InvokeMethod(QXP* h, QXAtom o, const char* name, std::int32_t argc, QXAtom* argv, QXAtom* out)
{
    const std::string line = "InvokeMethod " + Log().Describe(o) + " " + (name ? name : "") + Args(argc, argv);
    *out = 0;
    Result(line, name ? name : "", *out);
    return Record(h, "InvokeMethod", line);
}
std::int32_t Bind(QXP* h, const char* kind, QXAtom o, const char* name, QXAtom* out)
{
    *out = Log().Mint(std::string("bound ") + (name ? name : ""));
    // The minted text holds only the member's name, not its object or kind. Bound atoms for the
    // same name on two objects therefore read alike in InvokeBoundMethod lines and share the key
    // "bound-name".
    return Record(h, kind, std::string(kind) + " " + Log().Describe(o) + " " + (name ? name : ""));
}
std::int32_t BindToMethod(QXP* h, QXAtom o, const char* name, QXAtom* out)
{
    return Bind(h, "BindToMethod", o, name, out);
}
std::int32_t BindToGetter(QXP* h, QXAtom o, const char* name, QXAtom* out)
{
    return Bind(h, "BindToGetter", o, name, out);
}
std::int32_t BindToSetter(QXP* h, QXAtom o, const char* name, QXAtom* out)
{
    return Bind(h, "BindToSetter", o, name, out);
}
std::int32_t InvokeBoundMethod(QXP* h, QXAtom bound, std::int32_t argc, QXAtom* argv, QXAtom* out)
{
    std::string name = Log().Describe(bound);
    if (name.rfind("bound ", 0) == 0)
        name = name.substr(6);
    // Unlike in InvokeMethod, the receiver comes from slot 0 of argv, so it is written out before
    // Args adds the rest; a null argv shows as "none".
    const std::string line =
        "InvokeBoundMethod " + name + " " + (argv ? Log().Describe(argv[0]) : std::string("none")) + Args(argc, argv);
    *out = 0;
    Result(line, "bound-" + name, *out);
    return Record(h, "InvokeBoundMethod", line);
}
std::int32_t RectToAtom(QXP* h, double x, double y, double w, double hh, QXAtom* out)
{
    const std::string line = "RectToAtom " + Number(x) + " " + Number(y) + " " + Number(w) + " " + Number(hh);
    *out = Log().Mint("rect " + Number(x) + " " + Number(y) + " " + Number(w) + " " + Number(hh));
    return Record(h, "RectToAtom", line);
}
std::int32_t AtomToRect(QXP* h, QXAtom a, double* x, double* y, double* w, double* hh)
{
    *x = *y = *w = *hh = 0;
    // The rectangle is not parsed back from the atom's text: all four numbers are 0 for any atom,
    // including one from RectToAtom.
    return Record(h, "AtomToRect", "AtomToRect " + Log().Describe(a));
}

std::int32_t GetScriptingFuncs(QXP* h, QXScriptingFuncs* t)
{
    if (!t)
        return 1;
    // The caller states the version it wants in the table itself. It is read before the table is
    // reset and then put back; when a failure is scripted the table is left untouched.
    const std::int32_t version = t->version;
    const std::int32_t status = Record(h, "GetScriptingFuncs", "GetScriptingFuncs " + std::to_string(version));
    if (status != 0)
        return status;
    *t = QXScriptingFuncs{};
    t->version = version;
    t->AddNamespaceExtension = AddNamespaceExtension;
    t->GetConstantAtom = GetConstantAtom;
    t->GetAtomKind = GetAtomKind;
    t->DoubleToAtom = DoubleToAtom;
    t->AtomToDouble = AtomToDouble;
    t->StringToAtom = StringToAtom;
    t->AtomToString = AtomToString;
    t->IntToAtom = IntToAtom;
    t->AtomToInt = AtomToInt;
    t->BoolToAtom = BoolToAtom;
    t->AtomToBool = AtomToBool;
    t->HostObjectToAtom = HostObjectToAtom;
    t->AtomToHostObject = AtomToHostObject;
    t->GetRootObject = GetRootObject;
    t->GetClassObject = GetClassObject;
    t->CreateObject = CreateObject;
    t->FlushCache = FlushCache;
    t->GetProperty = GetProperty;
    t->SetProperty = SetProperty;
    t->InvokeMethod = InvokeMethod;
    t->BindToMethod = BindToMethod;
    t->BindToGetter = BindToGetter;
    t->BindToSetter = BindToSetter;
    t->InvokeBoundMethod = InvokeBoundMethod;
    t->RectToAtom = RectToAtom;
    t->AtomToRect = AtomToRect;
    return 0;
}

} // namespace

Recording& Log()
{
    // Built on the first call and shared by all stubs, so scripts set through Log() take effect on
    // the next call of the library.
    static Recording recording;
    return recording;
}

void Recording::Clear()
{
    // Both pointers are set only in Initialize, so they must survive the reset for AtomToString to
    // allocate after it. Hooks, scripts, extensions and atoms all go, and minting starts again at
    // atom 17: an atom kept from before may then describe a new text.
    const QXAFunctionTable* keptHost = host;
    QXPFunctionTable* keptTable = table;
    *this = Recording{};
    host = keptHost;
    table = keptTable;
}

std::vector<std::string> Recording::Lines(const std::string& prefix) const
{
    std::vector<std::string> out;
    // A plain text prefix, not a whole word: "SetScaleMode 1" also matches "SetScaleMode 10". An
    // empty prefix returns the whole log.
    for (const std::string& line : log)
        if (line.rfind(prefix, 0) == 0)
            out.push_back(line);
    return out;
}

std::string Recording::Joined(const char* separator) const
{
    std::string out;
    for (const std::string& line : log) {
        if (!out.empty())
            out += separator;
        out += line;
    }
    return out;
}

QXAtom Recording::Mint(const std::string& what)
{
    // The first text gets index 2 and the atom 2 × 8 + 1 = 17; Describe turns 17 back into index 2
    // and reads atoms[0]. Equal texts are not merged, so each call gives a new atom.
    atoms.push_back(what);
    // Index 1 is the root.
    return (static_cast<QXAtom>(atoms.size() + 1) << 3) | 1;
}

std::string Recording::Describe(QXAtom a) const
{
    if (a == 0)
        return "zero";
    if (QXAtomIsInt(a))
        return "int " + std::to_string(QXAtomIntValue(a));
    if (a == kTrueAtom)
        return "true";
    if (a == kFalseAtom)
        return "false";
    if (a == kNullAtom)
        return "null";
    if (a == kRootAtom)
        return "root";
    if ((a & 7) == 1) {
        const std::uint64_t index = static_cast<std::uint64_t>(a) >> 3;
        // The bounds keep out the root's index and atoms never minted or dropped by Clear, which
        // fall through to "atom" and their number.
        if (index >= 2 && index - 2 < atoms.size())
            return atoms[index - 2];
    }
    return "atom " + std::to_string(a);
}

bool Recording::CallHost(QXP* handle, const std::string& className, void* hostObject, std::int64_t method,
                         std::vector<QXAtom> arguments, QXAtom* result)
{
    auto it = extensions.find(className);
    if (it == extensions.end() || !it->second.InvokeMethod)
        return false;
    QXAtom ignored = 0;
    // Slot 0 is the receiver, as Args expects, so two arguments make a vector of three and an argc
    // of 2. This atom is minted for the call alone and is not in hostAtoms, so AtomToHostObject
    // does not resolve it; the object itself travels as hostObject.
    arguments.insert(arguments.begin(), Mint("host " + className));
    const std::int32_t status = it->second.InvokeMethod(
        handle, it->second.userData, hostObject, QXIntFitsAtom(method) ? QXIntAtom(method) : 0,
        static_cast<std::int32_t>(arguments.size() - 1), arguments.data(), result ? result : &ignored);
    return status == 0;
}

// Bypasses Record, so neither hooks nor scripted statuses reach it; the nextFrameDue function is
// the only way to change its answer.
static std::int32_t NextFrameDue(QXP*, double* seconds)
{
    const Recording& r = Log();
    return r.nextFrameDue ? r.nextFrameDue(seconds) : 0;
}

std::int32_t Initialize(const QXAFunctionTable* host, QXPFunctionTable* player)
{
    Recording& r = Log();
    r.host = host;
    r.table = player;
    // Slots are untyped, so each index must be paired with a function of the signature the host
    // casts it to. A new entry needs its stub and its line here; slots not named below keep what
    // the caller had in them.
    QXSlot* s = player->entries;
    s[kQXP_CreatePlayer] = QXSlotOf(&CreatePlayer);
    s[kQXP_DeletePlayer] = QXSlotOf(&DeletePlayer);
    s[kQXP_SetBitmap] = QXSlotOf(&SetBitmap);
    s[kQXP_LoadMovie] = QXSlotOf(&LoadMovie);
    s[kQXP_DoPlay] = QXSlotOf(&DoPlay);
    s[kQXP_NextFrameDue] = QXSlotOf(&NextFrameDue);
    s[kQXP_Run] = QXSlotOf(&Run);
    s[kQXP_Suspend] = QXSlotOf(&Suspend);
    s[kQXP_IsRunning] = QXSlotOf(&IsRunning);
    s[kQXP_SetScaleMode] = QXSlotOf(&SetScaleMode);
    s[kQXP_SetTransparentBackground] = QXSlotOf(&SetTransparentBackground);
    s[kQXP_SetPlayerType] = QXSlotOf(&SetPlayerType);
    s[kQXP_EnableRequestUrlBytes] = QXSlotOf(&EnableRequestUrlBytes);
    s[kQXP_SetQuality] = QXSlotOf(&SetQuality);
    s[kQXP_GetQuality] = QXSlotOf(&GetQuality);
    s[kQXP_CancelCapture] = QXSlotOf(&CancelCapture);
    s[kQXP_ShowRedrawRegions] = QXSlotOf(&ShowRedrawRegions);
    s[kQXP_SetLangCode] = QXSlotOf(&SetLangCode);
    s[kQXP_SetMovieBounds] = QXSlotOf(&SetMovieBounds);
    s[kQXP_SetCamera] = QXSlotOf(&SetCamera);
    s[kQXP_SetContentsScaleFactor] = QXSlotOf(&SetContentsScaleFactor);
    s[kQXP_World3DToScreenGlobal] = QXSlotOf(&World3DToScreenGlobal);
    s[kQXP_ScreenGlobalToWorld3D] = QXSlotOf(&ScreenGlobalToWorld3D);
    s[kQXP_GetScriptingFuncs] = QXSlotOf(&GetScriptingFuncs);
    s[kQXP_SetOption] = QXSlotOf(&SetOption);
    s[kQXP_BitmapDetached] = QXSlotOf(&BitmapDetached);
    return 0;
}

} // namespace recordingplayer
