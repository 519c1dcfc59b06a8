// The stage core's values and objects: the heap of atoms, the class table,
// property and method access with bound members, host classes, and the 26
// entries of the scripting table.
#include "Stage/core/StageCore.h"

#include <cmath>
#include <cstring>

namespace stagecore {

// ---- classes

Native Class::FindMethod(std::string_view n) const
{
    for (const Class* c = this; c; c = c->base)
        if (auto it = c->methods.find(n); it != c->methods.end())
            return it->second;
    return nullptr;
}

Native Class::FindGetter(std::string_view n) const
{
    for (const Class* c = this; c; c = c->base)
        if (auto it = c->getters.find(n); it != c->getters.end())
            return it->second;
    return nullptr;
}

Native Class::FindSetter(std::string_view n) const
{
    for (const Class* c = this; c; c = c->base)
        if (auto it = c->setters.find(n); it != c->setters.end())
            return it->second;
    return nullptr;
}

bool Class::IsA(const Class* other) const
{
    for (const Class* c = this; c; c = c->base)
        if (c == other)
            return true;
    return false;
}

ClassTable::ClassTable()
{
    AddStageMovieClasses(*this);
}

const Class* ClassTable::Find(std::string_view name) const
{
    auto it = m_classes.find(name);
    return it == m_classes.end() ? nullptr : it->second.get();
}

Class& ClassTable::Add(std::string name, const Class* base)
{
    auto cls = std::make_unique<Class>();
    cls->name = name;
    cls->base = base;
    if (base)
        cls->display = base->display;
    Class& out = *cls;
    m_classes[std::move(name)] = std::move(cls);
    return out;
}

// ---- the heap

QXAtom Heap::Number(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    auto [it, added] = m_numberIndex.try_emplace(bits, static_cast<std::uint32_t>(m_numbers.size()));
    if (added)
        m_numbers.push_back(value);
    return (static_cast<QXAtom>(it->second) << 3) | 3;
}

QXAtom Heap::String(std::string_view text, bool intern)
{
    // Every text is kept once, interned or not: the heap lives with its
    // player and the flag changes nothing a script could see.
    (void)intern;
    auto [it, added] = m_stringIndex.try_emplace(std::string(text), static_cast<std::uint32_t>(m_strings.size()));
    if (added)
        m_strings.emplace_back(text);
    return (static_cast<QXAtom>(it->second) << 3) | 2;
}

Object* Heap::New(const Class* cls)
{
    auto object = std::make_unique<Object>();
    object->cls = cls;
    if (cls && cls->display)
        object->node = std::make_unique<DisplayNode>();
    object->self = (static_cast<QXAtom>(m_objects.size() + 1) << 3) | 1;
    m_objects.push_back(std::move(object));
    return m_objects.back().get();
}

Object* Heap::ObjectOf(QXAtom atom) const
{
    if ((atom & kQXAtomTagMask) != 1)
        return nullptr;
    const std::uint64_t index = static_cast<std::uint64_t>(atom) >> 3;
    return index >= 1 && index <= m_objects.size() ? m_objects[index - 1].get() : nullptr;
}

const std::string* Heap::StringOf(QXAtom atom) const
{
    if ((atom & kQXAtomTagMask) != 2)
        return nullptr;
    const std::uint64_t index = static_cast<std::uint64_t>(atom) >> 3;
    return index < m_strings.size() ? &m_strings[index] : nullptr;
}

bool Heap::NumberOf(QXAtom atom, double& out) const
{
    if (QXAtomIsInt(atom)) {
        out = static_cast<double>(QXAtomIntValue(atom));
        return true;
    }
    if ((atom & kQXAtomTagMask) != 3)
        return false;
    const std::uint64_t index = static_cast<std::uint64_t>(atom) >> 3;
    if (index >= m_numbers.size())
        return false;
    out = m_numbers[index];
    return true;
}

std::int32_t Heap::KindOf(QXAtom atom) const
{
    if (atom == 0)
        return kQXAtomKindNone;
    if (atom == kNull)
        return kQXAtomKindNull;
    if (atom == kUndefined)
        return kQXAtomKindUndefined;
    if (atom == kTrue || atom == kFalse)
        return kQXAtomKindBoolean;
    if (QXAtomIsInt(atom))
        return kQXAtomKindInteger;
    if (ObjectOf(atom))
        return kQXAtomKindObject;
    if (StringOf(atom))
        return kQXAtomKindString;
    double d;
    if (NumberOf(atom, d))
        return kQXAtomKindNumber;
    return kQXAtomKindNone;
}

double Heap::ToNumber(QXAtom atom) const
{
    double d = 0;
    if (NumberOf(atom, d))
        return d;
    if (atom == kTrue)
        return 1;
    if (const std::string* s = StringOf(atom)) {
        char* end = nullptr;
        const double v = std::strtod(s->c_str(), &end);
        return end && *end == 0 && !s->empty() ? v : std::nan("");
    }
    return 0;
}

std::int64_t Heap::ToInteger(QXAtom atom) const
{
    if (QXAtomIsInt(atom))
        return QXAtomIntValue(atom);
    const double d = ToNumber(atom);
    if (!std::isfinite(d))
        return 0;
    if (d >= 9.2e18)
        return INT64_MAX;
    if (d <= -9.2e18)
        return INT64_MIN;
    return static_cast<std::int64_t>(d);
}

bool Heap::ToBool(QXAtom atom) const
{
    if (atom == kTrue)
        return true;
    if (atom == kFalse || atom == 0 || atom == kNull || atom == kUndefined)
        return false;
    if (const std::string* s = StringOf(atom))
        return !s->empty();
    if (ObjectOf(atom))
        return true;
    const double d = ToNumber(atom);
    return d != 0 && !std::isnan(d);
}

std::string Heap::ToText(QXAtom atom) const
{
    if (const std::string* s = StringOf(atom))
        return *s;
    if (atom == kTrue)
        return "true";
    if (atom == kFalse)
        return "false";
    if (atom == kNull)
        return "null";
    if (atom == kUndefined || atom == 0)
        return atom == 0 ? std::string() : "undefined";
    if (QXAtomIsInt(atom))
        return std::to_string(QXAtomIntValue(atom));
    double d;
    if (NumberOf(atom, d)) {
        if (std::isnan(d))
            return "NaN";
        if (d == std::floor(d) && std::fabs(d) < 1e15)
            return std::to_string(static_cast<std::int64_t>(d));
        char text[32];
        std::snprintf(text, sizeof text, "%.15g", d);
        return text;
    }
    if (Object* o = ObjectOf(atom))
        return "[object " + (o->cls ? o->cls->name : std::string("Object")) + "]";
    return std::string();
}

// ---- the object model of a player

QXAtom Player::Create(std::string_view className, const Args& args)
{
    const Class* cls = m_classTable.Find(className);
    if (!cls)
        return 0;
    Object* object = m_heap.New(cls);
    for (const Class* c = cls; c; c = c->base)
        if (c->construct) {
            QXAtom ignored = 0;
            std::vector<QXAtom> argv(static_cast<std::size_t>(args.argc) + 1, 0);
            for (int i = 1; i <= args.argc; ++i)
                argv[static_cast<std::size_t>(i)] = args[i];
            argv[0] = object->self;
            if (c->construct(*this, *object, Args{args.argc, argv.data()}, ignored) != 0)
                return 0;
            break;
        }
    return object->self;
}

QXAtom Player::Create(std::string_view className, std::initializer_list<QXAtom> arguments)
{
    std::vector<QXAtom> argv{0};
    argv.insert(argv.end(), arguments);
    return Create(className, Args{static_cast<std::int32_t>(arguments.size()), argv.data()});
}

std::int32_t Player::Invoke(QXAtom atom, std::string_view name, const Args& args, QXAtom& result)
{
    result = 0;
    Object* object = m_heap.ObjectOf(atom);
    if (!object || !object->cls)
        return kQXFailed;
    Native method = object->cls->FindMethod(name);
    if (!method)
        return kQXFailed;
    std::vector<QXAtom> argv(static_cast<std::size_t>(args.argc) + 1, 0);
    for (int i = 1; i <= args.argc; ++i)
        argv[static_cast<std::size_t>(i)] = args[i];
    argv[0] = atom;
    return method(*this, *object, Args{args.argc, argv.data()}, result);
}

std::int32_t Player::GetProperty(QXAtom atom, std::string_view name, QXAtom& result)
{
    result = 0;
    Object* object = m_heap.ObjectOf(atom);
    if (!object)
        return kQXFailed;
    if (Native getter = object->cls ? object->cls->FindGetter(name) : nullptr) {
        QXAtom argv[1] = {atom};
        return getter(*this, *object, Args{0, argv}, result);
    }
    if (auto it = object->props.find(name); it != object->props.end()) {
        result = it->second;
        return kQXNoError;
    }
    if (name == "length" && object->cls && object->cls->name == "Array") {
        result = m_heap.Integer(static_cast<std::int64_t>(object->elements.size()));
        return kQXNoError;
    }
    if (object->extension && object->extension->GetProperty) {
        const QXAtom key = m_heap.String(name);
        return object->extension->GetProperty(m_handle, object->extension->userData, object->host, key, &result);
    }
    result = Heap::kUndefined;
    return kQXNoError;
}

std::int32_t Player::SetProperty(QXAtom atom, std::string_view name, QXAtom value)
{
    Object* object = m_heap.ObjectOf(atom);
    if (!object)
        return kQXFailed;
    if (Native setter = object->cls ? object->cls->FindSetter(name) : nullptr) {
        QXAtom argv[2] = {atom, value};
        QXAtom ignored = 0;
        return setter(*this, *object, Args{1, argv}, ignored);
    }
    if (object->extension && object->extension->SetProperty) {
        const QXAtom key = m_heap.String(name);
        return object->extension->SetProperty(m_handle, object->extension->userData, object->host, key, value);
    }
    object->props[std::string(name)] = value;
    return kQXNoError;
}

std::int32_t Player::Bind(QXAtom atom, std::string_view name, int kind, QXAtom& result)
{
    result = 0;
    Object* object = m_heap.ObjectOf(atom);
    if (!object || !object->cls)
        return kQXFailed;
    Native target = kind == 1 ? object->cls->FindMethod(name)
                  : kind == 2 ? object->cls->FindGetter(name)
                              : object->cls->FindSetter(name);
    if (!target)
        return kQXFailed;
    Object* bound = m_heap.New(m_classTable.Find("Function"));
    bound->boundKind = kind;
    bound->boundClass = object->cls;
    bound->bound = target;
    bound->boundName = std::string(name);
    result = bound->self;
    return kQXNoError;
}

std::int32_t Player::InvokeBound(QXAtom atom, const Args& args, QXAtom& result)
{
    result = 0;
    Object* bound = m_heap.ObjectOf(atom);
    if (!bound || !bound->bound || !args.argv)
        return kQXFailed;
    Object* receiver = m_heap.ObjectOf(args.argv[0]);
    // Any object of the member's class (or one derived from it) receives it,
    // and so does one whose class answers the name with the same member.
    if (!receiver || !receiver->cls)
        return kQXFailed;
    if (!receiver->cls->IsA(bound->boundClass)) {
        const Native own = bound->boundKind == 1   ? receiver->cls->FindMethod(bound->boundName)
                           : bound->boundKind == 2 ? receiver->cls->FindGetter(bound->boundName)
                                                   : receiver->cls->FindSetter(bound->boundName);
        if (own != bound->bound)
            return kQXFailed;
    }
    if (bound->boundKind == 2)
        return bound->bound(*this, *receiver, Args{0, args.argv}, result);
    if (bound->boundKind == 3 && args.argc < 1)
        return kQXFailed;
    return bound->bound(*this, *receiver, Args{bound->boundKind == 3 ? 1 : args.argc, args.argv}, result);
}

std::int32_t Player::AddExtension(const QXANamespaceExtension& extension)
{
    if (extension.version != 1 || !extension.className || !*extension.className)
        return kQXFailed;
    // The record is copied; the class name with it.
    auto& name = m_extensionNames[extension.className];
    name = extension.className;
    QXANamespaceExtension copy = extension;
    copy.className = name.c_str();
    m_extensions[name] = copy;
    return kQXNoError;
}

const QXANamespaceExtension* Player::Extension(std::string_view className) const
{
    auto it = m_extensions.find(className);
    return it == m_extensions.end() ? nullptr : &it->second;
}

QXAtom Player::HostObject(void* host, std::string_view className)
{
    const QXANamespaceExtension* extension = Extension(className);
    if (!extension || !host)
        return 0;
    // The script side of a host class, when the movie has one.
    const Class* cls = m_classTable.Find(className);
    Object* object = m_heap.New(cls ? cls : m_classTable.Find("HostObject"));
    object->host = host;
    object->extension = extension;
    return object->self;
}

std::int32_t Player::CallHost(QXAtom hostObject, std::int64_t number, std::initializer_list<QXAtom> arguments,
                              QXAtom& result)
{
    result = 0;
    Object* object = m_heap.ObjectOf(hostObject);
    if (!object || !object->extension || !object->extension->InvokeMethod)
        return kQXFailed;
    std::vector<QXAtom> argv{hostObject};
    argv.insert(argv.end(), arguments);
    return object->extension->InvokeMethod(m_handle, object->extension->userData, object->host,
                                           m_heap.Integer(number), static_cast<std::int32_t>(arguments.size()),
                                           argv.data(), &result);
}

char* Player::HostText(const std::string& text) const
{
    auto alloc = HostSlot<qxa::MemAlloc>(kQXA_MemAlloc);
    if (!alloc || text.size() > 0x7FFFFFF0)
        return nullptr;
    char* block = static_cast<char*>(alloc(static_cast<int>(text.size() + 1)));
    if (block)
        std::memcpy(block, text.c_str(), text.size() + 1);
    return block;
}

// ---- the scripting table

namespace {

Player* Live(QXP* handle)
{
    Player* player = Player::Of(handle);
    return player && !player->Aborted() ? player : nullptr;
}

#define STAGE_PLAYER_OR_FAIL                \
    Player* player = Live(handle);          \
    if (!player)                            \
        return handle ? kQXNoPlayer : kQXNoHandle

std::int32_t AddNamespaceExtension(QXP* handle, const QXANamespaceExtension* extension)
{
    STAGE_PLAYER_OR_FAIL;
    return extension ? player->AddExtension(*extension) : kQXFailed;
}

std::int32_t GetConstantAtom(QXP* handle, std::int32_t kind, QXAtom* out)
{
    STAGE_PLAYER_OR_FAIL;
    if (!out)
        return kQXFailed;
    if (kind == kQXAtomKindNull)
        *out = Heap::kNull;
    else if (kind == kQXAtomKindUndefined)
        *out = Heap::kUndefined;
    else
        return kQXFailed;
    return kQXNoError;
}

std::int32_t GetAtomKind(QXP* handle, QXAtom atom, std::int32_t* out)
{
    STAGE_PLAYER_OR_FAIL;
    if (!out)
        return kQXFailed;
    *out = player->heap().KindOf(atom);
    return kQXNoError;
}

std::int32_t DoubleToAtom(QXP* handle, double value, QXAtom* out)
{
    STAGE_PLAYER_OR_FAIL;
    if (!out)
        return kQXFailed;
    *out = player->heap().Number(value);
    return kQXNoError;
}

std::int32_t AtomToDouble(QXP* handle, QXAtom atom, double* out)
{
    STAGE_PLAYER_OR_FAIL;
    if (!out)
        return kQXFailed;
    *out = player->heap().ToNumber(atom);
    return kQXNoError;
}

std::int32_t StringToAtom(QXP* handle, const char* text, QXAtom* out, bool intern)
{
    STAGE_PLAYER_OR_FAIL;
    if (!out || !text)
        return kQXFailed;
    *out = player->heap().String(text, intern);
    return kQXNoError;
}

std::int32_t AtomToString(QXP* handle, QXAtom atom, char** out)
{
    STAGE_PLAYER_OR_FAIL;
    if (!out)
        return kQXFailed;
    *out = player->HostText(player->heap().ToText(atom));
    return *out ? kQXNoError : kQXFailed;
}

std::int32_t IntToAtom(QXP* handle, std::int64_t value, QXAtom* out)
{
    STAGE_PLAYER_OR_FAIL;
    if (!out)
        return kQXFailed;
    *out = player->heap().Integer(value);
    return kQXNoError;
}

std::int32_t AtomToInt(QXP* handle, QXAtom atom, std::int32_t* out)
{
    STAGE_PLAYER_OR_FAIL;
    if (!out)
        return kQXFailed;
    const std::int64_t v = player->heap().ToInteger(atom);
    *out = static_cast<std::int32_t>(v);
    return kQXNoError;
}

std::int32_t BoolToAtom(QXP* handle, bool value, QXAtom* out)
{
    STAGE_PLAYER_OR_FAIL;
    if (!out)
        return kQXFailed;
    *out = player->heap().Bool(value);
    return kQXNoError;
}

std::int32_t AtomToBool(QXP* handle, QXAtom atom, bool* out)
{
    STAGE_PLAYER_OR_FAIL;
    if (!out)
        return kQXFailed;
    *out = player->heap().ToBool(atom);
    return kQXNoError;
}

std::int32_t HostObjectToAtom(QXP* handle, void* host, const char* className, QXAtom* out)
{
    STAGE_PLAYER_OR_FAIL;
    if (!out || !className)
        return kQXFailed;
    *out = player->HostObject(host, className);
    return *out ? kQXNoError : kQXFailed;
}

std::int32_t AtomToHostObject(QXP* handle, QXAtom atom, const char* className, void** out)
{
    STAGE_PLAYER_OR_FAIL;
    if (!out || !className)
        return kQXFailed;
    *out = nullptr;
    Object* object = player->heap().ObjectOf(atom);
    // Only for the class asked: another class's object gives no pointer.
    if (!object || !object->extension || std::strcmp(object->extension->className, className) != 0)
        return kQXFailed;
    *out = object->host;
    return kQXNoError;
}

std::int32_t GetRootObject(QXP* handle, QXAtom* out)
{
    STAGE_PLAYER_OR_FAIL;
    if (!out || !player->Root())
        return kQXFailed;
    *out = player->Root();
    return kQXNoError;
}

std::int32_t GetClassObject(QXP* handle, const char* className, QXAtom* out)
{
    STAGE_PLAYER_OR_FAIL;
    if (!out || !className || !player->classes().Find(className))
        return kQXFailed;
    *out = player->Create("Class", {player->heap().String(className)});
    return *out ? kQXNoError : kQXFailed;
}

std::int32_t CreateObject(QXP* handle, const char* className, std::int32_t argc, QXAtom* argv, QXAtom* out)
{
    STAGE_PLAYER_OR_FAIL;
    if (!out || !className || argc < 0 || (argc > 0 && !argv))
        return kQXFailed;
    *out = player->Create(className, Args{argc, argv});
    return *out ? kQXNoError : kQXFailed;
}

std::int32_t FlushCache(QXP* handle)
{
    STAGE_PLAYER_OR_FAIL;
    return kQXNoError;
}

std::int32_t GetPropertyEntry(QXP* handle, QXAtom object, const char* name, QXAtom* out)
{
    STAGE_PLAYER_OR_FAIL;
    if (!out || !name)
        return kQXFailed;
    return player->GetProperty(object, name, *out);
}

std::int32_t SetPropertyEntry(QXP* handle, QXAtom object, const char* name, QXAtom value)
{
    STAGE_PLAYER_OR_FAIL;
    if (!name)
        return kQXFailed;
    return player->SetProperty(object, name, value);
}

std::int32_t InvokeMethod(QXP* handle, QXAtom object, const char* name, std::int32_t argc, QXAtom* argv,
                          QXAtom* out)
{
    STAGE_PLAYER_OR_FAIL;
    if (!out || !name || argc < 0 || (argc > 0 && !argv))
        return kQXFailed;
    return player->Invoke(object, name, Args{argc, argv}, *out);
}

std::int32_t BindToMethod(QXP* handle, QXAtom object, const char* name, QXAtom* out)
{
    STAGE_PLAYER_OR_FAIL;
    return out && name ? player->Bind(object, name, 1, *out) : kQXFailed;
}

std::int32_t BindToGetter(QXP* handle, QXAtom object, const char* name, QXAtom* out)
{
    STAGE_PLAYER_OR_FAIL;
    return out && name ? player->Bind(object, name, 2, *out) : kQXFailed;
}

std::int32_t BindToSetter(QXP* handle, QXAtom object, const char* name, QXAtom* out)
{
    STAGE_PLAYER_OR_FAIL;
    return out && name ? player->Bind(object, name, 3, *out) : kQXFailed;
}

std::int32_t InvokeBoundMethod(QXP* handle, QXAtom bound, std::int32_t argc, QXAtom* argv, QXAtom* out)
{
    STAGE_PLAYER_OR_FAIL;
    if (!out || !argv || argc < 0)
        return kQXFailed;
    return player->InvokeBound(bound, Args{argc, argv}, *out);
}

std::int32_t RectToAtom(QXP* handle, double x, double y, double w, double h, QXAtom* out)
{
    STAGE_PLAYER_OR_FAIL;
    if (!out)
        return kQXFailed;
    Heap& heap = player->heap();
    *out = player->Create("kesto.geom.Rectangle", {heap.Number(x), heap.Number(y), heap.Number(w), heap.Number(h)});
    return *out ? kQXNoError : kQXFailed;
}

std::int32_t AtomToRect(QXP* handle, QXAtom atom, double* x, double* y, double* w, double* h)
{
    STAGE_PLAYER_OR_FAIL;
    Object* object = player->heap().ObjectOf(atom);
    if (!object || !x || !y || !w || !h)
        return kQXFailed;
    auto read = [&](const char* name) {
        QXAtom v = 0;
        player->GetProperty(atom, name, v);
        return player->heap().ToNumber(v);
    };
    *x = read("x");
    *y = read("y");
    *w = read("width");
    *h = read("height");
    return kQXNoError;
}

} // namespace

void FillScripting(QXScriptingFuncs& t)
{
    t.AddNamespaceExtension = AddNamespaceExtension;
    t.GetConstantAtom = GetConstantAtom;
    t.GetAtomKind = GetAtomKind;
    t.DoubleToAtom = DoubleToAtom;
    t.AtomToDouble = AtomToDouble;
    t.StringToAtom = StringToAtom;
    t.AtomToString = AtomToString;
    t.IntToAtom = IntToAtom;
    t.AtomToInt = AtomToInt;
    t.BoolToAtom = BoolToAtom;
    t.AtomToBool = AtomToBool;
    t.HostObjectToAtom = HostObjectToAtom;
    t.AtomToHostObject = AtomToHostObject;
    t.GetRootObject = GetRootObject;
    t.GetClassObject = GetClassObject;
    t.CreateObject = CreateObject;
    t.FlushCache = FlushCache;
    t.GetProperty = GetPropertyEntry;
    t.SetProperty = SetPropertyEntry;
    t.InvokeMethod = InvokeMethod;
    t.BindToMethod = BindToMethod;
    t.BindToGetter = BindToGetter;
    t.BindToSetter = BindToSetter;
    t.InvokeBoundMethod = InvokeBoundMethod;
    t.RectToAtom = RectToAtom;
    t.AtomToRect = AtomToRect;
}

} // namespace stagecore
