package corvane.asc.authoring;

import java.io.IOException;
import java.io.OutputStream;
import java.io.PrintStream;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Random;

import org.apache.royale.abc.ABCConstants;
import org.apache.royale.abc.visitors.DelegatingMethodBodyVisitor;
import org.apache.royale.abc.visitors.IMethodBodyVisitor;

/**
 * The kept relinks of bytecode against a fresh relink of the same bytes: the
 * bytecode blocks of the class libraries named and copies of them with line
 * records (which only a relink with debugging keeps), with and without
 * debugging,
 * asked again and again (the kept results), damaged copies (which may not
 * relink at all), an answer changed by its receiver (which the next answer
 * may not show), under the program's bounds and under small ones the blocks
 * reach in number and in bytes. Usage: LinkAgreement ROUNDS LIBRARY...; the
 * exit status is 1 on the first answers that differ or when the kept
 * relinks outgrow their bounds.
 */
public final class LinkAgreement {
    private LinkAgreement() {}

    // The bytecode blocks of a library's movie: the DoABC tags' code after
    // their flags and name.
    static List<byte[]> blocks(String library) throws IOException {
        SwfTags movie = SwfTags.read(SwcLibrary.read(Files.readAllBytes(Paths.get(library))).library);
        List<byte[]> blocks = new ArrayList<>();
        for (SwfTags.Tag tag : movie.tags) {
            if (tag.code != SwfTags.DO_ABC)
                continue;
            int at = tag.bodyStart + 4;
            while (at < tag.end() && movie.bytes[at] != 0)
                ++at;
            ++at;
            if (at < tag.end())
                blocks.add(Arrays.copyOfRange(movie.bytes, at, tag.end()));
        }
        return blocks;
    }

    // The block with a line record before each instruction of its method
    // bodies, as a debugged compile makes it.
    static byte[] withLines(byte[] bytes) {
        try {
            return MethodBodies.rewrite(bytes, LineMarks::new);
        } catch (Exception e) {
            return null;
        }
    }

    private static final class LineMarks extends DelegatingMethodBodyVisitor {
        private int line;

        LineMarks(IMethodBodyVisitor delegate) {
            super(delegate);
        }

        private void mark() {
            super.visitInstruction(ABCConstants.OP_debugline, ++line);
        }

        @Override
        public void visitInstruction(int opcode) {
            mark();
            super.visitInstruction(opcode);
        }

        @Override
        public void visitInstruction(int opcode, int immediate) {
            mark();
            super.visitInstruction(opcode, immediate);
        }

        @Override
        public void visitInstruction(int opcode, Object operand) {
            mark();
            super.visitInstruction(opcode, operand);
        }

        @Override
        public void visitInstruction(int opcode, Object[] operands) {
            mark();
            super.visitInstruction(opcode, operands);
        }
    }

    static byte[] damaged(byte[] bytes, Random random) {
        byte[] copy = bytes.clone();
        int flips = 1 + random.nextInt(4);
        for (int i = 0; i < flips; ++i)
            copy[random.nextInt(copy.length)] ^= (byte) (1 << random.nextInt(8));
        return random.nextInt(4) == 0 ? Arrays.copyOf(copy, random.nextInt(copy.length)) : copy;
    }

    // One pass of `rounds` relinks; the number that differed, or -1 when the
    // kept relinks outgrew their bounds.
    static int pass(List<byte[]> blocks, Random random, int rounds) {
        int differences = 0;
        for (int i = 0; i < rounds && differences < 10; ++i) {
            byte[] bytes = blocks.get(random.nextInt(Math.min(blocks.size(), 1 + random.nextInt(60))));
            if (random.nextInt(8) == 0)
                bytes = damaged(bytes, random);
            boolean debug = random.nextBoolean();
            byte[] fresh = Compilation.link(bytes.clone(), debug);
            byte[] kept = Compilation.finish(bytes, debug);
            boolean same = Arrays.equals(kept, fresh);
            // What the receiver does with its answer stays its own.
            if (kept != null && kept != bytes && kept.length > 0 && random.nextInt(5) == 0) {
                kept[0] ^= 1;
                same &= Arrays.equals(Compilation.finish(bytes, debug), fresh);
            }
            if (!same) {
                report.println("block of " + bytes.length + " bytes, debug " + debug + ": relinked differently");
                ++differences;
            }
            long[] size = Compilation.keptLinks.size();
            if (size[0] > size[2] || size[1] > size[3]) {
                report.println("the kept relinks outgrew their bounds: " + size[0] + " of " + size[1] + " bytes");
                return -1;
            }
        }
        return differences;
    }

    // The relinks of damaged blocks log their failures: they go nowhere,
    // this test's findings to the error stream as it was.
    private static final PrintStream report = System.err;

    public static void main(String[] args) throws IOException {
        System.setErr(new PrintStream(OutputStream.nullOutputStream()));
        final int rounds = Integer.parseInt(args[0]);
        List<byte[]> blocks = new ArrayList<>();
        for (int i = 1; i < args.length; ++i)
            blocks.addAll(blocks(args[i]));
        // Line records in the copies of the first blocks; a relink with
        // debugging must keep what one without takes out.
        int debugged = 0;
        List<byte[]> withLines = new ArrayList<>();
        for (byte[] block : blocks.subList(0, Math.min(blocks.size(), 60))) {
            byte[] lines = withLines(block);
            if (lines == null)
                continue;
            withLines.add(lines);
            if (!Arrays.equals(Compilation.link(lines, true), Compilation.link(lines, false)))
                ++debugged;
        }
        blocks.addAll(0, withLines);
        if (blocks.size() < 2 || debugged == 0) {
            report.println("the libraries hold " + blocks.size() + " bytecode blocks, " + debugged
                           + " with line records a relink keeps only when debugging");
            System.exit(1);
        }
        Random random = new Random(256);
        int differences = pass(blocks, random, rounds);
        if (differences == 0) {
            Compilation.keptLinks.keepAtMost(12, 200000);
            differences = pass(blocks, random, rounds);
        }
        if (differences != 0) {
            report.println(differences < 0 ? "the kept relinks outgrew their bounds" : differences + " relinks differ");
            System.exit(1);
        }
        System.out.println(2 * rounds + " relinks alike over " + blocks.size() + " bytecode blocks");
    }
}
