package corvane.asc.authoring;

import java.nio.charset.StandardCharsets;
import verdallion.asc.util.ObjectList;

/** One function of a unit: a frame script, a generated function, the constructor. */
public class AuthIncludeInfo {
    /** The body as UTF-8. */
    public byte[] scriptBytes;
    public String name;
    /** Top-level variables and functions of the body become members of the class. */
    public boolean hoisting;
    public ObjectList parameters;

    String body() {
        return scriptBytes == null ? "" : new String(scriptBytes, StandardCharsets.UTF_8);
    }

    java.util.List<ParameterInfo> parameterList() {
        java.util.List<ParameterInfo> list = new java.util.ArrayList<>();
        if (parameters != null)
            for (Object element : parameters)
                if (element instanceof ParameterInfo)
                    list.add((ParameterInfo) element);
        return list;
    }
}
