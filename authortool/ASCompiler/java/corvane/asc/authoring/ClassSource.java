package corvane.asc.authoring;

import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.LinkedHashSet;
import java.util.List;
import java.util.Map;
import java.util.Set;

/**
 * The source of one class of a compile. A generated timeline class is
 * assembled from its unit: the package, the implicit imports and those of
 * its frame scripts, a dynamic class on its base, the instance
 * declarations, the class-body declarations, the members hoisted from its
 * frame scripts, the constructor and the frame functions. A class file
 * that a timeline uses gets the timeline's frame functions and the
 * `addFrameScript` call merged in. Every line remembers where it came
 * from, so that a message about it is reported against the frame script,
 * the class file, or the unit as a whole.
 */
final class ClassSource {
    final AuthCompilerPlug unit;
    final String className;
    final String path;
    final SourceText source;
    /** The path messages about the class's own frame are reported against. */
    final String framePath;

    private ClassSource(AuthCompilerPlug unit, String className, String path, SourceText source, String framePath) {
        this.unit = unit;
        this.className = className;
        this.path = path;
        this.source = source;
        this.framePath = framePath;
    }

    static String packageOf(String className) {
        int dot = className.lastIndexOf('.');
        return dot < 0 ? "" : className.substring(0, dot);
    }

    static String shortNameOf(String className) {
        int dot = className.lastIndexOf('.');
        return dot < 0 ? className : className.substring(dot + 1);
    }

    /** The text of a parameter's type and default, after its name. */
    static String parameterText(ParameterInfo parameter) {
        StringBuilder text = new StringBuilder(CompilerPlug.text(parameter.paramName));
        String type;
        switch (parameter.type) {
        case 1: type = "Boolean"; break;
        case 2: type = "int"; break;
        case 3: type = "uint"; break;
        case 4: type = "Number"; break;
        case 5: type = "String"; break;
        case 6: type = CompilerPlug.text(parameter.customTypeName); break;
        default: type = "*"; break;
        }
        if (!type.isEmpty())
            text.append(':').append(type);
        if (parameter.defaultValue == 1)
            text.append(" = null");
        else if (parameter.defaultValue == 2 && parameter.customDefaultValue != null
                 && !parameter.customDefaultValue.isEmpty())
            text.append(" = ").append(parameter.customDefaultValue);
        return text.toString();
    }

    private static String parameterList(AuthIncludeInfo function) {
        StringBuilder text = new StringBuilder();
        for (ParameterInfo parameter : function.parameterList()) {
            if (text.length() > 0)
                text.append(", ");
            text.append(parameterText(parameter));
        }
        return text.toString();
    }

    private static String spaces(int count) {
        return " ".repeat(Math.max(0, count));
    }

    /** The functions and hoisted members of a unit, sorted into their places. */
    private static final class Members {
        final List<AuthIncludeInfo> constructors = new ArrayList<>();
        final List<AuthIncludeInfo> functions = new ArrayList<>();
        final Map<AuthIncludeInfo, Hoisting> bodies = new LinkedHashMap<>();

        Members(AuthCompilerPlug unit, String shortName) {
            for (AuthIncludeInfo function : unit.functions()) {
                String body = function.body();
                bodies.put(function, function.hoisting ? Hoisting.of(body) : Hoisting.none(body));
                if (shortName.equals(function.name))
                    constructors.add(function);
                else
                    functions.add(function);
            }
        }
    }

    // Writes the members hoisted from the bodies: variables once per name,
    // functions with their text, each line traced to its frame script.
    private static void writeHoisted(SourceText out, Members members) {
        Set<String> declared = new LinkedHashSet<>();
        for (Map.Entry<AuthIncludeInfo, Hoisting> entry : members.bodies.entrySet()) {
            String file = CompilerPlug.text(entry.getKey().name);
            for (Hoisting.Member member : entry.getValue().members) {
                if (!member.function) {
                    if (!declared.add(member.name + "\u0000" + member.text))
                        continue;
                    // The name stands where the declaration's own stood.
                    out.from("    " + member.text + "\n", file, member.line,
                             "    public var ".length() - member.column, true);
                    continue;
                }
                String prefix = "public ";
                String lead = member.column >= prefix.length() ? spaces(member.column - prefix.length()) + prefix
                                                               : prefix;
                out.from(lead + member.text + "\n", file, member.line, lead.length() - member.column, true);
            }
        }
    }

