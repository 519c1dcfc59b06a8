package corvane.asc.authoring;

import java.io.StringReader;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;

import org.apache.royale.compiler.internal.parsing.as.ASToken;
import org.apache.royale.compiler.internal.parsing.as.ASTokenTypes;
import org.apache.royale.compiler.internal.parsing.as.StreamingASTokenizer;

/**
 * The top-level declarations of a frame script, which become members of
 * the timeline's class: every `var` and `const` statement and every named
 * function outside braces and parentheses, and the `import` directives,
 * which go to the package. What stays in the body keeps its lines and
 * columns: a declaration without a value becomes blanks, one with a value
 * an assignment (`var n:int = 2` reads `    n     = 2`), a function and an
 * import become blanks.
 */
final class Hoisting {
    /** A member taken out of the body, with where it stood. */
    static final class Member {
        final String name;
        final String text;    // the declaration as the class declares it
        final int line;       // 0-based line of the body
        final int column;     // 0-based column of the declaration's first character
        final boolean function;

        Member(String name, String text, int line, int column, boolean function) {
            this.name = name;
            this.text = text;
            this.line = line;
            this.column = column;
            this.function = function;
        }
    }

    final String body;
    final List<Member> members;
    final List<Member> imports;

    private Hoisting(String body) {
        this.body = body;
        this.members = new ArrayList<>();
        this.imports = new ArrayList<>();
    }

    /** The body unchanged and nothing hoisted. */
    static Hoisting none(String body) {
        return new Hoisting(body, new Hoisting(body));
    }

    // A compile hands over every frame script of the movie each time, most
    // of them as they were: the scans of the last 512 texts are kept, of
    // 4 Mi characters in all. A scan is never changed once made.
    static final KeptAnswers<String, Hoisting> kept = new KeptAnswers<>(512, 4L << 20, (body, scan) -> body.length());

    /** The scan of the body, kept for its text. */
    static Hoisting of(String body) {
        Hoisting known = kept.get(body);
        if (known != null)
            return known;
        Hoisting made = scan(body);
        kept.put(body, made);
        return made;
    }

    /** Scans the body, keeping nothing. */
    static Hoisting scan(String body) {
        ASToken[] tokens;
        try {
            tokens = new StreamingASTokenizer().getTokens(new StringReader(body));
        } catch (RuntimeException | Error e) {
            // A body the tokenizer gives up on is compiled as it stands; the
            // compiler reports what is wrong with it. The tokenizer gives up
            // on a character it cannot match (a vertical tab, a next-line
            // character outside a string) with an Error of its own.
            if (e instanceof VirtualMachineError)
                throw e;
            return none(body);
        }
        char[] out = body.toCharArray();
        Hoisting result = new Hoisting(body);
        int braces = 0, parens = 0, squares = 0;
        for (int i = 0; i < tokens.length; ++i) {
            ASToken token = tokens[i];
            int type = token.getType();
            if (type == ASTokenTypes.TOKEN_BLOCK_OPEN) {
                ++braces;
                continue;
            }
            if (type == ASTokenTypes.TOKEN_BLOCK_CLOSE) {
                braces = Math.max(0, braces - 1);
                continue;
            }
            if (type == ASTokenTypes.TOKEN_PAREN_OPEN) {
                ++parens;
                continue;
            }
            if (type == ASTokenTypes.TOKEN_PAREN_CLOSE) {
                parens = Math.max(0, parens - 1);
                continue;
            }
            if (type == ASTokenTypes.TOKEN_SQUARE_OPEN) {
                ++squares;
                continue;
            }
            if (type == ASTokenTypes.TOKEN_SQUARE_CLOSE) {
                squares = Math.max(0, squares - 1);
                continue;
            }
            if (braces != 0 || parens != 0 || squares != 0 || !startsStatement(tokens, i))
                continue;
            if (type == ASTokenTypes.TOKEN_KEYWORD_VAR || type == ASTokenTypes.TOKEN_KEYWORD_CONST)
                i = result.hoistVariables(tokens, i, out);
            else if (type == ASTokenTypes.TOKEN_KEYWORD_FUNCTION && i + 1 < tokens.length
                     && tokens[i + 1].getType() == ASTokenTypes.TOKEN_IDENTIFIER)
                i = result.hoistFunction(tokens, i, out);
            else if (type == ASTokenTypes.TOKEN_KEYWORD_IMPORT)
                i = result.hoistImport(tokens, i, out);
        }
        return new Hoisting(new String(out), result);
    }

