package ks.motion {
    import kesto.display.DisplayObject;
    import kesto.display.DisplayObjectContainer;
    import kesto.display.MovieClip;
    import kesto.events.Event;
    import kesto.geom.Point;

    use namespace motion_internal;

    // Plays motions on display objects: a target added directly plays the
    // motion from its first frame (looping unless told how often), a target
    // named on a timeline plays each motion over the timeline frames it
    // starts at.
    public class AnimatorFactory {
        public var transformationPoint:Point;
        public var transformationPointZ:Number = 0;
        public var sceneName:String = "";
        motion_internal var motions:Array;
        motion_internal var animators:Array = [];

        public function AnimatorFactory(motion:MotionBase = null, motionArray:Array = null) {
            motions = motionArray ? motionArray : (motion ? [motion] : []);
        }

        public function addTarget(target:DisplayObject, repeatCount:int = 0, autoPlay:Boolean = true,
                                  startFrame:int = -1, useCurrentFrame:Boolean = false):void {
            if (target == null)
                return;
            var animator:Animator = new Animator(motions, target, null, null, repeatCount);
            animators.push(animator);
            if (autoPlay)
                animator.play();
        }

        public function addTargetInfo(parent:DisplayObject, name:String, repeatCount:int = 0, autoPlay:Boolean = true,
                                      startFrame:int = -1, useCurrentFrame:Boolean = false,
                                      initialPosition:Array = null, zIndex:int = -1, wrapperName:String = null,
                                      runtimeClass:Class = null):void {
            var timeline:MovieClip = parent as MovieClip;
            if (timeline == null)
                return;
            var animator:Animator = new Animator(motions, null, timeline, name, repeatCount);
            animators.push(animator);
            if (autoPlay)
                animator.play();
        }
    }
}