    private static void writeImports(SourceText out, Members members) {
        for (Map.Entry<AuthIncludeInfo, Hoisting> entry : members.bodies.entrySet())
            for (Hoisting.Member member : entry.getValue().imports)
                out.from(spaces(member.column) + member.text + "\n", CompilerPlug.text(entry.getKey().name),
                         member.line, 0, true);
    }

    private static void writeFunction(SourceText out, String head, AuthIncludeInfo function, Hoisting body) {
        out.frame(head + " {\n");
        String text = body.body;
        if (!text.isEmpty()) {
            out.from(text, CompilerPlug.text(function.name), 0, 0, true);
            if (!text.endsWith("\n"))
                out.frame("\n");
        }
        out.frame("    }\n");
    }

    // A compile hands over every timeline of the movie each time, most of
    // them as they were: the sources made of the last 512 units are kept
    // by everything of the unit the source is made of (8 Mi characters of
    // question and answer in all). A kept source is never changed; it goes
    // with the unit of the compile that asks.
    static final KeptAnswers<String, ClassSource> kept =
        new KeptAnswers<>(512, 8L << 20, (question, made) -> question.length() + 2L * made.source.text().length());

    /** The source of a class the compiler builds from a unit alone (`generate`), kept for what it is made of. */
    static ClassSource of(AuthCompilerPlug unit, String implicitImports, String virtualRoot,
                          Map<String, String> baseClassInstances) {
        String question = question(unit, implicitImports, virtualRoot, baseClassInstances);
        ClassSource known = kept.get(question);
        if (known == null) {
            known = generate(unit, implicitImports, virtualRoot, baseClassInstances);
            kept.put(question, known);
        }
        return new ClassSource(unit, known.className, known.path, known.source, known.framePath);
    }

    // Everything `generate` reads, each value after its length (-1 for
    // none), the bodies' bytes as one character each.
    static String question(AuthCompilerPlug unit, String implicitImports, String virtualRoot,
                           Map<String, String> baseClassInstances) {
        StringBuilder out = new StringBuilder(256);
        for (String value : new String[] {unit.classname, unit.pathspec, unit.base_classname, unit.expectedBaseClass,
                                          unit.initScriptString, implicitImports, virtualRoot})
            field(out, value);
        strings(out, unit.instanceNameNames);
        strings(out, unit.instanceNameTypes);
        if (baseClassInstances == null) {
            out.append("-1;");
        } else {
            out.append(baseClassInstances.size()).append(';');
            for (Map.Entry<String, String> instance : baseClassInstances.entrySet()) {
                field(out, instance.getKey());
                field(out, instance.getValue());
            }
        }
        List<AuthIncludeInfo> functions = unit.functions();
        out.append(functions.size()).append(';');
        for (AuthIncludeInfo function : functions) {
            field(out, function.name);
            out.append(function.hoisting ? 'h' : 'n');
            if (function.scriptBytes == null) {
                out.append("-1;");
            } else {
                out.append(function.scriptBytes.length).append(';')
                    .append(new String(function.scriptBytes, StandardCharsets.ISO_8859_1));
            }
            List<ParameterInfo> parameters = function.parameterList();
            out.append(parameters.size()).append(';');
            for (ParameterInfo parameter : parameters) {
                field(out, parameter.paramName);
                field(out, parameter.customTypeName);
                field(out, parameter.customDefaultValue);
                out.append(parameter.type).append(',').append(parameter.defaultValue).append(';');
            }
        }
        return out.toString();
    }

