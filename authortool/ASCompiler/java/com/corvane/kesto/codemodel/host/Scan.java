package com.corvane.kesto.codemodel.host;

import java.util.ArrayList;
import java.util.List;
import java.util.Set;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/** Plain scans of script text: brackets, imports, words. */
final class Scan {
    private Scan() {}

    private static final Pattern IMPORT = Pattern.compile("(?m)^[ \\t]*import\\s+([\\w$]+(?:\\.[\\w$]+)*(?:\\.\\*)?)\\s*;?");
    private static final Pattern PACKAGE = Pattern.compile("\\bpackage\\b[^{]*\\{");

    static boolean isIdentifierPart(char c) {
        return Character.isLetterOrDigit(c) || c == '_' || c == '$';
    }

    /** The index past the character skipped from i when it starts a string or a comment, else i. */
    private static int skipQuoted(String text, int i) {
        char c = text.charAt(i);
        if (c != '"' && c != '\'' && c != '/')
            return i;
        if (c == '"' || c == '\'') {
            int j = i + 1;
            while (j < text.length() && text.charAt(j) != c && text.charAt(j) != '\n')
                j += text.charAt(j) == '\\' ? 2 : 1;
            return Math.min(j + 1, text.length());
        }
        if (c == '/' && i + 1 < text.length()) {
            if (text.charAt(i + 1) == '/') {
                int end = text.indexOf('\n', i);
                return end < 0 ? text.length() : end;
            }
            if (text.charAt(i + 1) == '*') {
                int end = text.indexOf("*/", i + 2);
                return end < 0 ? text.length() : end + 2;
            }
        }
        return i;
    }

    static boolean bracketsBalanced(String text) {
        StringBuilder open = new StringBuilder();
        for (int i = 0; i < text.length();) {
            int next = skipQuoted(text, i);
            if (next != i) {
                i = next;
                continue;
            }
            char c = text.charAt(i++);
            if (c == '(' || c == '[' || c == '{') {
                open.append(c);
            } else if (c == ')' || c == ']' || c == '}') {
                char want = c == ')' ? '(' : c == ']' ? '[' : '{';
                if (open.length() == 0 || open.charAt(open.length() - 1) != want)
                    return false;
                open.setLength(open.length() - 1);
            }
        }
        return open.length() == 0;
    }

    /**
     * The index of the "(" of the call whose arguments the end of the text
     * is in (strings and comments skipped), or -1.
     */
    static int openCall(String text) {
        List<Integer> opens = new ArrayList<>();
        for (int i = 0; i < text.length();) {
            int next = skipQuoted(text, i);
            if (next != i) {
                i = next;
                continue;
            }
            char c = text.charAt(i);
            if (c == '(' || c == '[' || c == '{')
                opens.add(c == '(' ? i : -1 - i);
            else if ((c == ')' || c == ']' || c == '}') && !opens.isEmpty())
                opens.remove(opens.size() - 1);
            i++;
        }
        for (int k = opens.size() - 1; k >= 0; k--) {
            int at = opens.get(k);
            if (at < 0)
                return -1;
            // A bracket without a name before it only groups.
            int j = at;
            while (j > 0 && Character.isWhitespace(text.charAt(j - 1)))
                j--;
            if (j > 0 && isIdentifierPart(text.charAt(j - 1)))
                return at;
        }
        return -1;
    }

    static List<String> imports(String text) {
        List<String> names = new ArrayList<>();
        Matcher matcher = IMPORT.matcher(text);
        while (matcher.find())
            names.add(matcher.group(1));
        return names;
    }

    /** The index just past the last import line's name and semicolon, or -1 when there is none. */
    static int lastImportEnd(String text) {
        Matcher matcher = IMPORT.matcher(text);
        int end = -1;
        while (matcher.find())
            end = matcher.end();
        return end;
    }

    static String indentOfLineAt(String text, int index) {
        int start = text.lastIndexOf('\n', Math.max(0, index - 1)) + 1;
        int end = start;
        while (end < text.length() && (text.charAt(end) == ' ' || text.charAt(end) == '\t'))
            end++;
        return text.substring(start, end);
    }

