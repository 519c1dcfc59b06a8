package corvane.asc.authoring;

import java.util.function.Function;

import org.apache.royale.abc.ABCEmitter;
import org.apache.royale.abc.ABCParser;
import org.apache.royale.abc.semantics.MethodBodyInfo;
import org.apache.royale.abc.semantics.MethodInfo;
import org.apache.royale.abc.visitors.DelegatingABCVisitor;
import org.apache.royale.abc.visitors.DelegatingMethodVisitor;
import org.apache.royale.abc.visitors.IMethodBodyVisitor;
import org.apache.royale.abc.visitors.IMethodVisitor;

/** A block of bytecode written again with the instructions of every method body passed through a visitor. */
final class MethodBodies {
    private MethodBodies() {}

    /** The block again, each body's instructions through the visitor `wrap` puts before the writer's. */
    static byte[] rewrite(byte[] bytes, Function<IMethodBodyVisitor, IMethodBodyVisitor> wrap) throws Exception {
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
}
