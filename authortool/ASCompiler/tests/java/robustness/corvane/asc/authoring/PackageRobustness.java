package corvane.asc.authoring;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.util.Arrays;
import java.util.List;
import java.util.Random;
import java.util.zip.ZipEntry;
import java.util.zip.ZipOutputStream;

/**
 * The readers of component packages and movies behind live previews and
 * compiled clip tags: a package they must read right, then damaged copies
 * of it (bits flipped, bytes cut, inserted and overwritten) that may only
 * fail with an IOException. Usage: PackageRobustness [ROUNDS]; the exit
 * status is 1 on the first wrong answer or other failure.
 */
public final class PackageRobustness {
    private PackageRobustness() {}

    static void tag(ByteArrayOutputStream out, int code, byte[] body) {
        CompiledClipTags.write(out, code, body);
    }

    static byte[] bytes(int... values) {
        byte[] b = new byte[values.length];
        for (int i = 0; i < values.length; ++i)
            b[i] = (byte) values[i];
        return b;
    }

    static byte[] concat(byte[]... parts) {
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        for (byte[] part : parts)
            out.write(part, 0, part.length);
        return out.toByteArray();
    }

    static byte[] text(String s) {
        return concat(s.getBytes(StandardCharsets.UTF_8), new byte[] {0});
    }

    // A bitmap (2), a shape filled with it (1), a sprite placing the shape
    // (3) bound to ui.Knob, the sprite on the main timeline (bound to
    // ui.Root).
    static byte[] movie() {
        ByteArrayOutputStream tags = new ByteArrayOutputStream();
        tag(tags, 69, bytes(8, 0, 0, 0));
        tag(tags, 20, bytes(2, 0, 5, 1, 0, 1, 0, 0xAA));
        tag(tags, 32, bytes(1, 0, 0x00, 1, 0x41, 2, 0, 0x00, 0, 0x10, 0x00));
        ByteArrayOutputStream sprite = new ByteArrayOutputStream();
        sprite.write(3);
        sprite.write(0);
        sprite.write(1);
        sprite.write(0);
        tag(sprite, 26, bytes(0x02, 1, 0, 1, 0));
        tag(sprite, 1, new byte[0]);
        sprite.write(0);
        sprite.write(0);
        tag(tags, 39, sprite.toByteArray());
        // A font (4), a text in it (5) with its anti-aliasing settings, a
        // text field in it (6), the font's name.
        tag(tags, 75, bytes(4, 0, 0, 0, 1, 'K', 0, 0));
        tag(tags, 11, bytes(5, 0, 0x00, 0x00, 1, 1, 0x88, 4, 0, 0xF0, 0, 1, 0x00, 0x00));
        tag(tags, 74, bytes(5, 0, 0x50, 0, 0, 0, 0, 0, 0, 0, 0, 0));
        tag(tags, 37, bytes(6, 0, 0x00, 0x01, 0x00, 4, 0, 0x40, 0x01, 'v', 0));
        tag(tags, 88, bytes(4, 0, 'K', 0, 0));
        tag(tags, 26, bytes(0x02, 1, 0, 3, 0));
        tag(tags, 82, concat(bytes(1, 0, 0, 0), text("ui.Knob"), bytes(0x10, 0, 0x2E, 0)));
        tag(tags, 76, concat(bytes(2, 0, 3, 0), text("ui.Knob"), bytes(0, 0), text("ui.Root")));
        tag(tags, 1, new byte[0]);
        tags.write(0);
        tags.write(0);
        // 5-bit field size 0: the rectangle is one byte.
        byte[] header = bytes('F', 'W', 'S', 19, 0, 0, 0, 0, 0x00, 0, 24, 1, 0);
        return SwfTags.movie(header, tags);
    }

    static byte[] pack(byte[] catalog, byte[] library) throws IOException {
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        try (ZipOutputStream zip = new ZipOutputStream(out)) {
            zip.putNextEntry(new ZipEntry("catalog.xml"));
            zip.write(catalog);
            zip.closeEntry();
            zip.putNextEntry(new ZipEntry("library.swf"));
            zip.write(library);
            zip.closeEntry();
        }
        return out.toByteArray();
    }