    /** The index past the "{" that opens the package block, or -1. */
    static int packageBraceEnd(String text) {
        Matcher matcher = PACKAGE.matcher(text);
        return matcher.find() ? matcher.end() : -1;
    }

    private static final String[] FOLLOWERS = {"else", "catch", "finally", "while"};
    private static final String[] DECLARATIONS = {"var", "const", "function"};
    private static final String[] ATTRIBUTES = {"public", "private", "protected", "internal", "static", "final",
        "override", "native", "dynamic"};

    /** Whether the word at i stands alone (no identifier character on either side). */
    private static boolean wordAt(String text, int i, String word) {
        int end = i + word.length();
        return text.startsWith(word, i) && (i == 0 || !isIdentifierPart(text.charAt(i - 1)))
            && (end >= text.length() || !isIdentifierPart(text.charAt(end)));
    }

    /** The index of the first character from i that is no blank and no comment. */
    private static int skipBlanks(String text, int i) {
        while (i < text.length()) {
            char c = text.charAt(i);
            if (Character.isWhitespace(c)) {
                i++;
            } else if (c == '/' && i + 1 < text.length() && (text.charAt(i + 1) == '/' || text.charAt(i + 1) == '*')) {
                i = skipQuoted(text, i);
            } else {
                break;
            }
        }
        return i;
    }

    /** The word starting at i (identifier characters), or "". */
    private static String wordFrom(String text, int i) {
        int end = i;
        while (end < text.length() && isIdentifierPart(text.charAt(end)))
            end++;
        return text.substring(i, end);
    }

    /** Whether the statement starting at i declares a variable, a constant or a function. */
    static boolean isDeclaration(String text, int i) {
        for (int at = skipBlanks(text, i);; at = skipBlanks(text, at)) {
            String word = wordFrom(text, at);
            if (word.isEmpty())
                return false;
            for (String declaration : DECLARATIONS)
                if (word.equals(declaration))
                    return true;
            boolean attribute = false;
            for (String name : ATTRIBUTES)
                attribute = attribute || word.equals(name);
            if (!attribute)
                return false;
            at += word.length();
        }
    }

    /**
     * Whether a declaration starts at i: "var" or "const" anywhere, a
     * function after the end of a statement or at the start of a line (not
     * a function given as a value), a declaration with attributes at the
     * start of a line.
     */
    private static boolean startsDeclaration(String text, int i, boolean lineStart) {
        char c = text.charAt(i);
        if (c != 'v' && c != 'c' && c != 'f' && !(lineStart && isIdentifierPart(c)))
            return false;
        if (wordAt(text, i, "var") || wordAt(text, i, "const"))
            return true;
        if (lineStart)
            return isDeclaration(text, i);
        if (!wordAt(text, i, "function"))
            return false;
        int before = i;
        while (before > 0 && Character.isWhitespace(text.charAt(before - 1)))
            before--;
        char last = before > 0 ? text.charAt(before - 1) : ';';
        return last == ';' || last == '}' || last == ')' || last == '/';
    }

    /**
     * The statements at the outermost level of a script, as pairs of start and
     * end indices that cover the text: a statement ends after a ";" or a "}"
     * closing a block (unless "else", "catch", "finally" or "while" follows),
     * and before a declaration.
     */
    static List<int[]> statements(String text) {
        List<int[]> spans = new ArrayList<>();
        int depth = 0;
        int start = 0;
        boolean lineStart = true;
        for (int i = 0; i < text.length();) {
            char c = text.charAt(i);
            if (c == '\n') {
                lineStart = true;
                i++;
                continue;
            }
            if (Character.isWhitespace(c)) {
                i++;
                continue;
            }
            if (depth == 0 && i > start && skipBlanks(text, start) < i && startsDeclaration(text, i, lineStart)) {
                spans.add(new int[] {start, i});
                start = i;
            }
            lineStart = false;
            int next = skipQuoted(text, i);
            if (next != i) {
                i = next;
                continue;
            }
            i++;
            if (c == '(' || c == '[' || c == '{') {
                depth++;
            } else if (c == ')' || c == ']' || c == '}') {
                depth = Math.max(0, depth - 1);
                if (c == '}' && depth == 0) {
                    int after = skipBlanks(text, i);
                    boolean follows = false;
                    for (String word : FOLLOWERS)
                        follows = follows || wordAt(text, after, word);
                    if (!follows) {
                        spans.add(new int[] {start, i});
                        start = i;
                    }
                }
            } else if (c == ';' && depth == 0) {
                spans.add(new int[] {start, i});
                start = i;
            }
        }
        if (start < text.length() || spans.isEmpty())
            spans.add(new int[] {start, text.length()});
        return spans;
    }

