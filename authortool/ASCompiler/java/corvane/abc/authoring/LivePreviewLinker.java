package corvane.abc.authoring;

/**
 * Links the live-preview movies of components. Not available yet: every
 * call throws, which the program reports as a failed link.
 */
public final class LivePreviewLinker {
    private LivePreviewLinker() {}

    private static UnsupportedOperationException unavailable() {
        return new UnsupportedOperationException("live previews are not linked by this compiler");
    }

    public static String getLivePreviewXml() {
        throw unavailable();
    }

    public static byte[] linkForClassFromSwc(String swcKey, String className) {
        throw unavailable();
    }

    public static byte[] linkFromSwf(byte[] swf) {
        throw unavailable();
    }
}
