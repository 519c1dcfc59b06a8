package com.corvane.kesto.codemodel.host;

import java.util.List;

import org.apache.royale.compiler.definitions.IAccessorDefinition;
import org.apache.royale.compiler.definitions.IClassDefinition;
import org.apache.royale.compiler.definitions.IDefinition;
import org.apache.royale.compiler.definitions.IFunctionDefinition;
import org.apache.royale.compiler.definitions.IInterfaceDefinition;
import org.apache.royale.compiler.definitions.IParameterDefinition;
import org.apache.royale.compiler.definitions.ITypeDefinition;
import org.apache.royale.compiler.definitions.IVariableDefinition;

import corvane.asc.authoring.PlayerNames;

/**
 * One entry of a list answer: a definition, its kind letter and its row
 * ("b[name(a:T) : R]", "a[name : T]", "c[Name - package]").
 */
final class Proposal {
    final IDefinition definition;
    final String name;
    private final String runtimeRoot;
    private final int replaceBack;

    Proposal(IDefinition definition, String runtimeRoot, int replaceBack) {
        this.definition = definition;
        this.name = definition.getBaseName();
        this.runtimeRoot = runtimeRoot;
        this.replaceBack = replaceBack;
    }

    /** The package of the vector class, which every script sees without an import. */
    private static final String VECTOR_PACKAGE = "__AS3__.vec";

    /** Whether a package's definitions are seen everywhere without an import (the top level's, the vector's). */
    static boolean isTopLevel(String pkg) {
        return pkg == null || pkg.isEmpty() || pkg.equals(VECTOR_PACKAGE);
    }

    static String list(List<Proposal> proposals) {
        StringBuilder out = new StringBuilder();
        for (Proposal proposal : proposals)
            out.append(proposal.entry());
        return out.toString();
    }

    private static boolean isFunction(IDefinition definition) {
        return definition instanceof IFunctionDefinition && !(definition instanceof IAccessorDefinition);
    }

    String entry() {
        StringBuilder out = new StringBuilder();
        if (definition instanceof ITypeDefinition) {
            String pkg = PlayerNames.toOwn(definition.getPackageName(), runtimeRoot);
            out.append("c[").append(name).append(" - ").append(isTopLevel(pkg) ? "$dp$" : pkg).append(']');
            if (definition instanceof IInterfaceDefinition)
                out.append('!');
        } else if (isFunction(definition)) {
            out.append("b[").append(signature((IFunctionDefinition) definition, name)).append(']');
        } else if (definition instanceof IVariableDefinition) {
            out.append("a[").append(name).append(typeSuffix(definition.getTypeAsDisplayString())).append(']');
        } else {
            out.append("e[").append(name).append(']');
        }
        return out.append('#').append(replaceBack).append('|').toString();
    }

    /** The definitions the parameter tip shows for this entry, or null for one that is not a function. */
    String definitionText(CodeModelProject project) {
        if (isFunction(definition))
            return signature((IFunctionDefinition) definition, name) + "|";
        if (definition instanceof IClassDefinition) {
            IFunctionDefinition constructor = ((IClassDefinition) definition).getConstructor();
            if (constructor != null)
                return signature(constructor, name) + "|";
        }
        return null;
    }

    /** The qualified name an import of this entry names (the program's spelling), or null. */
    String importName() {
        IDefinition parent = definition.getParent();
        boolean packageLevel = definition instanceof ITypeDefinition || parent == null
            || !(parent instanceof ITypeDefinition) && !(parent instanceof IFunctionDefinition);
        String pkg = definition.getPackageName();
        if (!packageLevel || isTopLevel(pkg) || definition.getQualifiedName() == null)
            return null;
        return PlayerNames.toOwn(definition.getQualifiedName(), runtimeRoot);
    }

    static String shortType(String type) {
        if (type == null || type.isEmpty())
            return "*";
        int generic = type.indexOf(".<");
        String head = generic < 0 ? type : type.substring(0, generic);
        int cut = Math.max(head.lastIndexOf('.'), head.lastIndexOf(':'));
        return (cut < 0 ? head : head.substring(cut + 1)) + (generic < 0 ? "" : type.substring(generic));
    }

    private static String typeSuffix(String type) {
        return " : " + shortType(type);
    }

    static String signature(IFunctionDefinition function, String name) {
        StringBuilder out = new StringBuilder(name).append('(');
        IParameterDefinition[] parameters = function.getParameters();
        for (int i = 0; i < parameters.length; i++) {
            IParameterDefinition parameter = parameters[i];
            if (i > 0)
                out.append(", ");
            if (parameter.isRest()) {
                out.append("...").append(parameter.getBaseName());
                continue;
            }
            out.append(parameter.getBaseName()).append(':').append(shortType(parameter.getTypeAsDisplayString()));
            if (parameter.hasDefaultValue())
                out.append(" = ...");
        }
        out.append(')');
        if (!function.isConstructor())
            out.append(typeSuffix(function.getReturnTypeAsDisplayString()));
        return out.toString();
    }
}