    /**
     * The text with the bodies of its functions made blanks (lines and
     * offsets kept), except a body that holds the index keep: what a body
     * declares is not seen outside it.
     */
    static String blankBodies(String text, int keep) {
        StringBuilder out = null;
        for (int i = 0; i < text.length();) {
            int next = skipQuoted(text, i);
            if (next != i) {
                i = next;
                continue;
            }
            if (text.charAt(i) != 'f' || !wordAt(text, i, "function")) {
                i++;
                continue;
            }
            // The body: the first "{" outside the parameter list, unless the
            // declaration ends first.
            int open = -1;
            int parens = 0;
            int j = i + 8;
            while (j < text.length()) {
                int skip = skipQuoted(text, j);
                if (skip != j) {
                    j = skip;
                    continue;
                }
                char c = text.charAt(j);
                if (c == '(') {
                    parens++;
                } else if (c == ')') {
                    parens--;
                } else if (parens <= 0 && (c == ';' || c == '}')) {
                    break;
                } else if (parens <= 0 && c == '{') {
                    open = j;
                    break;
                }
                j++;
            }
            if (open < 0) {
                i = Math.max(j, i + 8);
                continue;
            }
            int close = closingBrace(text, open);
            if (open < keep && keep <= close) {
                i = open + 1;
                continue;
            }
            if (out == null)
                out = new StringBuilder(text);
            for (int k = open + 1; k < close && k < text.length(); k++)
                if (out.charAt(k) != '\n')
                    out.setCharAt(k, ' ');
            i = close + 1;
        }
        return out == null ? text : out.toString();
    }

    /** The index of the "}" that closes the "{" at open (strings and comments skipped), or the text's length. */
    private static int closingBrace(String text, int open) {
        int depth = 0;
        for (int i = open; i < text.length();) {
            int next = skipQuoted(text, i);
            if (next != i) {
                i = next;
                continue;
            }
            char c = text.charAt(i);
            if (c == '{') {
                depth++;
            } else if (c == '}' && --depth == 0) {
                return i;
            }
            i++;
        }
        return text.length();
    }

    /**
     * A variable or constant declaration of one name without the value it
     * is given ("var a:T = v;" becomes "var a:T;"): what it declares is the
     * same, and the value may be a long expression. Any other statement,
     * and one naming several variables, as it is.
     */
    static String withoutInitializer(String statement) {
        int at = skipBlanks(statement, 0);
        for (String word = wordFrom(statement, at);; word = wordFrom(statement, at)) {
            if (word.equals("var") || word.equals("const"))
                break;
            boolean attribute = false;
            for (String name : ATTRIBUTES)
                attribute = attribute || word.equals(name);
            if (!attribute)
                return statement;
            at = skipBlanks(statement, at + word.length());
        }
        int assign = -1;
        int depth = 0;
        for (int i = at; i < statement.length();) {
            int next = skipQuoted(statement, i);
            if (next != i) {
                i = next;
                continue;
            }
            char c = statement.charAt(i++);
            if (c == '(' || c == '[' || c == '{')
                depth++;
            else if (c == ')' || c == ']' || c == '}')
                depth--;
            else if (depth == 0 && c == ',')
                return statement;
            else if (depth == 0 && c == '=' && assign < 0)
                assign = i - 1;
        }
        return assign < 0 ? statement : statement.substring(0, assign) + ";";
    }

    /** The name a declaration of one variable or constant declares ("a" of "var a:T;"), or null. */
    static String declaredName(String statement) {
        int at = skipBlanks(statement, 0);
        for (String word = wordFrom(statement, at); !word.isEmpty(); word = wordFrom(statement, at)) {
            at = skipBlanks(statement, at + word.length());
            if (word.equals("var") || word.equals("const")) {
                String name = wordFrom(statement, at);
                int after = skipBlanks(statement, at + name.length());
                boolean one = after >= statement.length() || statement.charAt(after) == ':'
                    || statement.charAt(after) == ';' || statement.charAt(after) == '=';
                return name.isEmpty() || !one || statement.indexOf(',', after) >= 0 ? null : name;
            }
        }
        return null;
    }

