package verdallion.asc.util;

import java.util.ArrayList;

/** A list the program fills through JNI, one element at a time. */
public final class ObjectList extends ArrayList<Object> {
    private static final long serialVersionUID = 1L;

    public void push_back(Object element) {
        add(element);
    }

    /** The elements that are texts, in order; others are skipped. */
    public java.util.List<String> strings() {
        java.util.List<String> texts = new ArrayList<>();
        for (Object element : this)
            if (element instanceof String)
                texts.add((String) element);
        return texts;
    }
}