    private static void field(StringBuilder out, String value) {
        if (value == null)
            out.append("-1;");
        else
            out.append(value.length()).append(';').append(value);
    }

    // The texts of a list (what the source reads of it), -1 for no list.
    private static void strings(StringBuilder out, verdallion.asc.util.ObjectList list) {
        if (list == null) {
            out.append("-1;");
            return;
        }
        List<String> texts = list.strings();
        out.append(texts.size()).append(';');
        for (String text : texts)
            field(out, text);
    }

    /** The source of a class the compiler builds from a unit alone. */
    static ClassSource generate(AuthCompilerPlug unit, String implicitImports, String virtualRoot,
                                Map<String, String> baseClassInstances) {
        final String className = CompilerPlug.text(unit.classname);
        final String shortName = shortNameOf(className);
        final String framePath = CompilerPlug.text(unit.pathspec);
        Members members = new Members(unit, shortName);
        SourceText out = new SourceText();
        out.frame("package " + packageOf(className) + " {\n");
        if (!implicitImports.isEmpty())
            out.frame(implicitImports.endsWith("\n") ? implicitImports : implicitImports + "\n");
        writeImports(out, members);
        String base = CompilerPlug.text(unit.base_classname);
        if (base.isEmpty())
            base = CompilerPlug.text(unit.expectedBaseClass);
        out.frame("public dynamic class " + shortName + (base.isEmpty() ? "" : " extends " + base) + " {\n");
        Set<String> names = new LinkedHashSet<>();
        Set<String> imported = new LinkedHashSet<>();
        writeInstanceDeclarations(out, unit, names, imported);
        if (baseClassInstances != null)
            for (Map.Entry<String, String> instance : baseClassInstances.entrySet())
                if (names.add(instance.getKey()))
                    declareInstance(out, instance.getKey(), instance.getValue(), imported);
        String init = CompilerPlug.text(unit.initScriptString);
        if (!init.isEmpty())
            out.frame(init.endsWith("\n") ? init : init + "\n");
        writeHoisted(out, members);
        // The constructor: the first function named after the class; a
        // second one (a class file's own) does not occur here.
        if (!members.constructors.isEmpty()) {
            AuthIncludeInfo constructor = members.constructors.get(0);
            writeFunction(out, "    public function " + shortName + "(" + parameterList(constructor) + ")",
                          constructor, members.bodies.get(constructor));
        }
        for (AuthIncludeInfo function : members.functions)
            writeFunction(out, "    public function " + CompilerPlug.text(function.name) + "("
                                   + parameterList(function) + "):*",
                          function, members.bodies.get(function));
        out.frame("}\n}\n");
        String path = virtualRoot + "/" + className.replace('.', '/') + ".as";
        return new ClassSource(unit, className, path, out, framePath);
    }

    private static String declaredType(String type) {
        return type == null || type.isEmpty() ? "" : ":" + type;
    }

    private static void writeInstanceDeclarations(SourceText out, AuthCompilerPlug unit, Set<String> names,
                                                  Set<String> imported) {
        if (unit.instanceNameNames == null)
            return;
        List<String> instanceNames = unit.instanceNameNames.strings();
        List<String> types = unit.instanceNameTypes == null ? new ArrayList<>() : unit.instanceNameTypes.strings();
        for (int i = 0; i < instanceNames.size(); ++i) {
            String name = instanceNames.get(i);
            if (name.isEmpty() || !names.add(name))
                continue;
            declareInstance(out, name, i < types.size() ? types.get(i) : "", imported);
        }
    }

    // An instance's member. A class of a package is named in full, and the
    // compiler finds a name in full only when its package is imported: the
    // class is imported first (once), in the class body as the frame
    // scripts' imports are.
    private static void declareInstance(SourceText out, String name, String type, Set<String> imported) {
        if (type != null && type.indexOf('.') > 0 && imported.add(type))
            out.frame("    import " + type + ";\n");
        out.frame("    public var " + name + declaredType(type) + ";\n");
    }

