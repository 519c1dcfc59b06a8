package corvane.asc.authoring;

import java.util.HashMap;
import java.util.Map;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

import org.apache.royale.compiler.problems.ICompilerProblem;
import org.apache.royale.compiler.problems.UnexpectedEOFProblem;

/**
 * The compiler's messages as the author reads them: the kinds of token the
 * parser names ("SCOPE_CLOSE") become what is typed ("}").
 */
final class ProblemTexts {
    private ProblemTexts() {}

    private static final Map<String, String> TOKENS = new HashMap<>();
    static {
        String[][] names = {
            {"SCOPE_OPEN", "{"}, {"SCOPE_CLOSE", "}"}, {"PAREN_OPEN", "("}, {"PAREN_CLOSE", ")"},
            {"BRACKET_OPEN", "["}, {"BRACKET_CLOSE", "]"}, {"E4X_BINDING_OPEN", "{"}, {"E4X_BINDING_CLOSE", "}"},
            {"TYPED_COLLECTION_OPEN", ".<"}, {"TYPED_COLLECTION_CLOSE", ">"}, {"SEMICOLON", ";"}, {"COLON", ":"},
            {"IDENTIFIER", "a name"}, {"STRING_LITERAL", "a string"}, {"NUMBER_LITERAL", "a number"},
            {"REGEX_LITERAL", "a regular expression"}, {"BOOLEAN_LITERAL", "true or false"},
            {"XML_LITERAL", "XML"}, {"XMLLIST_LITERAL", "an XML list"}, {"OBJECT_LITERAL", "an object"},
            {"OPERATOR", "an operator"}, {"KEYWORD", "a keyword"}, {"NAMESPACE", "a namespace"},
            {"MODIFIER", "a modifier"}, {"METADATA", "metadata"}, {"EOF", "the end of the file"},
        };
        for (String[] name : names)
            TOKENS.put(name[0], name[1]);
    }

    private static final Pattern EXPECTED = Pattern.compile("\\bExpected ([A-Z][A-Z0-9_]*)\\b");

    /** The message with the token kinds it names after "Expected" spelled out. */
    static String readable(String message) {
        Matcher m = EXPECTED.matcher(message);
        StringBuilder out = new StringBuilder();
        while (m.find()) {
            String shown = TOKENS.get(m.group(1));
            m.appendReplacement(out, Matcher.quoteReplacement("Expected " + (shown == null ? m.group(1) : shown)));
        }
        m.appendTail(out);
        return out.toString();
    }

    /**
     * The opening and closing characters the text ran out before closing,
     * for a problem of the text ending too soon; null for any other.
     */
    static char[] unclosedPair(ICompilerProblem problem) {
        if (!(problem instanceof UnexpectedEOFProblem))
            return null;
        UnexpectedEOFProblem end = (UnexpectedEOFProblem) problem;
        String kind = end.tokenKind == null ? "" : end.tokenKind.name();
        switch (kind) {
            case "SCOPE_CLOSE": return new char[] {'{', '}'};
            case "PAREN_CLOSE": return new char[] {'(', ')'};
            case "BRACKET_CLOSE": return new char[] {'[', ']'};
            default: return null;
        }
    }
}
