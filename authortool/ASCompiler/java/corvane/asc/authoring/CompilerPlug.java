package corvane.asc.authoring;

import verdallion.asc.util.ObjectList;

/**
 * What the main unit and a class unit share: the path the unit's messages
 * are reported against, its functions and the key of its message handler.
 * The program fills the fields through JNI; a field it leaves unwritten
 * keeps its value here.
 */
public abstract class CompilerPlug {
    public String pathspec;
    public ObjectList includes;
    String handlerKey = "";

    public void setHandlerKey(String key) {
        handlerKey = key == null ? "" : key;
    }

    public String getHandlerKey() {
        return handlerKey;
    }

    /** The functions handed over with the unit, in order. */
    java.util.List<AuthIncludeInfo> functions() {
        java.util.List<AuthIncludeInfo> list = new java.util.ArrayList<>();
        if (includes != null)
            for (Object element : includes)
                if (element instanceof AuthIncludeInfo)
                    list.add((AuthIncludeInfo) element);
        return list;
    }

    static String text(String value) {
        return value == null ? "" : value;
    }
}
