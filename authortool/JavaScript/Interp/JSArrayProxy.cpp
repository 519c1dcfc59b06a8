#include "JavaScript/Interp/JSArrayProxy.h"

#include <js/Array.h>
#include <js/PropertyAndElement.h>

JSArrayProxy::JSArrayProxy(JSContext* cx, const CArray<int>& values) : m_array(cx)
{
    JS::RootedObject array(cx, JS::NewArrayObject(cx, values.GetSize()));
    if (!array)
        return;
    for (int i = 0; i < values.GetSize(); ++i)
        if (!JS_SetElement(cx, array, i, values[i]))
            return;
    m_array = array;
}
