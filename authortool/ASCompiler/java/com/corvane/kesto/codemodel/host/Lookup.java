package com.corvane.kesto.codemodel.host;

import java.io.File;
import java.util.ArrayList;
import java.util.Collection;
import java.util.Collections;
import java.util.HashSet;
import java.util.Iterator;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import java.util.Set;
import java.util.TreeSet;
import java.util.concurrent.atomic.AtomicInteger;

import org.apache.royale.compiler.definitions.IAccessorDefinition;
import org.apache.royale.compiler.definitions.IClassDefinition;
import org.apache.royale.compiler.definitions.IDefinition;
import org.apache.royale.compiler.definitions.IFunctionDefinition;
import org.apache.royale.compiler.definitions.IInterfaceDefinition;
import org.apache.royale.compiler.definitions.ITypeDefinition;
import org.apache.royale.compiler.internal.filespecs.StringFileSpecification;
import org.apache.royale.compiler.internal.projects.DefinitionPriority;
import org.apache.royale.compiler.internal.scopes.ASScope;
import org.apache.royale.compiler.internal.units.ASCompilationUnit;
import org.apache.royale.compiler.internal.workspaces.Workspace;
import org.apache.royale.compiler.scopes.IASScope;
import org.apache.royale.compiler.tree.as.IASNode;
import org.apache.royale.compiler.tree.as.IClassNode;
import org.apache.royale.compiler.tree.as.IExpressionNode;
import org.apache.royale.compiler.tree.as.IFunctionCallNode;
import org.apache.royale.compiler.tree.as.IIdentifierNode;
import org.apache.royale.compiler.tree.as.ILanguageIdentifierNode;
import org.apache.royale.compiler.tree.as.IMemberAccessExpressionNode;
import org.apache.royale.compiler.tree.as.IScopedNode;
import org.apache.royale.compiler.units.ICompilationUnit;
import org.apache.royale.utils.FilenameNormalization;

import corvane.asc.authoring.PlayerNames;

/**
 * One look-up at a caret: the editor's text in the runtime's spelling,
 * compiled for its syntax tree and scopes as a unit of the project beside
 * the project's own (a frame script as the body of a method of a movie clip
 * class that imports the player's packages), and the definitions found
 * there.
 */
final class Lookup {
    /** The name put at a caret after "." so that the member access parses. */
    private static final String HOLE = "__kestoHint__";
    private static final String FRAME_CLASS = "__KestoFrame__";
    /** The class of a frame script's declarations. */
    private static final String FRAME_BASE = "__kestoFrameBase__";
    private static final String[] PLAYER_PACKAGES = {"accessibility", "display", "errors", "events", "external",
        "filters", "geom", "media", "net", "printing", "profiler", "sampler", "system", "text", "ui", "utils", "xml"};
    private static final String[] TYPE_WORDS = {"as", "extends", "implements", "new", "import"};
    private static final int MOST_TYPES = 600;
    private static final int MOST_DEFINITIONS = 20;
    private static final AtomicInteger units = new AtomicInteger();

    private final Workspace workspace;
    private final CodeModelProject project;
    private final String file;
    private final boolean frameScript;
    private final String root;
    /** The text in the runtime's spelling and the caret in it. */
    private final String text;
    private final int caret;
    private final boolean whole;

    Lookup(Workspace workspace, CodeModelProject project, String file, String editorText, int offset,
           boolean frameScript) {
        this(workspace, project, file, editorText, offset, frameScript, false);
    }

    /** A look-up that compiles the whole text when whole is set (the reference of the faster way). */
    Lookup(Workspace workspace, CodeModelProject project, String file, String editorText, int offset,
           boolean frameScript, boolean whole) {
        this.whole = whole;
        this.workspace = workspace;
        this.project = project;
        this.file = file == null ? "" : file;
        this.frameScript = frameScript || this.file.endsWith(".ksa.as") || this.file.endsWith(".xks.as");
        this.root = project.runtimeRoot();
        int points = editorText.codePointCount(0, editorText.length());
        int index = editorText.offsetByCodePoints(0, Math.min(offset, points));
        String before = PlayerNames.toRuntime(editorText.substring(0, index), root);
        String after = PlayerNames.toRuntime(editorText.substring(index), root);
        this.text = before + after;
        this.caret = before.length();
    }

