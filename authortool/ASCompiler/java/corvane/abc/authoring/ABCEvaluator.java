package corvane.abc.authoring;

import corvane.asc.authoring.AuthBatchCompiler;

/** Describes classes as XML for their component parameters. */
public final class ABCEvaluator {
    private ABCEvaluator() {}

    /**
     * The description of a class the last compile can reach (its members'
     * Inspectable and Collection metadata); an empty text for none.
     */
    public static String generateClassXML(String className) {
        return AuthBatchCompiler.classXml(className);
    }
}
