package corvane.asc.authoring;

import java.io.BufferedInputStream;
import java.io.ByteArrayInputStream;
import java.io.FileInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStreamWriter;
import java.io.PrintWriter;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;

import org.apache.royale.abc.ABCParser;
import org.apache.royale.abc.print.ABCDumpVisitor;
import org.apache.royale.compiler.problems.ICompilerProblem;
import org.apache.royale.swf.ISWF;
import org.apache.royale.swf.io.SWFReader;
import org.apache.royale.swf.tags.DoABCTag;
import org.apache.royale.swf.tags.ITag;
import org.apache.royale.swf.tags.SymbolClassTag;

/**
 * A text dump of a SWF file read with the compiler's own readers: one line
 * per tag (the bytecode tags with their flags and names, the class
 * bindings), each bytecode block followed by the dump of its classes,
 * methods and instructions.
 */
final class SwfDump {
    private SwfDump() {}

    static void write(String swfPath, String dumpPath) throws IOException {
        Path target = Path.of(dumpPath);
        Path partial = target.resolveSibling(target.getFileName() + ".partial");
        try (InputStream in = new BufferedInputStream(new FileInputStream(swfPath));
             PrintWriter out = new PrintWriter(new OutputStreamWriter(Files.newOutputStream(partial),
                                                                      StandardCharsets.UTF_8))) {
            SWFReader reader = new SWFReader(false);
            ISWF swf = reader.readFrom(in, swfPath);
            out.println("swf version " + swf.getVersion() + " frames " + swf.getFrameCount());
            for (ICompilerProblem problem : reader.getProblems())
                out.println("problem " + problem);
            for (ITag tag : reader) {
                if (tag instanceof DoABCTag) {
                    DoABCTag abc = (DoABCTag) tag;
                    out.println("tag " + tag.getTagType() + " flags " + abc.getFlags() + " name " + abc.getName());
                    dumpAbc(abc.getABCData(), out);
                } else if (tag instanceof SymbolClassTag) {
                    out.println("tag " + tag.getTagType() + " " + ((SymbolClassTag) tag).description());
                } else {
                    out.println("tag " + tag.getTagType());
                }
            }
            reader.close();
        } catch (IOException | RuntimeException e) {
            Files.deleteIfExists(partial);
            throw e;
        }
        Files.move(partial, target, StandardCopyOption.REPLACE_EXISTING, StandardCopyOption.ATOMIC_MOVE);
    }

    private static void dumpAbc(byte[] bytes, PrintWriter out) throws IOException {
        if (bytes == null)
            return;
        ABCParser parser = new ABCParser(new ByteArrayInputStream(bytes));
        parser.parseABC(new ABCDumpVisitor(out, false));
        out.flush();
    }
}