    /**
     * A compiled text and where the editor's text starts in it. A frame
     * script compiles as two classes: the declarations of its other
     * statements as members of a movie clip class the project keeps while
     * they stay the same, and the statement at the caret in a method of a
     * class extending it; the bodies of the functions away from the caret
     * are blanks. A class file compiles whole, with the bodies of the
     * functions away from the caret blanks.
     */
    private final class Compiled implements AutoCloseable {
        final IASNode tree;
        final int shift;
        private final StringFileSpecification specification;
        private final List<ICompilationUnit> unitList;

        Compiled(String source, int at) throws InterruptedException {
            String unitText;
            String name;
            if (whole && frameScript) {
                // The reference: the whole script in the method's body.
                List<String> imports = new ArrayList<>();
                String body = Scan.blankImports(source, imports);
                String head = packageHead(imports) + "public dynamic class " + FRAME_CLASS + " extends " + root
                    + ".display.MovieClip {public function __kestoFrame__():void {\n";
                shift = head.length();
                unitText = head + body + "\n}}}\n";
                name = FRAME_CLASS + ".as";
            } else if (whole) {
                shift = 0;
                unitText = source;
                name = new File(file.isEmpty() ? "Untitled.as" : file).getName();
            } else if (frameScript) {
                List<String> imports = new ArrayList<>();
                String body = Scan.blankImports(source, imports);
                String header = packageHead(imports);
                // The statements and the declarations' class of the last
                // look-up serve again when only the statement at the caret
                // changed since.
                CodeModelProject.FrameSplit split = project.frameSplit().follow(body, header, at);
                if (split == null) {
                    int[] region = null;
                    StringBuilder members = new StringBuilder();
                    Set<String> declared = new HashSet<>();
                    for (int[] span : Scan.statements(body)) {
                        if (region == null && (span[0] < at || span[0] == 0) && at <= span[1])
                            region = span;
                        else if (Scan.isDeclaration(body, span[0]))
                            declaration(Scan.blankBodies(body.substring(span[0], span[1]), -1), members, declared);
                        else
                            Scan.nestedVariables(Scan.blankBodies(body.substring(span[0], span[1]), -1), members,
                                declared);
                    }
                    if (region == null)
                        region = new int[] {body.length(), body.length()};
                    split = new CodeModelProject.FrameSplit(body, header, region[0], region[1],
                        header + "public dynamic class " + FRAME_BASE + " extends " + root + ".display.MovieClip {\n"
                            + members + "\n}}\n");
                }
                project.setFrameSplit(split);
                int[] region = {split.start, split.end};
                String base = split.base;
                project.frameBase(FRAME_BASE + ".as", base);
                String head = header + "public dynamic class " + FRAME_CLASS + " extends " + FRAME_BASE
                    + " {public function __kestoFrame__():void {\n";
                shift = head.length() - region[0];
                unitText = head + Scan.blankBodies(body.substring(region[0], region[1]), at - region[0])
                    + "\n}}}\n";
                name = FRAME_CLASS + ".as";
            } else {
                shift = 0;
                unitText = Scan.blankBodies(source, at);
                name = new File(file.isEmpty() ? "Untitled.as" : file).getName();
            }
            File folder = new File(System.getProperty("java.io.tmpdir"), "kesto-codemodel-" + units.incrementAndGet());
            String path = FilenameNormalization.normalize(new File(folder, name).getAbsolutePath());
            specification = new StringFileSpecification(path, unitText, System.currentTimeMillis());
            workspace.fileAdded(specification);
            ASCompilationUnit unit =
                new ASCompilationUnit(project.project, path, DefinitionPriority.BasePriority.SOURCE_LIST);
            unitList = Collections.singletonList(unit);
            project.project.addCompilationUnitsAndUpdateDefinitions(unitList);
            unit.getFileScopeRequest().get();
            tree = unit.getSyntaxTreeRequest().get().getAST();
        }

        /**
         * Appends a declaration as a member of the declarations' class,
         * without the value it gives (the variables declared in that value,
         * a loop's that follows without a ";", as members of their own). A
         * variable declared again is the one variable of the script: the
         * class holds it once.
         */
        private void declaration(String statement, StringBuilder members, Set<String> declared) {
            String kept = Scan.withoutInitializer(statement);
            String name = Scan.declaredName(kept);
            if (name == null || declared.add(name))
                members.append(kept).append('\n');
            if (kept != statement)
                Scan.nestedVariables(statement.substring(kept.length() - 1), members, declared);
        }

