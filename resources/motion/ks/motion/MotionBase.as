package ks.motion {
    import kesto.geom.Matrix;
    import kesto.geom.Point;

    use namespace motion_internal;

    // A motion: per-frame values of properties of one display object, one
    // array per property (a shorter array holds its last value for the
    // remaining frames), and the filters' arrays in groups: a group names
    // the filter classes of a stretch of frames (all frames when its start
    // is -1; else from its start up to, not including, its end) and holds
    // the arrays of their properties.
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
        motion_internal var filterGroups:Array = [];
        private var skewKnown:Boolean = false;
        private var skewed:Boolean = false;

        public function MotionBase() {
        }

        // The values are the target's own, not relative to its transform.
        public function overrideTargetTransform():void {
            overrides = true;
        }

        public function addPropertyArray(name:String, values:Array):void {
            properties[name] = values;
            skewKnown = false;
        }

        public function initFilters(classNames:Array, gradientCounts:Array, startIndex:int = -1, endIndex:int = -1):void {
            filterGroups.push({classes: classNames, counts: gradientCounts, start: startIndex, end: endIndex,
                               properties: []});
        }

        // The arrays belong to the latest group of the same frames.
        public function addFilterPropertyArray(index:int, name:String, values:Array, startIndex:int = -1,
                                               endIndex:int = -1):void {
            for (var i:int = filterGroups.length - 1; i >= 0; --i) {
                var group:Object = filterGroups[i];
                if (group.start == startIndex && group.end == endIndex) {
                    group.properties.push({index: index, name: name, values: values});
                    return;
                }
            }
        }

        // The value of a property at a frame of the motion, or undefined.
        public function getValue(name:String, index:int):* {
            return valueAt(properties[name] as Array, index);
        }

        public function hasProperty(name:String):Boolean {
            return properties[name] is Array && (properties[name] as Array).length > 0;
        }

        // Whether a skew array holds an angle other than 0.
        public function get hasSkew():Boolean {
            if (!skewKnown) {
                skewed = false;
                for each (var name:String in ["skewX", "skewY"]) {
                    var values:Array = properties[name] as Array;
                    if (values == null)
                        continue;
                    for each (var v:* in values)
                        if (Number(v) != 0)
                            skewed = true;
                }
                skewKnown = true;
            }
            return skewed;
        }

        // The array's value at the index, the last one past its end.
        public static function valueAt(values:Array, index:int):* {
            if (values == null || values.length == 0)
                return undefined;
            return values[Math.max(0, Math.min(index, values.length - 1))];
        }
    }
}
