package corvane.asc.authoring;

import java.util.Iterator;
import java.util.LinkedHashMap;
import java.util.Map;
import java.util.function.ToLongBiFunction;

/**
 * Answers of pure work kept for their questions: at most a number of them
 * and a total weight (what each question and answer hold), the least
 * recently asked going first. An answer heavier than the whole weight is
 * not kept. Safe to use from any thread.
 */
final class KeptAnswers<Q, A> {
    private final Map<Q, A> kept = new LinkedHashMap<>(64, 0.75f, true);
    private final ToLongBiFunction<Q, A> weightOf;
    private int count;
    private long weight;
    private long weightKept;

    KeptAnswers(int count, long weight, ToLongBiFunction<Q, A> weightOf) {
        this.count = count;
        this.weight = weight;
        this.weightOf = weightOf;
    }

    /** The answer kept for the question, or null. */
    synchronized A get(Q question) {
        return kept.get(question);
    }

    /** Keeps the answer unless one is kept for the question already. */
    synchronized void put(Q question, A answer) {
        final long added = weightOf.applyAsLong(question, answer);
        if (added > weight || kept.putIfAbsent(question, answer) != null)
            return;
        weightKept += added;
        trim();
    }

    /** Sets the bounds (for the tests). */
    synchronized void keepAtMost(int count, long weight) {
        this.count = count;
        this.weight = weight;
        trim();
    }

    /** How many answers are kept, their weight, and the two bounds (for the tests). */
    synchronized long[] size() {
        return new long[] {kept.size(), weightKept, count, weight};
    }

    private void trim() {
        Iterator<Map.Entry<Q, A>> eldest = kept.entrySet().iterator();
        while (kept.size() > count || weightKept > weight) {
            Map.Entry<Q, A> entry = eldest.next();
            weightKept -= weightOf.applyAsLong(entry.getKey(), entry.getValue());
            eldest.remove();
        }
    }
}