        /** "package {" and the imports of the player's packages and the script's own. */
        private String packageHead(List<String> imports) {
            StringBuilder header = new StringBuilder("package {");
            for (String pkg : PLAYER_PACKAGES)
                header.append("import ").append(root).append('.').append(pkg).append(".*;");
            for (String imported : imports)
                header.append("import ").append(imported).append(';');
            return header.toString();
        }

        /** The deepest node that holds the character at a position of the editor's text. */
        IASNode nodeAt(int position) {
            int at = shift + position;
            IASNode node = tree;
            if (node == null || at < node.getAbsoluteStart() || at >= node.getAbsoluteEnd())
                return null;
            for (boolean deeper = true; deeper;) {
                deeper = false;
                for (int i = 0; i < node.getChildCount(); i++) {
                    IASNode child = node.getChild(i);
                    if (child != null && child.getAbsoluteStart() <= at && at < child.getAbsoluteEnd()) {
                        node = child;
                        deeper = true;
                        break;
                    }
                }
            }
            return node;
        }

        @Override
        public void close() {
            project.project.removeCompilationUnits(unitList);
            workspace.fileRemoved(specification);
        }
    }

    private int identifierStart(int end) {
        int start = end;
        while (start > 0 && Scan.isIdentifierPart(text.charAt(start - 1)))
            start--;
        return start;
    }

    private boolean typeListBefore(int position) {
        int at = position;
        while (at > 0 && Character.isWhitespace(text.charAt(at - 1)))
            at--;
        if (at > 0 && text.charAt(at - 1) == ':')
            return true;
        if (at == position)
            return false;
        String before = text.substring(0, at);
        for (String word : TYPE_WORDS)
            if (before.endsWith(word) && (before.length() == word.length()
                                          || !Scan.isIdentifierPart(before.charAt(before.length() - word.length() - 1))))
                return true;
        return false;
    }

    List<Proposal> completions() {
        int start = identifierStart(caret);
        String prefix = text.substring(start, caret);
        int replaceBack = prefix.getBytes(java.nio.charset.StandardCharsets.UTF_8).length;
        try {
            if (start > 0 && text.charAt(start - 1) == '.')
                return members(start - 1, prefix, replaceBack);
            if (typeListBefore(start))
                return types(prefix, replaceBack, Collections.emptyList());
            return inScope(start, prefix, replaceBack);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        } catch (RuntimeException e) {
            // A text the compiler cannot take brings no proposals.
        }
        return new ArrayList<>();
    }

    private static boolean matches(String name, String prefix) {
        return name != null && !name.isEmpty() && !name.startsWith("__kesto") && !name.equals(FRAME_CLASS)
            && (prefix.isEmpty() || name.toLowerCase(Locale.ROOT).startsWith(prefix.toLowerCase(Locale.ROOT)));
    }

    private List<Proposal> members(int dot, String prefix, int replaceBack) throws InterruptedException {
        String source = text.substring(0, caret) + (prefix.isEmpty() ? HOLE : "") + text.substring(caret);
        try (Compiled compiled = new Compiled(source, caret)) {
            IASNode node = compiled.nodeAt(dot + 1);
            while (node != null && !(node instanceof IMemberAccessExpressionNode))
                node = node.getParent();
            if (node == null)
                return new ArrayList<>();
            IExpressionNode left = ((IMemberAccessExpressionNode) node).getLeftOperandNode();
            IDefinition named = left.resolve(project.project);
            boolean statics = named instanceof ITypeDefinition && !(left instanceof IFunctionCallNode)
                && !(left instanceof ILanguageIdentifierNode);
            ITypeDefinition type = statics ? (ITypeDefinition) named : left.resolveType(project.project);
            if (type == null)
                return new ArrayList<>();
            boolean own = left instanceof ILanguageIdentifierNode || type == enclosingClass(node);
            Map<String, IDefinition> found = new LinkedHashMap<>();
            addMembers(type, statics, own, prefix, found);
            return proposals(found.values(), replaceBack);
        }
    }

