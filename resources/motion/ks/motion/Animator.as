package ks.motion {
    import kesto.display.DisplayObject;
    import kesto.display.MovieClip;
    import kesto.events.Event;
    import kesto.geom.Matrix;
    import kesto.geom.Matrix3D;

    use namespace motion_internal;

    // Applies the motions' values frame by frame to one target.
    public class Animator {
        private var motions:Array;
        private var target:DisplayObject;
        private var timeline:MovieClip;
        private var targetName:String;
        private var repeatCount:int;
        private var played:int = 0;
        private var frame:int = -1;
        private var lastTimelineFrame:int = -1;
        private var base:Object;
        private var baseMotion:MotionBase;

        public function Animator(motions:Array, target:DisplayObject, timeline:MovieClip, targetName:String,
                                 repeatCount:int) {
            this.motions = motions;
            this.target = target;
            this.timeline = timeline;
            this.targetName = targetName;
            this.repeatCount = repeatCount;
        }

        public function play():void {
            var source:DisplayObject = timeline ? timeline : target;
            source.addEventListener(Event.ENTER_FRAME, step, false, 0, true);
            source.addEventListener(Event.FRAME_CONSTRUCTED, step, false, 0, true);
            step(null);
        }

        private function step(e:Event):void {
            if (timeline) {
                var current:int = timeline.currentFrame - 1;
                if (current == lastTimelineFrame)
                    return;
                lastTimelineFrame = current;
                var object:DisplayObject = timeline.getChildByName(targetName);
                if (object == null)
                    return;
                for each (var m:MotionBase in motions) {
                    var start:int = m.spanStart < 0 ? 0 : m.spanStart;
                    if (current >= start && current < start + Math.max(1, m.duration))
                        apply(m, object, current - start);
                }
                return;
            }
            if (motions.length == 0)
                return;
            var motion:MotionBase = motions[0];
            ++frame;
            var length:int = Math.max(1, motion.duration);
            if (frame >= length) {
                ++played;
                if (repeatCount > 0 && played >= repeatCount)
                    return;
                frame = 0;
            }
            apply(motion, target, frame);
        }

        private function apply(m:MotionBase, object:DisplayObject, index:int):void {
            if (index == 0 || base == null || baseMotion != m) {
                base = {x: object.x, y: object.y, z: object.z, rotation: object.rotation};
                baseMotion = m;
            }
            var matrixValue:* = m.getValue("matrix", index);
            if (matrixValue is Matrix)
                object.transform.matrix = matrixValue as Matrix;
            var matrix3DValue:* = m.getValue("matrix3D", index);
            if (matrix3DValue is Matrix3D)
                object.transform.matrix3D = matrix3DValue as Matrix3D;
            relative(m, object, "x", index);
            relative(m, object, "y", index);
            if (m.is3D)
                relative(m, object, "z", index);
            if (m.hasProperty("scaleX"))
                object.scaleX = Number(m.getValue("scaleX", index));
            if (m.hasProperty("scaleY"))
                object.scaleY = Number(m.getValue("scaleY", index));
            if (m.hasProperty("rotationConcat"))
                object.rotation = base.rotation + Number(m.getValue("rotationConcat", index)) -
                                  Number(m.getValue("rotationConcat", 0));
            if (m.is3D) {
                if (m.hasProperty("rotationX"))
                    object.rotationX = Number(m.getValue("rotationX", index));
                if (m.hasProperty("rotationY"))
                    object.rotationY = Number(m.getValue("rotationY", index));
                if (m.hasProperty("rotationZ"))
                    object.rotationZ = Number(m.getValue("rotationZ", index));
            }
            if (m.hasProperty("alphaMultiplier"))
                object.alpha = Number(m.getValue("alphaMultiplier", index));
            if (m.hasProperty("visible"))
                object.visible = Boolean(m.getValue("visible", index));
            if (m.hasProperty("blendMode"))
                object.blendMode = String(m.getValue("blendMode", index));
            if (m.hasProperty("cacheAsBitmap"))
                object.cacheAsBitmap = Boolean(m.getValue("cacheAsBitmap", index));
        }

        // A position moves by the motion's change since its first frame.
        private function relative(m:MotionBase, object:DisplayObject, name:String, index:int):void {
            if (!m.hasProperty(name))
                return;
            object[name] = Number(base[name]) + Number(m.getValue(name, index)) - Number(m.getValue(name, 0));
        }
    }
}
