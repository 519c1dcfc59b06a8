package corvane.asc.authoring;

/** A parameter of a generated function. */
public class ParameterInfo {
    public String paramName;
    public String customTypeName;
    public String customDefaultValue;
    /** The parameter's type: one of the TYPE_ codes, TYPE_CUSTOM naming customTypeName. */
    public int type;
    /** How the default is given: DEFAULT_NONE, DEFAULT_NULL or DEFAULT_TEXT (customDefaultValue). */
    public int defaultValue;

    public static final int TYPE_ANY = 0;
    public static final int TYPE_BOOLEAN = 1;
    public static final int TYPE_INT = 2;
    public static final int TYPE_UINT = 3;
    public static final int TYPE_NUMBER = 4;
    public static final int TYPE_STRING = 5;
    public static final int TYPE_CUSTOM = 6;
    public static final int DEFAULT_NONE = 0;
    public static final int DEFAULT_NULL = 1;
    public static final int DEFAULT_TEXT = 2;
}
