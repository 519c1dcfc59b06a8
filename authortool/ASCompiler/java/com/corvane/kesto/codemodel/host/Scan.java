package com.corvane.kesto.codemodel.host;

import java.util.ArrayList;
import java.util.List;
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

    /** The text with each import line's characters made blanks (its lines and offsets kept). */
    static String blankImports(String text, List<String> taken) {
        StringBuilder out = new StringBuilder(text);
        Matcher matcher = IMPORT.matcher(text);
        while (matcher.find()) {
            taken.add(matcher.group(1));
            for (int i = matcher.start(); i < matcher.end(); i++)
                if (out.charAt(i) != '\n')
                    out.setCharAt(i, ' ');
        }
        return out.toString();
    }
}
