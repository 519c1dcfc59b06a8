package corvane.asc.authoring;

import java.util.ArrayList;
import java.util.LinkedHashSet;
import java.util.List;
import java.util.Set;
import java.util.function.Predicate;

import org.apache.royale.compiler.common.IMetaInfo;
import org.apache.royale.compiler.definitions.IAccessorDefinition;
import org.apache.royale.compiler.definitions.IClassDefinition;
import org.apache.royale.compiler.definitions.IDefinition;
import org.apache.royale.compiler.definitions.IFunctionDefinition;
import org.apache.royale.compiler.definitions.IVariableDefinition;
import org.apache.royale.compiler.definitions.metadata.IMetaTagAttribute;
import org.apache.royale.compiler.projects.ICompilerProject;
import org.apache.royale.compiler.tree.as.IDefinitionNode;
import org.apache.royale.compiler.tree.metadata.IMetaTagsNode;

/**
 * A class described for its component parameters: one "class" element
 * (with the class's "InspectableList", if any) holding a "property" for
 * every public member variable or accessor and a "method" for every public
 * method that carries Inspectable or Collection metadata, each with its
 * metadata as "Inspectable" and "Collection" elements, the class's own
 * members first, then those of each base class up to the player's.
 */
final class ClassXml {
    private ClassXml() {}

    private static final String[] MEMBER_TAGS = {"Inspectable", "Collection"};

    // The tags of a definition: its own, or its syntax tree's when a
    // source's definition carries none.
    static List<IMetaInfo> tags(IDefinition definition, String name) {
        List<IMetaInfo> list = new ArrayList<>();
        IMetaInfo[] own = definition.getMetaTagsByName(name);
        if (own != null && own.length > 0) {
            for (IMetaInfo tag : own)
                list.add(tag);
            return list;
        }
        IDefinitionNode node = definition.getNode();
        IMetaTagsNode tagsNode = node == null ? null : node.getMetaTags();
        if (tagsNode != null)
            for (IMetaInfo tag : tagsNode.getTagsByName(name))
                list.add(tag);
        return list;
    }

    private static void element(StringBuilder xml, String indent, String name, IMetaInfo tag) {
        xml.append(indent).append('<').append(name);
        Set<String> seen = new LinkedHashSet<>();
        for (IMetaTagAttribute attribute : tag.getAllAttributes()) {
            String key = attribute.getKey();
            if (key == null || key.isEmpty() || !key.matches("[A-Za-z_][A-Za-z0-9_.-]*") || !seen.add(key))
                continue;
            xml.append(' ').append(key).append("=\"").append(SwcLibrary.attribute(CompilerPlug.text(attribute.getValue())))
                .append('"');
        }
        xml.append("/>\n");
    }

    /** The description; `fromPlayer` tells the classes of the player's library, where the walk stops. */
    static String describe(IClassDefinition type, ICompilerProject project, Predicate<IClassDefinition> fromPlayer) {
        StringBuilder xml = new StringBuilder("<class name=\"").append(SwcLibrary.attribute(type.getQualifiedName()))
                                .append("\">\n");
        for (IMetaInfo list : tags(type, "InspectableList"))
            element(xml, "  ", "InspectableList", list);
        Set<String> described = new LinkedHashSet<>();
        IClassDefinition current = type;
        for (int depth = 0; current != null && depth < 256 && !fromPlayer.test(current); ++depth) {
            for (IDefinition member : current.getContainedScope().getAllLocalDefinitions()) {
                if (!member.isPublic() || member.isStatic() || !described.add(member.getBaseName()))
                    continue;
                List<IMetaInfo> metadata = new ArrayList<>();
                for (String name : MEMBER_TAGS)
                    metadata.addAll(tags(member, name));
                if (metadata.isEmpty()) {
                    described.remove(member.getBaseName());
                    continue;
                }
                String kind;
                StringBuilder attributes = new StringBuilder(" id=\"").append(SwcLibrary.attribute(member.getBaseName()))
                                               .append('"');
                if (member instanceof IAccessorDefinition || member instanceof IVariableDefinition) {
                    kind = "property";
                    attributes.append(" type=\"").append(SwcLibrary.attribute(CompilerPlug.text(member.getTypeAsDisplayString())))
                        .append('"');
                    if (member instanceof IVariableDefinition && !(member instanceof IAccessorDefinition)) {
                        Object value = ((IVariableDefinition) member).resolveInitialValue(project);
                        if (value != null && (value instanceof Number || value instanceof Boolean || value instanceof String))
                            attributes.append(" defaultValue=\"").append(SwcLibrary.attribute(String.valueOf(value)))
                                .append('"');
                    }
                } else if (member instanceof IFunctionDefinition) {
                    kind = "method";
                    attributes.append(" returnType=\"")
                        .append(SwcLibrary.attribute(CompilerPlug.text(((IFunctionDefinition) member).getReturnTypeAsDisplayString())))
                        .append('"');
                } else {
                    continue;
                }
                xml.append("  <").append(kind).append(attributes).append(">\n");
                for (String name : MEMBER_TAGS)
                    for (IMetaInfo tag : tags(member, name))
                        element(xml, "    ", name, tag);
                xml.append("  </").append(kind).append(">\n");
            }
            IClassDefinition base = current.resolveBaseClass(project);
            current = base == current ? null : base;
        }
        return xml.append("</class>\n").toString();
    }
}
