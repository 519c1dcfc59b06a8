package ks.motion {
    // The factory of three-dimensional motions.
    public class AnimatorFactory3D extends AnimatorFactory {
        public function AnimatorFactory3D(motion:MotionBase = null, motionArray:Array = null) {
            super(motion, motionArray);
        }
    }
}
