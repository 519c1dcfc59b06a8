package corvane.asc.authoring;

import java.io.StringReader;
import java.util.LinkedHashSet;
import java.util.Set;

import org.apache.royale.compiler.internal.parsing.as.ASToken;
import org.apache.royale.compiler.internal.parsing.as.ASTokenTypes;
import org.apache.royale.compiler.internal.parsing.as.StreamingASTokenizer;

/** Where the parts of a class stand in a class file. */
final class ClassFile {
    static final class Layout {
        /** Offset of the brace that closes the class. */
        int classClose = -1;
        /** Offset of the brace that closes the constructor's body, or -1. */
        int constructorClose = -1;
        /** The names of the variables, constants and functions the class declares. */
        final Set<String> members = new LinkedHashSet<>();
    }

    /** The layout of the class `shortName` in the text, or null when it holds none. */
    static Layout find(String text, String shortName) {
        ASToken[] tokens;
        try {
            tokens = new StreamingASTokenizer().getTokens(new StringReader(text));
        } catch (RuntimeException e) {
            return null;
        }
        int depth = 0;
        for (int i = 0; i + 1 < tokens.length; ++i) {
            int type = tokens[i].getType();
            if (type == ASTokenTypes.TOKEN_BLOCK_OPEN)
                ++depth;
            else if (type == ASTokenTypes.TOKEN_BLOCK_CLOSE)
                --depth;
            else if (type == ASTokenTypes.TOKEN_KEYWORD_CLASS && depth <= 1
                     && shortName.equals(tokens[i + 1].getText()))
                return layoutOf(tokens, i, shortName);
        }
        return null;
    }

    private static Layout layoutOf(ASToken[] tokens, int classToken, String shortName) {
        int i = classToken;
        while (i < tokens.length && tokens[i].getType() != ASTokenTypes.TOKEN_BLOCK_OPEN)
            ++i;
        Layout layout = new Layout();
        int depth = 0;
        int constructorDepth = -1;
        for (; i < tokens.length; ++i) {
            ASToken token = tokens[i];
            int type = token.getType();
            if (type == ASTokenTypes.TOKEN_BLOCK_OPEN) {
                ++depth;
                continue;
            }
            if (type == ASTokenTypes.TOKEN_BLOCK_CLOSE) {
                if (depth == constructorDepth) {
                    layout.constructorClose = token.getStart();
                    constructorDepth = -1;
                }
                if (--depth == 0) {
                    layout.classClose = token.getStart();
                    return layout;
                }
                continue;
            }
            if (depth != 1 || i + 1 >= tokens.length)
                continue;
            ASToken next = tokens[i + 1];
            if (type == ASTokenTypes.TOKEN_KEYWORD_VAR || type == ASTokenTypes.TOKEN_KEYWORD_CONST) {
                layout.members.add(next.getText());
            } else if (type == ASTokenTypes.TOKEN_KEYWORD_FUNCTION) {
                // Accessors: "function get name".
                ASToken name = next;
                if (i + 2 < tokens.length && ("get".equals(next.getText()) || "set".equals(next.getText()))
                    && tokens[i + 2].getType() == ASTokenTypes.TOKEN_IDENTIFIER)
                    name = tokens[i + 2];
                layout.members.add(name.getText());
                if (shortName.equals(next.getText()) && layout.constructorClose < 0)
                    constructorDepth = 2;
            }
        }
        return null;
    }
}