    static void check(boolean condition, String what) {
        if (!condition) {
            System.err.println("wrong: " + what);
            System.exit(1);
        }
    }

    static void exercise(byte[] swc) throws IOException {
        SwcLibrary.Package read = SwcLibrary.read(swc);
        read.components();
        read.definitions();
        read.modified("ui.Knob");
        SwcLibrary.linkable(swc);
        SwfTags movie = SwfTags.read(read.library);
        for (String name : new String[] {"ui.Knob", "ui.Root"})
            CompiledClipTags.export(movie, name, 10);
    }

    public static void main(String[] args) throws Exception {
        final int rounds = args.length > 0 ? Integer.parseInt(args[0]) : 2000;
        final byte[] library = movie();
        SwfTags movie = SwfTags.read(library);
        check(movie.version == 19 && movie.frameCount == 1, "the header");
        check(movie.definedClasses().equals(List.of("ui.Knob", "ui.Root")), "the classes " + movie.definedClasses());

        // The class's sprite: bitmap 2 -> 10, shape 1 -> 11, sprite 3 -> 12.
        CompiledClipTags.Result knob = CompiledClipTags.export(movie, "ui.Knob", 10);
        check(knob.classId == 12 && knob.nextId == 16, "the ids " + knob.classId + " " + knob.nextId);
        SwfTags out = SwfTags.read(SwfTags.movie(Arrays.copyOf(library, 13), streamOf(knob.tags)));
        int[] codes = out.tags.stream().mapToInt(t -> t.code).toArray();
        check(Arrays.equals(codes, new int[] {20, 32, 39, 75, 11, 74, 37, 88, 82, 0}), "the tags " + Arrays.toString(codes));
        check(SwfTags.u16(out.bytes, out.tags.get(3).bodyStart) == 13, "the font's id");
        check(SwfTags.u16(out.bytes, out.tags.get(4).bodyStart) == 14, "the text's id");
        check(SwfTags.u16(out.bytes, out.tags.get(4).bodyStart + 7) == 13, "the text's font");
        check(SwfTags.u16(out.bytes, out.tags.get(5).bodyStart) == 14, "the text's settings");
        check(out.bytes[out.tags.get(5).bodyStart + 2] == 0x50, "the settings themselves");
        check(SwfTags.u16(out.bytes, out.tags.get(6).bodyStart + 5) == 13, "the text field's font");
        check(SwfTags.u16(out.bytes, out.tags.get(7).bodyStart) == 13, "the font name's font");
        check(SwfTags.u16(out.bytes, out.tags.get(0).bodyStart) == 10, "the bitmap's id");
        check(SwfTags.u16(out.bytes, out.tags.get(1).bodyStart) == 11, "the shape's id");
        check(SwfTags.u16(out.bytes, out.tags.get(1).bodyStart + 5) == 10, "the shape's fill");
        final int spriteAt = out.tags.get(2).bodyStart;
        check(SwfTags.u16(out.bytes, spriteAt) == 12, "the sprite's id");
        // Inside the sprite: its long-header placement, character at offset 3.
        check(SwfTags.u16(out.bytes, spriteAt + 4 + 6 + 3) == 11, "the sprite's placement");
        check(knob.bindings.isEmpty(), "the main timeline's binding goes with it");

        // The main timeline as the class: a sprite of its placement.
        CompiledClipTags.Result root = CompiledClipTags.export(movie, "ui.Root", 10);
        check(root.classId == 16 && root.nextId == 17, "the root's ids");
        check(root.bindings.size() == 1 && (Integer) root.bindings.get(0)[0] == 12
                  && root.bindings.get(0)[1].equals("ui.Knob"), "the sprite's binding");
        try {
            CompiledClipTags.export(movie, "ui.None", 10);
            check(false, "a class the library does not bind");
        } catch (IOException expected) {
            // refused
        }
        try {
            CompiledClipTags.export(movie, "ui.Knob", 0xFFFE);
            check(false, "ids past 65535");
        } catch (IOException expected) {
            // refused
        }

        final byte[] catalog = ("<?xml version=\"1.0\"?><swc><versions><swc version=\"1.2\"/></versions><components>"
                                + "<component className=\"ui:Knob\" name=\"Knob\"/></components><libraries>"
                                + "<library path=\"library.swf\"><script name=\"ui/Knob\" mod=\"1000\"><def id=\"ui:Knob\"/>"
                                + "</script></library></libraries></swc>").getBytes(StandardCharsets.UTF_8);
        final byte[] swc = pack(catalog, library);
        SwcLibrary.Package read = SwcLibrary.read(swc);
        check(read.definitions().equals(List.of("ui.Knob")), "the package's classes");
        check(read.modified("ui.Knob") == 1000, "the class's time");
        check(Arrays.equals(read.library, library), "the package's movie");
        // The catalog's script "ui/Knob" holds the code of the DoABC tag
        // "ui.Knob": linked against, it takes the tag's name, and a package
        // named right stays as it is.
        final byte[] linkable = SwcLibrary.linkable(swc);
        SwcLibrary.Package mended = SwcLibrary.read(linkable);
        check(((org.w3c.dom.Element) mended.catalog.getElementsByTagName("script").item(0)).getAttribute("name")
                  .equals("ui.Knob"), "the script takes its tag's name");
        check(mended.definitions().equals(List.of("ui.Knob")) && mended.modified("ui.Knob") == 1000
                  && Arrays.equals(mended.library, library), "the mended package keeps the rest");
        check(SwcLibrary.linkable(linkable) == linkable, "a package named right is kept as it came");
        exercise(swc);
        try {
            SwcLibrary.read(pack("<!DOCTYPE swc [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><swc>&x;</swc>"
                                     .getBytes(StandardCharsets.UTF_8), library));
            check(false, "a catalog with a document type");
        } catch (IOException expected) {
            // refused
        }

        final int refused = damagedRounds(rounds, 137, (round, random) -> {
            final boolean whole = round % 2 == 0;
            byte[] damaged = damage(whole ? swc : library, random);
            if (whole)
                exercise(damaged);
            else
                exercise(pack(catalog, damaged));
        });
        System.out.println(rounds + " damaged packages, " + refused + " refused");
    }

