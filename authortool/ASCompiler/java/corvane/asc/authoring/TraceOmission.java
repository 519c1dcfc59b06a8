package corvane.asc.authoring;

import java.util.function.UnaryOperator;

import org.apache.royale.abc.ABCConstants;
import org.apache.royale.abc.ABCEmitter;
import org.apache.royale.abc.ABCParser;
import org.apache.royale.abc.semantics.MethodBodyInfo;
import org.apache.royale.abc.semantics.MethodInfo;
import org.apache.royale.abc.semantics.Name;
import org.apache.royale.abc.semantics.Namespace;
import org.apache.royale.abc.visitors.DelegatingABCVisitor;
import org.apache.royale.abc.visitors.DelegatingMethodBodyVisitor;
import org.apache.royale.abc.visitors.DelegatingMethodVisitor;
import org.apache.royale.abc.visitors.IMethodBodyVisitor;
import org.apache.royale.abc.visitors.IMethodVisitor;

/**
 * Bytecode whose calls of the global trace function print nothing (the
 * publish setting "Omit Trace Actions"). The compiler reaches the global
 * function by looking it up by its public name, so every such look-up
 * gets the function prototype instead: a function that takes any
 * arguments, does nothing and answers undefined. The arguments are still
 * evaluated, so a trace whose argument changes something keeps the change.
 * A method of the same name reached through an object is not touched.
 */
final class TraceOmission {
    private TraceOmission() {}

    private static final Namespace PUBLIC = new Namespace(ABCConstants.CONSTANT_PackageNs, "");
    private static final Name FUNCTION = new Name(PUBLIC, "Function");
    private static final Name PROTOTYPE = new Name(PUBLIC, "prototype");

    /** The block with its trace calls silenced; the block itself when it cannot be read. */
    static byte[] apply(byte[] bytes) {
        if (bytes == null)
            return null;
        try {
            return rewriteBodies(bytes, Silencer::new);
        } catch (Exception e) {
            AuthBatchCompiler.log.println("ActionScript 3 bytecode kept with its traces: " + e);
            return bytes;
        }
    }

    /** The block written again, each method body through the visitor `wrap` makes of the writer's. */
    static byte[] rewriteBodies(byte[] bytes, UnaryOperator<IMethodBodyVisitor> wrap) throws Exception {
        ABCEmitter emitter = new ABCEmitter();
        new ABCParser(bytes).parseABC(new DelegatingABCVisitor(emitter) {
            @Override
            public IMethodVisitor visitMethod(MethodInfo info) {
                return new DelegatingMethodVisitor(super.visitMethod(info)) {
                    @Override
                    public IMethodBodyVisitor visitBody(MethodBodyInfo body) {
                        return wrap.apply(super.visitBody(body));
                    }
                };
            }
        });
        return emitter.emit();
    }

    /** Whether `operand` names the global trace function. */
    static boolean isGlobalTrace(Object operand) {
        if (!(operand instanceof Name))
            return false;
        Name name = (Name) operand;
        if (!"trace".equals(name.getBaseName()) || name.isRuntimeName() || name.getQualifiers() == null)
            return false;
        for (Namespace qualifier : name.getQualifiers())
            if (qualifier.getKind() == ABCConstants.CONSTANT_PackageNs && "".equals(qualifier.getName()))
                return true;
        return false;
    }

    private static final class Silencer extends DelegatingMethodBodyVisitor {
        Silencer(IMethodBodyVisitor delegate) {
            super(delegate);
        }

        @Override
        public void visitInstruction(int opcode, Object operand) {
            if (opcode == ABCConstants.OP_getlex && isGlobalTrace(operand)) {
                super.visitInstruction(ABCConstants.OP_getlex, FUNCTION);
                super.visitInstruction(ABCConstants.OP_getproperty, PROTOTYPE);
                return;
            }
            super.visitInstruction(opcode, operand);
        }
    }
}
