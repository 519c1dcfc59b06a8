package corvane.asc.authoring;

import java.util.ArrayList;
import java.util.HashSet;
import java.util.List;
import java.util.Set;
import java.util.regex.Pattern;

import org.apache.royale.abc.ABCConstants;
import org.apache.royale.abc.semantics.Label;
import org.apache.royale.abc.visitors.DelegatingMethodBodyVisitor;
import org.apache.royale.abc.visitors.IMethodBodyVisitor;

/**
 * The line records of a debugged movie as the debugger needs them for frame
 * scripts: the compiler records the lines of the class it was given, where
 * a frame script is only a part of a function; the records of a frame
 * function name the script itself ("pkg.Class::frame3", the key the
 * program's frame debug data and breakpoints use) and count the lines of
 * its body from 1. The lines of a frame function that the class adds around
 * the body (its closing brace) belong to the line after the body. Every
 * other line keeps its record.
 */
final class FrameScriptLines {
    private FrameScriptLines() {}

    private static final Pattern FRAME_FUNCTION = Pattern.compile("frame[0-9]+");

    /** The debug file name of a frame function of the class. */
    static String debugName(String className, String function) {
        return className + "::" + function;
    }

    /** The block with the records of its frame scripts renamed; the block itself when nothing changes or it cannot be read. */
    static byte[] apply(byte[] bytes, ClassSource source) {
        if (bytes == null || source == null || source.source == null)
            return bytes;
        Set<String> frames = new HashSet<>();
        for (AuthIncludeInfo function : source.unit.functions()) {
            String name = CompilerPlug.text(function.name);
            if (FRAME_FUNCTION.matcher(name).matches())
                frames.add(name);
        }
        if (frames.isEmpty())
            return bytes;
        String path = source.path.replace('\\', '/');
        String fileName = path.substring(path.lastIndexOf('/') + 1);
        try {
            return MethodBodies.rewrite(bytes, body -> new Renamer(body, source, frames, fileName));
        } catch (Exception e) {
            AuthBatchCompiler.log.println("ActionScript 3 line records kept as compiled: " + e);
            return bytes;
        }
    }

    /** Whether a debug file name of the compiler ("base;package;Name.as" or a path) is the class's source. */
    static boolean namesSource(String debugFile, String fileName) {
        String file = debugFile.replace('\\', '/');
        return file.equals(fileName) || file.endsWith(";" + fileName) || file.endsWith("/" + fileName);
    }

    /**
     * Renames the records of one method body. A debug file record is held
     * back, with what follows it, until the next line record tells which
     * file the lines are in; then it is written with that name.
     */
    private static final class Renamer extends DelegatingMethodBodyVisitor {
        private final ClassSource source;
        private final Set<String> frames;
        private final String fileName;
        private final List<Runnable> held = new ArrayList<>();
        private boolean holding;
        private String compiledFile;   // the file the compiler's records name now
        private String written;        // the file of the last record written
        // The last line of a frame function met: its file and lines.
        private String frameFile;
        private int frameCompiledLine, frameLine;

        Renamer(IMethodBodyVisitor delegate, ClassSource source, Set<String> frames, String fileName) {
            super(delegate);
            this.source = source;
            this.frames = frames;
            this.fileName = fileName;
        }

        private void pass(Runnable event) {
            if (holding)
                held.add(event);
            else
                event.run();
        }

        // What was held, written as compiled.
        private void release() {
            if (!holding)
                return;
            holding = false;
            super.visitInstruction(ABCConstants.OP_debugfile, compiledFile);
            written = compiledFile;
            replay();
        }

        private void replay() {
            List<Runnable> events = new ArrayList<>(held);
            held.clear();
            for (Runnable event : events)
                event.run();
        }

        private void debugFile(String file) {
            release();
            compiledFile = file;
            holding = true;
        }

        private void debugLine(int line) {
            String file = compiledFile;
            int shown = line;
            if (file != null && namesSource(file, fileName)) {
                SourceText.Origin origin = source.source.locate(line - 1, -1, source.framePath);
                if (origin.line > 0 && frames.contains(origin.file)) {
                    frameFile = origin.file;
                    frameCompiledLine = line;
                    frameLine = origin.line;
                    file = debugName(source.className, origin.file);
                    shown = origin.line;
                } else if (origin.line < 0 && frameFile != null && line > frameCompiledLine) {
                    // The class's own text after a frame function's body.
                    file = debugName(source.className, frameFile);
                    shown = frameLine + (line - frameCompiledLine);
                }
            }
            if (holding) {
                holding = false;
                super.visitInstruction(ABCConstants.OP_debugfile, file);
                written = file;
                replay();
            } else if (file != null && !file.equals(written)) {
                super.visitInstruction(ABCConstants.OP_debugfile, file);
                written = file;
            }
            super.visitInstruction(ABCConstants.OP_debugline, shown);
        }

        @Override
        public void visitInstruction(int opcode) {
            pass(() -> super.visitInstruction(opcode));
        }

        @Override
        public void visitInstruction(int opcode, int immediate) {
            if (opcode == ABCConstants.OP_debugline) {
                debugLine(immediate);
                return;
            }
            pass(() -> super.visitInstruction(opcode, immediate));
        }

        @Override
        public void visitInstruction(int opcode, Object[] operands) {
            boolean record = opcode == ABCConstants.OP_debugfile || opcode == ABCConstants.OP_debugline;
            if (record && operands != null && operands.length == 1) {
                visitInstruction(opcode, operands[0]);
                return;
            }
            pass(() -> super.visitInstruction(opcode, operands));
        }

        @Override
        public void visitInstruction(int opcode, Object operand) {
            if (opcode == ABCConstants.OP_debugfile && operand instanceof String) {
                debugFile((String) operand);
                return;
            }
            if (opcode == ABCConstants.OP_debugline && operand instanceof Integer) {
                debugLine((Integer) operand);
                return;
            }
            pass(() -> super.visitInstruction(opcode, operand));
        }

        @Override
        public void visitInstruction(org.apache.royale.abc.semantics.Instruction instruction) {
            pass(() -> super.visitInstruction(instruction));
        }

        @Override
        public void labelCurrent(Label label) {
            pass(() -> super.labelCurrent(label));
        }

        @Override
        public void labelNext(Label label) {
            pass(() -> super.labelNext(label));
        }

        @Override
        public void visitEnd() {
            release();
            super.visitEnd();
        }
    }
}
