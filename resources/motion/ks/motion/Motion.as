package ks.motion {
    // A two-dimensional motion.
    public class Motion extends MotionBase {
        public function Motion() {
            super();
        }
    }
}
