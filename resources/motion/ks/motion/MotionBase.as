package ks.motion {
    import kesto.geom.Matrix;
    import kesto.geom.Point;

    use namespace motion_internal;

    // A motion: per-frame values of properties of one display object, one
    // array per property (a shorter array holds its last value for the
    // remaining frames), and the filters' arrays.
    public class MotionBase {
        public var duration:int = 0;
        public var is3D:Boolean = false;
        motion_internal var transformationPoint:Point;
        motion_internal var transformationPointZ:Number = 0;
        motion_internal var initialPosition:Array;
        motion_internal var initialMatrix:Matrix;
        // The timeline frame (from 0) the motion starts at; -1: when the
        // target is added.
        motion_internal var spanStart:int = -1;
        motion_internal var overrides:Boolean = false;
        motion_internal var properties:Object = {};
        motion_internal var filterClasses:Array = [];
        motion_internal var filterProperties:Array = [];

        public function MotionBase() {
        }

        // The values are the target's own, not relative to its transform.
        public function overrideTargetTransform():void {
            overrides = true;
        }

        public function addPropertyArray(name:String, values:Array):void {
            properties[name] = values;
        }

        public function initFilters(classNames:Array, gradientCounts:Array, startIndex:int = -1, endIndex:int = -1):void {
            filterClasses.push({classes: classNames, counts: gradientCounts, start: startIndex, end: endIndex});
        }

        public function addFilterPropertyArray(index:int, name:String, values:Array, startIndex:int = -1,
                                               endIndex:int = -1):void {
            filterProperties.push({index: index, name: name, values: values, start: startIndex, end: endIndex});
        }

        // The value of a property at a frame of the motion, or undefined.
        public function getValue(name:String, index:int):* {
            var values:Array = properties[name] as Array;
            if (values == null || values.length == 0)
                return undefined;
            return values[Math.max(0, Math.min(index, values.length - 1))];
        }

        public function hasProperty(name:String):Boolean {
            return properties[name] is Array && (properties[name] as Array).length > 0;
        }
    }
}
