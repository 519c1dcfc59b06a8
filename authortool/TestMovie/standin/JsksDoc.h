// Stand-in for the script host's script scope until the script host
// exists: a scope bound to a document (or none) that is opened before
// scripts run in it and closed before it is deleted. No factory is
// installed, so no scope is made; a test installs one. The script host
// replaces this header's content; callers keep including it.
#pragma once

#include <functional>
#include <utility>

class CSketchDoc;

class JsksDoc {
public:
    virtual ~JsksDoc() = default;

    // A new scope bound to `doc` (null: to no document), owned by the
    // caller; null while no factory is installed.
    static JsksDoc* GetJsksDoc(CSketchDoc* doc)
    {
        const Factory& factory = FactorySlot();
        return factory ? factory(doc) : nullptr;
    }
    virtual void OpenJsksDoc() {}
    virtual void CloseJsksDoc() {}

    using Factory = std::function<JsksDoc*(CSketchDoc*)>;
    // Installs the factory (empty: none) and answers the one it replaces.
    static Factory SetFactory(Factory factory) { return std::exchange(FactorySlot(), std::move(factory)); }

private:
    static Factory& FactorySlot()
    {
        static Factory factory;
        return factory;
    }
};