    private Hoisting(String body, Hoisting found) {
        this.body = body;
        this.members = Collections.unmodifiableList(new ArrayList<>(found.members));
        this.imports = Collections.unmodifiableList(new ArrayList<>(found.imports));
    }

    // A declaration counts where a statement may start: first in the body,
    // or after a semicolon, a brace or a line break.
    private static boolean startsStatement(ASToken[] tokens, int i) {
        if (i == 0)
            return true;
        ASToken previous = tokens[i - 1];
        int type = previous.getType();
        return type == ASTokenTypes.TOKEN_SEMICOLON || type == ASTokenTypes.TOKEN_BLOCK_CLOSE
               || type == ASTokenTypes.TOKEN_BLOCK_OPEN || previous.getLine() < tokens[i].getLine();
    }

    private static void blank(char[] out, int start, int end) {
        for (int k = Math.max(0, start); k < end && k < out.length; ++k)
            if (out[k] != '\n' && out[k] != '\r')
                out[k] = ' ';
    }

    // The end of the statement that starts at `first`: the index of its
    // semicolon, or of the last token before a line break that ends it.
    private static int statementEnd(ASToken[] tokens, int first) {
        int depth = 0;
        for (int j = first; j < tokens.length; ++j) {
            int type = tokens[j].getType();
            if (type == ASTokenTypes.TOKEN_PAREN_OPEN || type == ASTokenTypes.TOKEN_SQUARE_OPEN
                || type == ASTokenTypes.TOKEN_BLOCK_OPEN)
                ++depth;
            else if (type == ASTokenTypes.TOKEN_PAREN_CLOSE || type == ASTokenTypes.TOKEN_SQUARE_CLOSE
                     || type == ASTokenTypes.TOKEN_BLOCK_CLOSE) {
                if (depth == 0)
                    return j - 1;
                --depth;
            } else if (type == ASTokenTypes.TOKEN_SEMICOLON && depth == 0)
                return j;
            if (depth == 0 && j + 1 < tokens.length && tokens[j + 1].getLine() > tokens[j].getLine()
                && endsExpression(tokens[j]) && startsNewStatement(tokens[j + 1]))
                return j;
        }
        return tokens.length - 1;
    }

    private static boolean endsExpression(ASToken token) {
        int type = token.getType();
        return type == ASTokenTypes.TOKEN_IDENTIFIER || type == ASTokenTypes.TOKEN_PAREN_CLOSE
               || type == ASTokenTypes.TOKEN_SQUARE_CLOSE || type == ASTokenTypes.TOKEN_BLOCK_CLOSE
               || token.isLiteral() || type == ASTokenTypes.TOKEN_OPERATOR_STAR
               || type == ASTokenTypes.TOKEN_TYPED_COLLECTION_CLOSE;
    }

    private static boolean startsNewStatement(ASToken token) {
        return token.getType() == ASTokenTypes.TOKEN_IDENTIFIER || token.isKeywordOrContextualReservedWord();
    }

