package corvane.abc.authoring;

/**
 * Describes classes as XML. Not available yet: every call throws, which the
 * program reports as an empty description.
 */
public final class ABCEvaluator {
    private ABCEvaluator() {}

    public static String generateClassXML(String className) {
        throw new UnsupportedOperationException("class descriptions are not made by this compiler");
    }
}
