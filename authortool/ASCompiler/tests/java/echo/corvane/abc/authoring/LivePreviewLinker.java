package corvane.abc.authoring;

/**
 * The tests' linker: a movie comes back as a copy of its length, whose
 * description tells that length; the class "noxml" links but has no
 * description.
 */
public final class LivePreviewLinker {
    private LivePreviewLinker() {}

    private static String xml;

    public static String getLivePreviewXml() {
        if (xml == null)
            throw new IllegalStateException("no description");
        return xml;
    }

    public static byte[] linkForClassFromSwc(String swcKey, String className) {
        xml = "noxml".equals(className) ? null : "<linked key='" + swcKey + "' class='" + className + "'/>";
        return new byte[] {1, 2, 3};
    }

    public static byte[] linkFromSwf(byte[] swf) {
        xml = "<linked length='" + swf.length + "'/>";
        return swf.clone();
    }
}
