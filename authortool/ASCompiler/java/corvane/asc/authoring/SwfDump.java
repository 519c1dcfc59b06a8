package corvane.asc.authoring;

import java.io.BufferedInputStream;
import java.io.ByteArrayInputStream;
import java.io.FileInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStreamWriter;
import java.io.PrintWriter;
import java.io.StringWriter;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.util.ArrayList;
import java.util.List;

import org.apache.royale.abc.ABCConstants;
import org.apache.royale.abc.ABCParser;
import org.apache.royale.abc.print.ABCDumpVisitor;
import org.apache.royale.abc.semantics.ClassInfo;
import org.apache.royale.abc.semantics.InstanceInfo;
import org.apache.royale.abc.semantics.Label;
import org.apache.royale.abc.semantics.MethodBodyInfo;
import org.apache.royale.abc.semantics.Metadata;
import org.apache.royale.abc.semantics.MethodInfo;
import org.apache.royale.abc.semantics.Name;
import org.apache.royale.abc.semantics.Namespace;
import org.apache.royale.abc.visitors.IClassVisitor;
import org.apache.royale.abc.visitors.IMetadataVisitor;
import org.apache.royale.abc.visitors.IMethodBodyVisitor;
import org.apache.royale.abc.visitors.IMethodVisitor;
import org.apache.royale.abc.visitors.IScriptVisitor;
import org.apache.royale.abc.visitors.ITraitVisitor;
import org.apache.royale.abc.visitors.ITraitsVisitor;
import org.apache.royale.abc.visitors.NilABCVisitor;
import org.apache.royale.abc.visitors.NilClassVisitor;
import org.apache.royale.abc.visitors.NilMethodBodyVisitor;
import org.apache.royale.abc.visitors.NilMethodVisitor;
import org.apache.royale.abc.visitors.NilScriptVisitor;
import org.apache.royale.abc.visitors.NilTraitVisitor;
import org.apache.royale.abc.visitors.NilTraitsVisitor;
import org.apache.royale.compiler.problems.ICompilerProblem;
import org.apache.royale.swf.ISWF;
import org.apache.royale.swf.io.SWFReader;
import org.apache.royale.swf.tags.DoABCTag;
import org.apache.royale.swf.tags.FileAttributesTag;
import org.apache.royale.swf.tags.ITag;
import org.apache.royale.swf.tags.MetadataTag;
import org.apache.royale.swf.tags.SymbolClassTag;

/**
 * An XML dump of a SWF file read with the compiler's own readers: the root
 * "swf" (version, frame count, compression), a comment with the frame
 * count and the file's length, one element per tag ("FileAttributes",
 * "Metadata", "SymbolClass" with their data, every other tag by its type),
 * and for each bytecode block a "DoABC2" (flags, name) holding the text
 * listing of its classes, methods and instructions ("AbcDump") and its
 * program ("BinaryProgramNode"): the script-level definitions as the items
 * of a statement list, then each class or interface with its members.
 */
final class SwfDump {
    private SwfDump() {}