    /** One round of reading damaged input; it may only fail with an IOException. */
    interface DamagedRound {
        void run(int round, Random random) throws IOException;
    }

    /**
     * Runs the rounds with a random source of the seed; the number refused
     * with an IOException. Any other failure ends the program with status 1.
     */
    static int damagedRounds(int rounds, long seed, DamagedRound body) {
        Random random = new Random(seed);
        int refused = 0;
        for (int round = 0; round < rounds; ++round) {
            try {
                body.run(round, random);
            } catch (IOException e) {
                ++refused;
            } catch (Throwable e) {
                System.err.println("round " + round + ": " + e);
                e.printStackTrace();
                System.exit(1);
            }
        }
        return refused;
    }

    static ByteArrayOutputStream streamOf(byte[] bytes) {
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        out.write(bytes, 0, bytes.length);
        out.write(0);
        out.write(0);
        return out;
    }

    static byte[] damage(byte[] original, Random random) {
        byte[] b = original.clone();
        switch (random.nextInt(4)) {
            case 0:
                for (int i = random.nextInt(4) + 1; i > 0; --i) {
                    int at = random.nextInt(b.length);
                    b[at] ^= (byte) (1 << random.nextInt(8));
                }
                return b;
            case 1:
                return Arrays.copyOf(b, random.nextInt(b.length));
            case 2: {
                int at = random.nextInt(b.length);
                byte[] longer = new byte[b.length + 1];
                System.arraycopy(b, 0, longer, 0, at);
                longer[at] = (byte) random.nextInt(256);
                System.arraycopy(b, at, longer, at + 1, b.length - at);
                return longer;
            }
            default:
                b[random.nextInt(b.length)] = (byte) (random.nextBoolean() ? 0xFF : 0x3F);
                return b;
        }
    }
}