    private int hoistVariables(ASToken[] tokens, int at, char[] out) {
        final int end = statementEnd(tokens, at);
        blank(out, tokens[at].getStart(), tokens[at].getEnd());
        int j = at + 1;
        int depth = 0;
        while (j <= end) {
            if (tokens[j].getType() != ASTokenTypes.TOKEN_IDENTIFIER)
                break;
            ASToken name = tokens[j];
            int typeStart = -1, typeEnd = -1;
            ++j;
            if (j <= end && tokens[j].getType() == ASTokenTypes.TOKEN_COLON) {
                typeStart = tokens[j].getStart();
                ++j;
                while (j <= end && tokens[j].getType() != ASTokenTypes.TOKEN_OPERATOR_ASSIGNMENT
                       && tokens[j].getType() != ASTokenTypes.TOKEN_COMMA
                       && tokens[j].getType() != ASTokenTypes.TOKEN_SEMICOLON) {
                    typeEnd = tokens[j].getEnd();
                    ++j;
                }
            }
            String typeText = typeStart >= 0 && typeEnd > typeStart ? body.substring(typeStart, typeEnd) : "";
            if (typeStart >= 0)
                blank(out, typeStart, typeEnd);
            boolean initialised = j <= end && tokens[j].getType() == ASTokenTypes.TOKEN_OPERATOR_ASSIGNMENT;
            int declarationEnd = typeEnd > 0 ? typeEnd : name.getEnd();
            if (initialised) {
                // The value: everything up to a comma outside brackets.
                ++j;
                depth = 0;
                while (j <= end) {
                    int type = tokens[j].getType();
                    if (type == ASTokenTypes.TOKEN_PAREN_OPEN || type == ASTokenTypes.TOKEN_SQUARE_OPEN
                        || type == ASTokenTypes.TOKEN_BLOCK_OPEN)
                        ++depth;
                    else if (type == ASTokenTypes.TOKEN_PAREN_CLOSE || type == ASTokenTypes.TOKEN_SQUARE_CLOSE
                             || type == ASTokenTypes.TOKEN_BLOCK_CLOSE)
                        --depth;
                    else if (depth == 0 && (type == ASTokenTypes.TOKEN_COMMA || type == ASTokenTypes.TOKEN_SEMICOLON))
                        break;
                    ++j;
                }
            } else {
                blank(out, name.getStart(), declarationEnd);
            }
            members.add(new Member(name.getText(), "public var " + name.getText() + typeText + ";",
                                   name.getLine(), name.getColumn(), false));
            if (j <= end && tokens[j].getType() == ASTokenTypes.TOKEN_COMMA) {
                // A comma after a declaration without a value goes with it.
                if (!initialised)
                    blank(out, tokens[j].getStart(), tokens[j].getEnd());
                ++j;
                continue;
            }
            break;
        }
        return end;
    }

    private int hoistFunction(ASToken[] tokens, int at, char[] out) {
        // The function runs to the brace that closes its body.
        int j = at;
        while (j < tokens.length && tokens[j].getType() != ASTokenTypes.TOKEN_BLOCK_OPEN)
            ++j;
        int depth = 0;
        for (; j < tokens.length; ++j) {
            int type = tokens[j].getType();
            if (type == ASTokenTypes.TOKEN_BLOCK_OPEN)
                ++depth;
            else if (type == ASTokenTypes.TOKEN_BLOCK_CLOSE && --depth == 0)
                break;
        }
        if (j >= tokens.length)
            return at;  // unfinished: the compiler reports it where it stands
        final int start = tokens[at].getStart();
        final int end = tokens[j].getEnd();
        members.add(new Member(tokens[at + 1].getText(), body.substring(start, end), tokens[at].getLine(),
                               tokens[at].getColumn(), true));
        blank(out, start, end);
        return j;
    }

    private int hoistImport(ASToken[] tokens, int at, char[] out) {
        final int end = statementEnd(tokens, at);
        final int start = tokens[at].getStart();
        final int stop = tokens[end].getEnd();
        String text = body.substring(start, stop);
        if (!text.endsWith(";"))
            text += ";";
        imports.add(new Member("", text, tokens[at].getLine(), tokens[at].getColumn(), false));
        blank(out, start, stop);
        return end;
    }
}
