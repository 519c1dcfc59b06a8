package com.corvane.authoring.debug.peer;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.Map;
import java.util.TreeMap;
import java.util.TreeSet;
import java.util.zip.DataFormatException;
import java.util.zip.Inflater;

import org.apache.royale.abc.ABCConstants;
import org.apache.royale.abc.ABCEmitter;
import org.apache.royale.abc.ABCParser;
import org.apache.royale.abc.semantics.MethodBodyInfo;
import org.apache.royale.abc.semantics.MethodInfo;
import org.apache.royale.abc.visitors.DelegatingABCVisitor;
import org.apache.royale.abc.visitors.DelegatingMethodBodyVisitor;
import org.apache.royale.abc.visitors.DelegatingMethodVisitor;
import org.apache.royale.abc.visitors.IMethodBodyVisitor;
import org.apache.royale.abc.visitors.IMethodVisitor;

/**
 * The line records of a movie's bytecode, as a debug player announces its
 * scripts: each debug file name with the lines recorded for it.
 */
final class MovieLines {
    private MovieLines() {}

    private static final int TAG_END = 0, TAG_DO_ABC = 72, TAG_DO_ABC2 = 82;

    static Map<String, TreeSet<Integer>> read(Path movie) throws IOException {
        byte[] file = Files.readAllBytes(movie);
        if (file.length < 8)
            throw new IOException("Not a movie: " + movie);
        byte[] body;
        if (file[0] == 'F' && file[1] == 'W' && file[2] == 'S') {
            body = Arrays.copyOfRange(file, 8, file.length);
        } else if (file[0] == 'C' && file[1] == 'W' && file[2] == 'S') {
            Inflater inflater = new Inflater();
            inflater.setInput(file, 8, file.length - 8);
            ByteArrayOutputStream out = new ByteArrayOutputStream();
            byte[] buffer = new byte[1 << 16];
            try {
                while (!inflater.finished()) {
                    int n = inflater.inflate(buffer);
                    if (n == 0 && (inflater.needsInput() || inflater.needsDictionary()))
                        break;
                    out.write(buffer, 0, n);
                }
            } catch (DataFormatException e) {
                throw new IOException("A damaged movie: " + movie, e);
            } finally {
                inflater.end();
            }
            body = out.toByteArray();
        } else {
            throw new IOException("Not a movie this player reads: " + movie);
        }
        Map<String, TreeSet<Integer>> lines = new TreeMap<>();
        if (body.length < 1)
            return lines;
        int rectBits = 5 + 4 * ((body[0] & 0xff) >>> 3);
        int at = (rectBits + 7) / 8 + 4;
        while (at + 2 <= body.length) {
            int head = (body[at] & 0xff) | (body[at + 1] & 0xff) << 8;
            at += 2;
            int code = head >>> 6;
            long length = head & 0x3f;
            if (length == 0x3f) {
                if (at + 4 > body.length)
                    break;
                length = (body[at] & 0xffL) | (body[at + 1] & 0xffL) << 8 | (body[at + 2] & 0xffL) << 16
                    | (body[at + 3] & 0xffL) << 24;
                at += 4;
            }
            if (code == TAG_END || length > body.length - at)
                break;
            int end = at + (int) length;
            if (code == TAG_DO_ABC2 || code == TAG_DO_ABC) {
                int start = at;
                if (code == TAG_DO_ABC2) {
                    start += 4;
                    while (start < end && body[start] != 0)
                        start++;
                    start++;
                }
                if (start < end)
                    readBlock(Arrays.copyOfRange(body, start, end), lines);
            }
            at = end;
        }
        return lines;
    }

    private static void readBlock(byte[] abc, Map<String, TreeSet<Integer>> lines) {
        new ABCParser(abc).parseABC(new DelegatingABCVisitor(new ABCEmitter()) {
            @Override
            public IMethodVisitor visitMethod(MethodInfo info) {
                return new DelegatingMethodVisitor(super.visitMethod(info)) {
                    @Override
                    public IMethodBodyVisitor visitBody(MethodBodyInfo body) {
                        return new DelegatingMethodBodyVisitor(super.visitBody(body)) {
                            private String file;

                            private void record(int opcode, Object operand) {
                                if (opcode == ABCConstants.OP_debugfile && operand instanceof String)
                                    file = (String) operand;
                                else if (opcode == ABCConstants.OP_debugline && operand instanceof Integer && file != null)
                                    lines.computeIfAbsent(file, k -> new TreeSet<>()).add((Integer) operand);
                            }

                            @Override
                            public void visitInstruction(int opcode, int immediate) {
                                record(opcode, immediate);
                                super.visitInstruction(opcode, immediate);
                            }

                            @Override
                            public void visitInstruction(int opcode, Object operand) {
                                record(opcode, operand);
                                super.visitInstruction(opcode, operand);
                            }

                            @Override
                            public void visitInstruction(int opcode, Object[] operands) {
                                if (operands != null && operands.length == 1)
                                    record(opcode, operands[0]);
                                super.visitInstruction(opcode, operands);
                            }
                        };
                    }
                };
            }
        });
    }
}