    private static IClassDefinition enclosingClass(IASNode node) {
        IASNode classNode = node.getAncestorOfType(IClassNode.class);
        return classNode == null ? null : ((IClassNode) classNode).getDefinition();
    }

    private void addMembers(ITypeDefinition type, boolean statics, boolean own, String prefix,
                            Map<String, IDefinition> found) {
        List<ITypeDefinition> chain = new ArrayList<>();
        if (type instanceof IClassDefinition) {
            Iterator<IClassDefinition> classes = ((IClassDefinition) type).classIterator(project.project, true);
            while (classes.hasNext())
                chain.add(classes.next());
            if (statics)
                chain = chain.subList(0, Math.min(1, chain.size()));
        } else if (type instanceof IInterfaceDefinition) {
            Iterator<IInterfaceDefinition> interfaces =
                ((IInterfaceDefinition) type).interfaceIterator(project.project, true);
            while (interfaces.hasNext())
                chain.add(interfaces.next());
        }
        for (ITypeDefinition member : chain) {
            IASScope scope = member.getContainedScope();
            if (scope == null)
                continue;
            for (IDefinition definition : scope.getAllLocalDefinitions()) {
                if (definition.isStatic() != statics || !matches(definition.getBaseName(), prefix))
                    continue;
                if (definition instanceof IFunctionDefinition && ((IFunctionDefinition) definition).isConstructor())
                    continue;
                if (definition.isPrivate() && !(own && member == type))
                    continue;
                if ((definition.isProtected() || definition.isInternal()) && !own)
                    continue;
                found.putIfAbsent(definition.getBaseName(), definition);
            }
        }
    }

    private List<Proposal> inScope(int start, String prefix, int replaceBack) throws InterruptedException {
        Map<String, IDefinition> found = new LinkedHashMap<>();
        try (Compiled compiled = new Compiled(text, caret)) {
            IASNode node = compiled.nodeAt(Math.max(0, start - 1));
            IScopedNode scoped = node == null ? null : node.getContainingScope();
            IASScope scope = scoped == null ? null : scoped.getScope();
            while (scope != null) {
                for (IDefinition definition : scope.getAllLocalDefinitions())
                    if (matches(definition.getBaseName(), prefix) && !(definition instanceof IFunctionDefinition
                                                                         && ((IFunctionDefinition) definition).isConstructor()))
                        found.putIfAbsent(definition.getBaseName(), definition);
                if (scope.getDefinition() instanceof ITypeDefinition)
                    addMembers((ITypeDefinition) scope.getDefinition(), false, true, prefix, found);
                scope = scope instanceof ASScope ? ((ASScope) scope).getContainingScope() : null;
            }
        }
        List<Proposal> proposals = proposals(found.values(), replaceBack);
        if (!prefix.isEmpty())
            proposals.addAll(types(prefix, replaceBack, found.keySet()));
        return proposals;
    }

    private List<Proposal> types(String prefix, int replaceBack, Collection<String> taken) {
        List<IDefinition> found = new ArrayList<>();
        for (String name : project.project.getScope().getAllQualifiedNames()) {
            String base = name.substring(name.lastIndexOf('.') + 1);
            if (!matches(base, prefix) || taken.contains(base) || base.indexOf('$') >= 0)
                continue;
            IDefinition definition = project.project.resolveQNameToDefinition(name);
            if (definition instanceof ITypeDefinition)
                found.add(definition);
            if (found.size() >= MOST_TYPES)
                break;
        }
        return proposals(found, replaceBack);
    }

    private List<Proposal> proposals(Collection<IDefinition> definitions, int replaceBack) {
        List<Proposal> proposals = new ArrayList<>();
        for (IDefinition definition : definitions)
            if (!definition.isImplicit() && !outsidePlayerPackages(definition))
                proposals.add(new Proposal(definition, root, replaceBack));
        return proposals;
    }

    // A definition of the player class library outside the top level and
    // the player's packages (which the program has no spelling for).
    private boolean outsidePlayerPackages(IDefinition definition) {
        String pkg = definition.getPackageName();
        if (Proposal.isTopLevel(pkg) || !project.isPlayerLibrary(definition.getContainingFilePath()))
            return false;
        return root.equals(PlayerNames.OWN_ROOT) ? !pkg.startsWith(root + ".")
                                                 : PlayerNames.toOwn(pkg, root).equals(pkg);
    }

