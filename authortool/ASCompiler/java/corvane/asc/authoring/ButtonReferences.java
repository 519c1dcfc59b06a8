package corvane.asc.authoring;

import java.io.IOException;
import java.util.Map;

/**
 * The characters a button refers to, renumbered in a copy of the body: the
 * character of each record of a DefineButton or DefineButton2 tag (the
 * button's own id is the caller's), and the button and the state sounds of
 * a DefineButtonSound tag.
 */
final class ButtonReferences {
    private ButtonReferences() {}

    static byte[] renumber(int code, byte[] original, Map<Integer, Integer> ids) throws IOException {
        byte[] body = original.clone();
        try {
            if (code == 17)
                sounds(body, ids);
            else
                records(body, code == 34, ids);
        } catch (ArrayIndexOutOfBoundsException e) {
            throw new IOException("a cut button", e);
        }
        return body;
    }

    private static void rename(byte[] b, int at, Map<Integer, Integer> ids) throws IOException {
        if (at + 2 > b.length)
            throw new IOException("a cut button");
        CompiledClipTags.put16(b, at, CompiledClipTags.mapped(ids, SwfTags.u16(b, at)));
    }

    // The records up to their end flag; the condition actions after them
    // name no character.
    private static void records(byte[] b, boolean second, Map<Integer, Integer> ids) throws IOException {
        int at = second ? 5 : 2;  // id, [menu flag, action offset]
        while (true) {
            if (at >= b.length)
                throw new IOException("a button without the end of its records");
            final int flags = b[at++] & 0xFF;
            if (flags == 0)
                return;
            rename(b, at, ids);
            at = SwfTags.afterMatrix(b, at + 4);  // character, depth
            if (!second)
                continue;
            at = SwfTags.afterColourTransform(b, at, true);
            if ((flags & 0x10) != 0)
                at = afterFilters(b, at);
            if ((flags & 0x20) != 0)
                ++at;  // blend mode
        }
    }

    private static int afterFilters(byte[] b, int at) throws IOException {
        final int count = b[at++] & 0xFF;
        for (int i = 0; i < count; ++i) {
            final int kind = b[at++] & 0xFF;
            switch (kind) {
                case 0: at += 23; break;  // drop shadow
                case 1: at += 9; break;  // blur
                case 2: at += 15; break;  // glow
                case 3: at += 27; break;  // bevel
                case 4:  // gradient glow
                case 7:  // gradient bevel
                    at += 1 + 5 * (b[at] & 0xFF) + 19;
                    break;
                case 5:  // convolution
                    at += 2 + 8 + 4 * (b[at] & 0xFF) * (b[at + 1] & 0xFF) + 5;
                    break;
                case 6: at += 80; break;  // colour matrix
                default:
                    throw new IOException("an unknown filter " + kind);
            }
        }
        if (at > b.length)
            throw new IOException("a cut button");
        return at;
    }

    // The button, then four state sounds, each but an empty one followed
    // by its sound information.
    private static void sounds(byte[] b, Map<Integer, Integer> ids) throws IOException {
        rename(b, 0, ids);
        int at = 2;
        for (int state = 0; state < 4; ++state) {
            if (at + 2 > b.length)
                throw new IOException("a cut button sound");
            final int sound = SwfTags.u16(b, at);
            if (sound == 0) {
                at += 2;
                continue;
            }
            rename(b, at, ids);
            at += 2;
            final int flags = b[at++] & 0xFF;
            if ((flags & 0x01) != 0)
                at += 4;  // in point
            if ((flags & 0x02) != 0)
                at += 4;  // out point
            if ((flags & 0x04) != 0)
                at += 2;  // loops
            if ((flags & 0x08) != 0)
                at += 1 + 8 * (b[at] & 0xFF);  // envelope
        }
        if (at > b.length)
            throw new IOException("a cut button sound");
    }
}