    static void write(String swfPath, String dumpPath) throws IOException {
        Path target = Path.of(dumpPath);
        Path partial = target.resolveSibling(target.getFileName() + ".partial");
        long length = Files.size(Path.of(swfPath));
        try (InputStream in = new BufferedInputStream(new FileInputStream(swfPath));
             PrintWriter out = new PrintWriter(new OutputStreamWriter(Files.newOutputStream(partial),
                                                                      StandardCharsets.UTF_8))) {
            in.mark(4);
            int signature = in.read();
            in.reset();
            SWFReader reader = new SWFReader(false);
            ISWF swf = reader.readFrom(in, swfPath);
            out.println("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
            out.println("<!-- SWF dump by the compiler's readers -->");
            out.println("<swf" + attr("compressed", signature == 'C' || signature == 'Z') +
                        attr("framecount", swf.getFrameCount()) + attr("version", swf.getVersion()) + ">");
            out.println("<!-- framecount=" + swf.getFrameCount() + " length=" + length + " -->");
            for (ICompilerProblem problem : reader.getProblems())
                out.println("<Problem" + attr("text", problem) + " />");
            for (ITag tag : reader)
                writeTag(tag, out);
            out.println("</swf>");
            reader.close();
            if (out.checkError())
                throw new IOException("cannot write " + partial);
        } catch (IOException | RuntimeException e) {
            Files.deleteIfExists(partial);
            throw e;
        }
        Files.move(partial, target, StandardCopyOption.REPLACE_EXISTING, StandardCopyOption.ATOMIC_MOVE);
    }

    private static void writeTag(ITag tag, PrintWriter out) throws IOException {
        if (tag instanceof DoABCTag) {
            DoABCTag abc = (DoABCTag) tag;
            out.println("<DoABC2" + attr("flags", abc.getFlags()) + attr("name", abc.getName()) + ">");
            byte[] bytes = abc.getABCData();
            if (bytes != null) {
                StringWriter listing = new StringWriter();
                PrintWriter listingOut = new PrintWriter(listing);
                new ABCParser(new ByteArrayInputStream(bytes)).parseABC(new ABCDumpVisitor(listingOut, false));
                listingOut.flush();
                out.println("<AbcDump>" + text(listing.toString()) + "</AbcDump>");
                Program program = new Program();
                new ABCParser(new ByteArrayInputStream(bytes)).parseABC(program);
                program.write(out);
            }
            out.println("</DoABC2>");
        } else if (tag instanceof FileAttributesTag) {
            FileAttributesTag attributes = (FileAttributesTag) tag;
            out.println("<FileAttributes" + attr("as3", attributes.isAS3()) +
                        attr("hasMetadata", attributes.isHasMetadata()) + attr("useDirectBlit", attributes.isUseDirectBlit()) +
                        attr("useGPU", attributes.isUseGPU()) + attr("useNetwork", attributes.isUseNetwork()) + " />");
        } else if (tag instanceof MetadataTag) {
            out.println("<Metadata>" + text(((MetadataTag) tag).getMetadata()) + "</Metadata>");
        } else if (tag instanceof SymbolClassTag) {
            out.println("<SymbolClass>" + text(((SymbolClassTag) tag).description()) + "</SymbolClass>");
        } else {
            out.println("<" + tag.getTagType() + " />");
        }
    }

    /** A definition of a script or a class: a slot, a method or a namespace. */
    private static final class Definition {
        final String element;
        final String kind;
        final String name;
        final String type;
        final String uri;
        final List<Metadata> metadata = new ArrayList<>();

        Definition(String element, String kind, String name, String type, String uri) {
            this.element = element;
            this.kind = kind;
            this.name = name;
            this.type = type;
            this.uri = uri;
        }

        void write(PrintWriter out, String indent, boolean isStatic) {
            out.println(indent + "<" + element + attr("kind", kind) + (isStatic ? attr("static", true) : "") +
                        (type != null ? attr("type", type) : "") + ">");
            out.println(indent + " <QualifiedIdentifierNode" + attr("name", name) + " />");
            if (uri != null)
                out.println(indent + " <IdentifierNode" + attr("name", uri) + " />");
            for (Metadata meta : metadata) {
                out.println(indent + " <MetaDataNode" + attr("name", meta.getName()) + ">");
                String[] keys = meta.getKeys();
                String[] values = meta.getValues();
                for (int i = 0; keys != null && values != null && i < keys.length && i < values.length; ++i)
                    out.println(indent + "  <IdentifierNode" + attr("name", keys[i] == null ? "" : keys[i]) +
                                attr("value", values[i]) + " />");
                out.println(indent + " </MetaDataNode>");
            }
            out.println(indent + "</" + element + ">");
        }
    }

    /** Collects the definitions a traits list holds. */
    private static final class Definitions extends NilTraitsVisitor {
        final List<Definition> list;

        Definitions(List<Definition> list) {
            this.list = list;
        }

        private ITraitVisitor add(Definition definition) {
            list.add(definition);
            return new NilTraitVisitor() {
                @Override
                public IMetadataVisitor visitMetadata(int count) {
                    return definition.metadata::add;
                }
            };
        }

        @Override
        public ITraitVisitor visitSlotTrait(int kind, Name name, int slotId, Name type, Object value) {
            boolean isConst = (kind & ABCConstants.TRAIT_KIND_MASK) == ABCConstants.TRAIT_Const;
            if (isConst && value instanceof Namespace)
                return add(new Definition("NamespaceDefinitionNode", "namespace", qualified(name), null,
                                          ((Namespace) value).getName()));
            return add(new Definition("VariableDefinitionNode", isConst ? "const" : "var", qualified(name),
                                      qualified(type), null));
        }

        @Override
        public ITraitVisitor visitMethodTrait(int kind, Name name, int dispId, MethodInfo method) {
            String what;
            switch (kind & ABCConstants.TRAIT_KIND_MASK) {
            case ABCConstants.TRAIT_Getter:
                what = "getter";
                break;
            case ABCConstants.TRAIT_Setter:
                what = "setter";
                break;
            case ABCConstants.TRAIT_Function:
                what = "function";
                break;
            default:
                what = "method";
            }
            return add(new Definition("BinaryFunctionDefinitionNode", what, qualified(name),
                                      method != null ? qualified(method.getReturnType()) : null, null));
        }

        @Override
        public ITraitVisitor visitClassTrait(int kind, Name name, int slotId, ClassInfo clazz) {
            // The class itself is written from its own record.
            return new NilTraitVisitor();
        }
    }

    /** A class or an interface with its members. */
    private static final class ClassRecord {
        final InstanceInfo instance;
        final List<Definition> members = new ArrayList<>();
        final List<Definition> statics = new ArrayList<>();

        ClassRecord(InstanceInfo instance) {
            this.instance = instance;
        }

        void write(PrintWriter out) {
            String element = instance.isInterface() ? "BinaryInterfaceDefinitionNode" : "BinaryClassDefNode";
            StringBuilder interfaces = new StringBuilder();
            if (instance.interfaceNames != null)
                for (Name name : instance.interfaceNames)
                    interfaces.append(interfaces.length() > 0 ? " " : "").append(qualified(name));
            out.println("<" + element + (instance.superName != null ? attr("extends", qualified(instance.superName)) : "") +
                        attr("flags", instance.flags) +
                        (interfaces.length() > 0 ? attr("implements", interfaces) : "") +
                        attr("name", qualified(instance.name)) + ">");
            for (Definition member : members)
                member.write(out, " ", false);
            for (Definition member : statics)
                member.write(out, " ", true);
            out.println("</" + element + ">");
        }
    }

    /** The program of one bytecode block. */
    private static final class Program extends NilABCVisitor {
        final List<Definition> items = new ArrayList<>();
        final List<ClassRecord> classes = new ArrayList<>();

        @Override
        public IScriptVisitor visitScript() {
            return new NilScriptVisitor() {
                @Override
                public ITraitsVisitor visitTraits() {
                    return new Definitions(items);
                }
            };
        }

        // Method bodies are not part of the outline, but the reader asks
        // every body's visitor for the number of each exception handler it
        // reads: they are numbered in their order.
        @Override
        public IMethodVisitor visitMethod(MethodInfo info) {
            return new NilMethodVisitor() {
                @Override
                public IMethodBodyVisitor visitBody(MethodBodyInfo body) {
                    return new NilMethodBodyVisitor() {
                        private int handlers = 0;

                        @Override
                        public int visitException(Label from, Label to, Label target, Name type, Name name) {
                            return handlers++;
                        }
                    };
                }
            };
        }

        @Override
        public IClassVisitor visitClass(InstanceInfo instance, ClassInfo clazz) {
            ClassRecord record = new ClassRecord(instance);
            classes.add(record);
            return new NilClassVisitor() {
                @Override
                public ITraitsVisitor visitInstanceTraits() {
                    return new Definitions(record.members);
                }

                @Override
                public ITraitsVisitor visitClassTraits() {
                    return new Definitions(record.statics);
                }
            };
        }

        void write(PrintWriter out) {
            out.println("<BinaryProgramNode>");
            out.println("<StatementListNode>");
            out.println("<items>");
            for (Definition item : items)
                item.write(out, " ", false);
            out.println("</items>");
            out.println("</StatementListNode>");
            for (ClassRecord record : classes)
                record.write(out);
            out.println("</BinaryProgramNode>");
        }
    }

    /** "ns:name" for a name of one namespace, else the name as the reader spells it. */
    private static String qualified(Name name) {
        if (name == null)
            return "*";
        try {
            Namespace ns = name.getSingleQualifier();
            String base = name.getBaseName();
            if (base != null && ns != null && ns.getName() != null && !ns.getName().isEmpty())
                return ns.getName() + ":" + base;
            if (base != null)
                return base;
        } catch (RuntimeException e) {
            // A name of a set of namespaces or a run-time name.
        }
        return String.valueOf(name);
    }

    private static String attr(String name, Object value) {
        return " " + name + "=\"" + escape(String.valueOf(value), true) + "\"";
    }

    private static String text(String value) {
        return escape(value == null ? "" : value, false);
    }

    /** The text as XML character data or an attribute value; characters XML cannot carry become U+FFFD. */
    private static String escape(String value, boolean attribute) {
        StringBuilder out = new StringBuilder(value.length());
        for (int i = 0; i < value.length(); ++i) {
            char c = value.charAt(i);
            if (c == '&')
                out.append("&amp;");
            else if (c == '<')
                out.append("&lt;");
            else if (c == '>')
                out.append("&gt;");
            else if (attribute && c == '"')
                out.append("&quot;");
            else if (attribute && (c == '\n' || c == '\r' || c == '\t'))
                out.append("&#").append((int) c).append(';');
            else if (c < 0x20 && c != '\n' && c != '\r' && c != '\t')
                out.append('\uFFFD');
            else if (c == '\uFFFE' || c == '\uFFFF')
                out.append('\uFFFD');
            else if (Character.isHighSurrogate(c) && i + 1 < value.length() && Character.isLowSurrogate(value.charAt(i + 1))) {
                out.append(c).append(value.charAt(++i));
            } else if (Character.isSurrogate(c))
                out.append('\uFFFD');
            else
                out.append(c);
        }
        return out.toString();
    }
}