    /** The definitions of the call the caret is in: "name(a:T) : R|", or null. */
    String callDefinition() {
        int paren = Scan.openCall(text.substring(0, caret));
        if (paren < 0)
            return null;
        int nameEnd = paren;
        while (nameEnd > 0 && Character.isWhitespace(text.charAt(nameEnd - 1)))
            nameEnd--;
        String source = text.substring(0, paren) + "();\n" + text.substring(caret);
        try (Compiled compiled = new Compiled(source, paren)) {
            IASNode node = compiled.nodeAt(Math.max(0, nameEnd - 1));
            while (node != null && !(node instanceof IFunctionCallNode))
                node = node.getParent();
            if (node == null)
                return null;
            IDefinition called = ((IFunctionCallNode) node).resolveCalledExpression(project.project);
            if (called instanceof IClassDefinition) {
                IFunctionDefinition constructor = ((IClassDefinition) called).getConstructor();
                return constructor == null ? null : Proposal.signature(constructor, called.getBaseName()) + "|";
            }
            if (called instanceof IFunctionDefinition)
                return Proposal.signature((IFunctionDefinition) called, called.getBaseName()) + "|";
            if (called == null)
                return definitionsNamed(calledName((IFunctionCallNode) node));
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        } catch (RuntimeException e) {
            // No definitions for a text the compiler cannot take.
        }
        return null;
    }

    /** The name a call calls: "f" of "f(" and of "a.b.f(", or null. */
    private static String calledName(IFunctionCallNode call) {
        IExpressionNode name = call.getNameNode();
        if (name instanceof IMemberAccessExpressionNode)
            name = ((IMemberAccessExpressionNode) name).getRightOperandNode();
        return name instanceof IIdentifierNode ? ((IIdentifierNode) name).getName() : null;
    }

    /**
     * Every definition of a method of this name in the project's types, for
     * a call whose receiver's type is not known: "name(a:T) : R|" each,
     * sorted, the same one once; null for none.
     */
    private String definitionsNamed(String name) {
        if (name == null || name.isEmpty())
            return null;
        Set<String> signatures = new TreeSet<>();
        for (String qualified : project.project.getScope().getAllQualifiedNames()) {
            IDefinition type = project.project.resolveQNameToDefinition(qualified);
            if (!(type instanceof ITypeDefinition) || outsidePlayerPackages(type))
                continue;
            IASScope scope = ((ITypeDefinition) type).getContainedScope();
            if (scope == null)
                continue;
            for (IDefinition definition : scope.getAllLocalDefinitions())
                if (definition instanceof IFunctionDefinition && !(definition instanceof IAccessorDefinition)
                    && name.equals(definition.getBaseName()) && !((IFunctionDefinition) definition).isConstructor())
                    signatures.add(Proposal.signature((IFunctionDefinition) definition, name));
            if (signatures.size() >= MOST_DEFINITIONS)
                break;
        }
        StringBuilder out = new StringBuilder();
        for (String signature : signatures)
            out.append(signature).append('|');
        return out.length() == 0 ? null : out.toString();
    }

    /**
     * The qualified name (the program's spelling) of what the word at the
     * caret names: "package.Class", "package.Class.member", or null.
     */
    String qualifiedName() {
        int start = identifierStart(caret);
        int end = caret;
        while (end < text.length() && Scan.isIdentifierPart(text.charAt(end)))
            end++;
        if (start == end)
            return null;
        try (Compiled compiled = new Compiled(text, end)) {
            IASNode node = compiled.nodeAt(start);
            while (node != null && !(node instanceof IExpressionNode))
                node = node.getParent();
            if (node == null)
                return null;
            IDefinition definition = ((IExpressionNode) node).resolve(project.project);
            if (definition == null)
                return null;
            IDefinition parent = definition.getParent();
            boolean frameMember = parent != null
                && (FRAME_BASE.equals(parent.getBaseName()) || FRAME_CLASS.equals(parent.getBaseName()));
            String name = frameMember ? definition.getBaseName()
                : parent instanceof ITypeDefinition
                ? parent.getQualifiedName() + "." + definition.getBaseName()
                : definition.getQualifiedName();
            return PlayerNames.toOwn(name, root);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        } catch (RuntimeException e) {
            // Nothing is named where the compiler cannot read the text.
        }
        return null;
    }
}