    /**
     * The source of a class file with the unit's frame functions, hoisted
     * members and (with `declareInstances`) the stage instances the file
     * does not declare merged into the class; the `addFrameScript` call and
     * the class's own constructor script run at the end of its constructor.
     * Null when the file holds no class of the unit's name (the compiler
     * then reports the file as it stands).
     */
    static ClassSource merge(AuthCompilerPlug unit, String filePath, String fileText, ClassFile.Layout layout,
                             boolean declareInstances, String imports) {
        final String className = CompilerPlug.text(unit.classname);
        final String shortName = shortNameOf(className);
        Members members = new Members(unit, shortName);
        if (layout == null)
            return null;
        SourceText out = new SourceText();
        // The file up to the constructor's closing brace, the calls, the file
        // up to the class's closing brace, the members, the rest.
        StringBuilder calls = new StringBuilder();
        for (AuthIncludeInfo constructor : members.constructors) {
            String body = members.bodies.get(constructor).body.replace('\r', ' ').replace('\n', ' ').trim();
            if (!body.isEmpty())
                calls.append(' ').append(body);
        }
        int cursor = 0;
        int cursorLine = 0;
        if (layout.constructorClose >= 0 && calls.length() > 0) {
            String head = fileText.substring(0, layout.constructorClose);
            out.from(head, filePath, 0, 0, true);
            cursor = layout.constructorClose;
            cursorLine = countLines(head);
            // The calls stand on the line of the brace, before it.
            out.frame(calls.toString() + " ");
        }
        String middle = fileText.substring(cursor, layout.classClose);
        out.from(middle, filePath, cursorLine, cursor == 0 ? 0 : calls.length() + 1, true);
        cursorLine += countLines(middle);
        out.frame("\n");
        // The frame scripts use the player's classes without importing
        // them, as in a generated class: the imports stand in the class body.
        if (imports != null && !imports.isEmpty() && !members.functions.isEmpty())
            out.frame(imports.endsWith("\n") ? imports : imports + "\n");
        if (declareInstances)
            writeMissingInstances(out, unit, layout.members);
        writeHoisted(out, members);
        if (layout.constructorClose < 0 && calls.length() > 0)
            out.frame("    public function " + shortName + "() {" + calls + " }\n");
        for (AuthIncludeInfo function : members.functions)
            writeFunction(out, "    public function " + CompilerPlug.text(function.name) + "("
                                   + parameterList(function) + "):*",
                          function, members.bodies.get(function));
        String rest = fileText.substring(layout.classClose);
        out.from(rest, filePath, cursorLine, columnAfter(fileText, layout.classClose), true);
        return new ClassSource(unit, className, filePath, out, filePath);
    }

    /** A class file compiled as it stands. */
    static ClassSource plain(AuthCompilerPlug unit, String filePath) {
        return new ClassSource(unit, CompilerPlug.text(unit.classname), filePath, null, filePath);
    }

    /** A class file compiled from the given text in place of the file's own, line for line. */
    static ClassSource text(AuthCompilerPlug unit, String filePath, String fileText) {
        SourceText out = new SourceText();
        out.from(fileText, filePath, 0, 0, true);
        return new ClassSource(unit, CompilerPlug.text(unit.classname), filePath, out, filePath);
    }

    private static void writeMissingInstances(SourceText out, AuthCompilerPlug unit, Set<String> declared) {
        Set<String> names = new LinkedHashSet<>(declared);
        writeInstanceDeclarations(out, unit, names, new LinkedHashSet<>());
    }

    private static int countLines(String text) {
        int count = 0;
        for (int i = 0; i < text.length(); ++i)
            if (text.charAt(i) == '\n')
                ++count;
        return count;
    }

    // The column of the character at `offset` in its line.
    private static int columnAfter(String text, int offset) {
        int lineStart = text.lastIndexOf('\n', offset - 1) + 1;
        return -(offset - lineStart);
    }
}
