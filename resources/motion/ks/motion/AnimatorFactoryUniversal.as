package ks.motion {
    // The factory of an object whose motions are both two- and
    // three-dimensional.
    public class AnimatorFactoryUniversal extends AnimatorFactory {
        public function AnimatorFactoryUniversal(motion:MotionBase = null, motionArray:Array = null) {
            super(motion, motionArray);
        }
    }
}