    private static final Pattern VARIABLE =
        Pattern.compile("\\b(?:var|const)\\s+([\\w$]+)(\\s*:\\s*[\\w$.]+(?:\\.<[\\w$.<>]*>)?|\\s*:\\s*\\*)?");

    /**
     * Appends "var name:Type;" for each variable a statement declares
     * inside it (a loop's, a block's), strings and comments left out: they
     * are seen in the whole script. A name in declared is left out, a new
     * one added to it.
     */
    static void nestedVariables(String statement, StringBuilder out, Set<String> declared) {
        if (statement.indexOf("var") < 0 && statement.indexOf("const") < 0)
            return;
        StringBuilder plain = new StringBuilder(statement);
        for (int i = 0; i < statement.length();) {
            int next = skipQuoted(statement, i);
            if (next == i) {
                i++;
                continue;
            }
            for (int k = i; k < next; k++)
                plain.setCharAt(k, ' ');
            i = next;
        }
        Matcher matcher = VARIABLE.matcher(plain);
        while (matcher.find())
            if (declared.add(matcher.group(1)))
                out.append("var ").append(matcher.group(1)).append(matcher.group(2) == null ? "" : matcher.group(2))
                    .append(";\n");
    }

    /**
     * Whether every bracket, string and comment a text opens is closed in it
     * (a string or comment that runs to its very end counts as open).
     */
    static boolean isClosed(String text) {
        int depth = 0;
        for (int i = 0; i < text.length();) {
            int next = skipQuoted(text, i);
            if (next != i) {
                if (next >= text.length())
                    return false;
                i = next;
                continue;
            }
            char c = text.charAt(i++);
            if (c == '(' || c == '[' || c == '{')
                depth++;
            else if (c == ')' || c == ']' || c == '}')
                depth--;
            if (depth < 0)
                return false;
        }
        return depth == 0;
    }

    /**
     * The text with each import line's characters made blanks (its lines and
     * offsets kept), the names imported added to taken. Only the lines that
     * start with "import" are matched.
     */
    static String blankImports(String text, List<String> taken) {
        StringBuilder out = null;
        Matcher matcher = IMPORT.matcher(text);
        int from = 0;
        for (int line = 0; line < text.length(); line = nextLine(text, line)) {
            if (line < from)
                continue;
            int word = line;
            while (word < text.length() && (text.charAt(word) == ' ' || text.charAt(word) == '\t'))
                word++;
            if (!text.startsWith("import", word))
                continue;
            matcher.region(line, text.length());
            if (!matcher.lookingAt())
                continue;
            taken.add(matcher.group(1));
            if (out == null)
                out = new StringBuilder(text);
            blank(out, matcher.start(), matcher.end());
            from = matcher.end();
        }
        return out == null ? text : out.toString();
    }

    /** The same as blankImports, every position of the text tried (the reference of the faster way). */
    static String blankImportsEverywhere(String text, List<String> taken) {
        StringBuilder out = new StringBuilder(text);
        Matcher matcher = IMPORT.matcher(text);
        while (matcher.find()) {
            taken.add(matcher.group(1));
            blank(out, matcher.start(), matcher.end());
        }
        return out.toString();
    }

    private static void blank(StringBuilder out, int start, int end) {
        for (int i = start; i < end; i++)
            if (out.charAt(i) != '\n')
                out.setCharAt(i, ' ');
    }

    /**
     * The index where the line after the one at i starts (past its end's
     * "\n", "\r", "\r\n", U+0085, U+2028 or U+2029, where a pattern's line
     * starts), or the text's length.
     */
    private static int nextLine(String text, int i) {
        for (int j = i; j < text.length(); j++) {
            char c = text.charAt(j);
            if (c == '\n' || c == '\u0085' || c == '\u2028' || c == '\u2029')
                return j + 1;
            if (c == '\r')
                return j + 1 < text.length() && text.charAt(j + 1) == '\n' ? j + 2 : j + 1;
        }
        return text.length();
    }
}
