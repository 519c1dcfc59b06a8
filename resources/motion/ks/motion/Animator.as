package ks.motion {
    import kesto.display.DisplayObject;
    import kesto.display.MovieClip;
    import kesto.events.Event;
    import kesto.filters.BevelFilter;
    import kesto.filters.BitmapFilter;
    import kesto.filters.BlurFilter;
    import kesto.filters.ColorMatrixFilter;
    import kesto.filters.DropShadowFilter;
    import kesto.filters.GlowFilter;
    import kesto.filters.GradientBevelFilter;
    import kesto.filters.GradientGlowFilter;
    import kesto.geom.ColorTransform;
    import kesto.geom.Matrix;
    import kesto.geom.Matrix3D;
    import kesto.geom.Vector3D;
    import kesto.utils.Dictionary;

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
        // Per motion: the target it moves and where that target stood when
        // the motion first played on it.
        private var bases:Dictionary = new Dictionary();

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
            var base:Object = bases[m];
            if (base == null || base.target != object) {
                base = {target: object, x: object.x, y: object.y, z: object.z, rotation: object.rotation,
                        matrix: object.transform.matrix};
                bases[m] = base;
            }
            var matrixValue:* = m.getValue("matrix", index);
            if (matrixValue is Matrix)
                object.transform.matrix = matrixValue as Matrix;
            var matrix3DValue:* = m.getValue("matrix3D", index);
            if (matrix3DValue is Matrix3D)
                object.transform.matrix3D = matrix3DValue as Matrix3D;
            relative(m, object, base, "x", index);
            relative(m, object, base, "y", index);
            if (m.is3D)
                relative(m, object, base, "z", index);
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
            if (m.hasSkew)
                skew(m, object, base, index);
            var colour:ColorTransform = colorAt(m, index);
            if (colour != null)
                object.transform.colorTransform = colour;
            if (m.hasProperty("visible"))
                object.visible = Boolean(m.getValue("visible", index));
            if (m.hasProperty("blendMode"))
                object.blendMode = String(m.getValue("blendMode", index));
            if (m.hasProperty("cacheAsBitmap"))
                object.cacheAsBitmap = Boolean(m.getValue("cacheAsBitmap", index));
            if (m.hasProperty("opaqueBackground"))
                object.opaqueBackground = m.getValue("opaqueBackground", index);
            var filters:Array = filtersAt(m, index);
            if (filters != null)
                object.filters = filters;
        }

        // Skews turn the two axes apart (degrees; a rotation turns both).
        // Without a 3D matrix the target's matrix becomes the one it had
        // when the motion first played followed by the motion's change of
        // scale, skew and rotation since its first frame, at its place; with
        // one, its 3D matrix is made from the motion's scales, skews,
        // rotations and place.
        private function skew(m:MotionBase, object:DisplayObject, base:Object, index:int):void {
            var toRadians:Number = Math.PI / 180;
            if (object.transform.matrix3D == null) {
                var turnName:String = m.is3D ? "rotationZ" : "rotationConcat";
                var turn:Number = change(m, turnName, index);
                var kx:Number = change(m, "skewX", index) + turn;
                var ky:Number = change(m, "skewY", index) + turn;
                var sx:Number = ratio(m, "scaleX", index);
                var sy:Number = ratio(m, "scaleY", index);
                var made:Matrix = base.matrix is Matrix ? Matrix(base.matrix).clone() : new Matrix();
                made.tx = 0;
                made.ty = 0;
                made.concat(new Matrix(sx * Math.cos(ky * toRadians), sx * Math.sin(ky * toRadians),
                                       -sy * Math.sin(kx * toRadians), sy * Math.cos(kx * toRadians), 0, 0));
                made.tx = object.x;
                made.ty = object.y;
                object.transform.matrix = made;
                return;
            }
            var x:Number = object.x, y:Number = object.y, z:Number = object.z;
            var rx:Number = object.rotationX, ry:Number = object.rotationY, rz:Number = object.rotationZ;
            var scaleX:Number = m.hasProperty("scaleX") ? Number(m.getValue("scaleX", index)) : 1;
            var scaleY:Number = m.hasProperty("scaleY") ? Number(m.getValue("scaleY", index)) : 1;
            var skewX:Number = m.hasProperty("skewX") ? Number(m.getValue("skewX", index)) * toRadians : 0;
            var skewY:Number = m.hasProperty("skewY") ? Number(m.getValue("skewY", index)) * toRadians : 0;
            var raw:Vector.<Number> = new Vector.<Number>(16);
            raw[0] = scaleX * Math.cos(skewY);
            raw[1] = scaleX * Math.sin(skewY);
            raw[4] = -scaleY * Math.sin(skewX);
            raw[5] = scaleY * Math.cos(skewX);
            raw[10] = 1;
            raw[15] = 1;
            var made3D:Matrix3D = new Matrix3D(raw);
            made3D.appendRotation(rx, Vector3D.X_AXIS);
            made3D.appendRotation(ry, Vector3D.Y_AXIS);
            made3D.appendRotation(rz, Vector3D.Z_AXIS);
            made3D.appendTranslation(x, y, z);
            object.transform.matrix3D = made3D;
        }

        // A property's change since the motion's first frame (0 without it).
        private static function change(m:MotionBase, name:String, index:int):Number {
            if (!m.hasProperty(name))
                return 0;
            return Number(m.getValue(name, index)) - Number(m.getValue(name, 0));
        }

        // A scale's ratio to the one of the motion's first frame (1 without
        // it, or from a first scale of 0).
        private static function ratio(m:MotionBase, name:String, index:int):Number {
            if (!m.hasProperty(name))
                return 1;
            var first:Number = Number(m.getValue(name, 0));
            return first == 0 ? 1 : Number(m.getValue(name, index)) / first;
        }

        // A position moves by the motion's change since its first frame.
        private function relative(m:MotionBase, object:DisplayObject, base:Object, name:String, index:int):void {
            if (!m.hasProperty(name))
                return;
            object[name] = Number(base[name]) + Number(m.getValue(name, index)) - Number(m.getValue(name, 0));
        }

        // ---- Colour and filters (the library's classes are linked only
        // where the movie's code names them: these helpers live here).

        private static const MULTIPLIERS:Array = ["redMultiplier", "greenMultiplier", "blueMultiplier",
                                                  "alphaMultiplier"];
        private static const OFFSETS:Array = ["redOffset", "greenOffset", "blueOffset", "alphaOffset"];

        // The colour transform at the frame, or null when the motion sets
        // no colour. Brightness and tint come first; the multipliers and
        // offsets of an advanced colour effect (or an alpha) replace their
        // own terms.
        private static function colorAt(m:MotionBase, index:int):ColorTransform {
            var ct:ColorTransform = null;
            if (m.hasProperty("brightness")) {
                var b:Number = Number(m.getValue("brightness", index));
                ct = b > 0 ? new ColorTransform(1 - b, 1 - b, 1 - b, 1, 255 * b, 255 * b, 255 * b, 0)
                           : new ColorTransform(1 + b, 1 + b, 1 + b, 1, 0, 0, 0, 0);
            } else if (m.hasProperty("tintMultiplier") || m.hasProperty("tintColor")) {
                var t:Number = m.hasProperty("tintMultiplier") ? Number(m.getValue("tintMultiplier", index)) : 0;
                var c:uint = m.hasProperty("tintColor") ? uint(m.getValue("tintColor", index)) : 0;
                ct = new ColorTransform(1 - t, 1 - t, 1 - t, 1, ((c >> 16) & 0xFF) * t, ((c >> 8) & 0xFF) * t,
                                        (c & 0xFF) * t, 0);
            }
            for each (var names:Array in [MULTIPLIERS, OFFSETS]) {
                for each (var name:String in names) {
                    if (!m.hasProperty(name))
                        continue;
                    if (ct == null)
                        ct = new ColorTransform();
                    ct[name] = Number(m.getValue(name, index));
                }
            }
            return ct;
        }

        // The filters at the frame, in the groups' order, or null when the
        // motion has no filters (the target keeps its own).
        private static function filtersAt(m:MotionBase, index:int):Array {
            if (m.filterGroups.length == 0)
                return null;
            var out:Array = [];
            for each (var group:Object in m.filterGroups) {
                var local:int = index;
                if (group.start >= 0) {
                    if (index < group.start || index >= group.end)
                        continue;
                    local = index - group.start;
                }
                var classes:Array = group.classes;
                var made:Array = [];
                var adjust:Array = [];
                var gradients:Array = [];
                for (var i:int = 0; i < classes.length; ++i)
                    made.push(newFilter(classes[i]));
                for each (var p:Object in group.properties) {
                    var filter:BitmapFilter = made[p.index] as BitmapFilter;
                    var value:* = MotionBase.valueAt(p.values, local);
                    if (filter == null || value === undefined)
                        continue;
                    if (filter is ColorMatrixFilter) {
                        if (adjust[p.index] == null)
                            adjust[p.index] = {};
                        adjust[p.index][p.name] = Number(value);
                    } else if (p.name == "colors" || p.name == "alphas" || p.name == "ratios") {
                        if (gradients[p.index] == null)
                            gradients[p.index] = {};
                        gradients[p.index][p.name] = value;
                    } else {
                        try {
                            filter[p.name] = value;
                        } catch (e:Error) {
                        }
                    }
                }
                for (i = 0; i < made.length; ++i) {
                    if (made[i] is ColorMatrixFilter && adjust[i] != null)
                        ColorMatrixFilter(made[i]).matrix = adjustColorMatrix(adjust[i]);
                    // The colours first: they set how many stops there are.
                    var g:Object = gradients[i];
                    if (g != null) {
                        for each (var name:String in ["colors", "alphas", "ratios"]) {
                            if (g[name] is Array) {
                                try {
                                    made[i][name] = g[name];
                                } catch (e2:Error) {
                                }
                            }
                        }
                    }
                    if (made[i] != null)
                        out.push(made[i]);
                }
            }
            return out;
        }

        // A filter of the class named (a full or a short name), or null.
        private static function newFilter(className:*):BitmapFilter {
            if (!(className is String))
                return null;
            var name:String = String(className);
            var dot:int = name.lastIndexOf(".");
            switch (dot >= 0 ? name.substr(dot + 1) : name) {
                case "DropShadowFilter": return new DropShadowFilter();
                case "BlurFilter": return new BlurFilter();
                case "GlowFilter": return new GlowFilter();
                case "BevelFilter": return new BevelFilter();
                case "GradientGlowFilter": return new GradientGlowFilter();
                case "GradientBevelFilter": return new GradientBevelFilter();
                case "ColorMatrixFilter": return new ColorMatrixFilter();
            }
            return null;
        }

        private static const CONTRAST_STEPS:Array = [
            0, 0.01, 0.02, 0.04, 0.05, 0.06, 0.07, 0.08, 0.1, 0.11, 0.12, 0.14, 0.15, 0.16, 0.17, 0.18, 0.2,
            0.21, 0.22, 0.24, 0.25, 0.27, 0.28, 0.3, 0.32, 0.34, 0.36, 0.38, 0.4, 0.42, 0.44, 0.46, 0.48, 0.5,
            0.53, 0.56, 0.59, 0.62, 0.65, 0.68, 0.71, 0.74, 0.77, 0.8, 0.83, 0.86, 0.89, 0.92, 0.95, 0.98, 1.0,
            1.06, 1.12, 1.18, 1.24, 1.3, 1.36, 1.42, 1.48, 1.54, 1.6, 1.66, 1.72, 1.78, 1.84, 1.9, 1.96, 2.0,
            2.12, 2.25, 2.37, 2.5, 2.62, 2.75, 2.87, 3.0, 3.2, 3.4, 3.6, 3.8, 4.0, 4.3, 4.7, 4.9, 5.0,
            5.5, 6.0, 6.5, 6.8, 7.0, 7.3, 7.5, 7.8, 8.0, 8.4, 8.7, 9.0, 9.4, 9.6, 9.8, 10.0];

        // The 20 terms (four rows of five) of the colour matrix of an adjust
        // colour filter from its brightness (-100 to 100), contrast (-100 to
        // 100), saturation (-100 to 100) and hue (-180 to 180 degrees): the
        // four 5 by 5 matrices applied in that order, as the document's own
        // filter makes them.
        private static function adjustColorMatrix(values:Object):Array {
            var brightness:Number = Number(values.adjustColorBrightness) || 0;
            var contrast:Number = Number(values.adjustColorContrast) || 0;
            var saturation:Number = Number(values.adjustColorSaturation) || 0;
            var hue:Number = Number(values.adjustColorHue) || 0;
            var result:Array = identity5();
            var r:int;
            if (brightness != 0) {
                var b:Array = identity5();
                for (r = 0; r < 3; ++r)
                    b[r * 5 + 4] = brightness;
                result = multiply5(b, result);
            }
            if (contrast != 0) {
                var k:Number = contrast > 0 ? CONTRAST_STEPS[Math.min(int(contrast), 100)] * 127 + 127
                                            : contrast / 100 * 127 + 127;
                var c:Array = identity5();
                for (r = 0; r < 3; ++r) {
                    c[r * 5 + r] = k / 127;
                    c[r * 5 + 4] = (127 - k) * 0.5;
                }
                result = multiply5(c, result);
            }
            if (saturation != 0) {
                var s:Number = saturation > 0 ? 3 * saturation / 100 + 1 : saturation / 100 + 1;
                var inverse:Number = 1 - s;
                var m:Array = identity5();
                for (r = 0; r < 3; ++r) {
                    m[r * 5] = 0.3086 * inverse;
                    m[r * 5 + 1] = 0.6094 * inverse;
                    m[r * 5 + 2] = 0.082 * inverse;
                    m[r * 5 + r] += s;
                }
                result = multiply5(m, result);
            }
            if (hue != 0) {
                var angle:Number = hue * Math.PI / 180;
                var cosA:Number = Math.cos(angle);
                var sinA:Number = Math.sin(angle);
                var L:Array = [0.213, 0.715, 0.072];
                var C:Array = [[0.787, -0.715, -0.072], [-0.213, 0.285, -0.072], [-0.213, -0.715, 0.928]];
                var S:Array = [[-0.213, -0.715, 0.928], [0.143, 0.140, -0.283], [-0.787, 0.715, 0.072]];
                var h:Array = identity5();
                for (r = 0; r < 3; ++r)
                    for (var col:int = 0; col < 3; ++col)
                        h[r * 5 + col] = L[col] + cosA * C[r][col] + sinA * S[r][col];
                result = multiply5(h, result);
            }
            return result.slice(0, 20);
        }

        private static function identity5():Array {
            var m:Array = [];
            for (var i:int = 0; i < 25; ++i)
                m.push(i % 6 == 0 ? 1 : 0);
            return m;
        }

        private static function multiply5(left:Array, right:Array):Array {
            var out:Array = [];
            for (var i:int = 0; i < 5; ++i)
                for (var j:int = 0; j < 5; ++j) {
                    var sum:Number = 0;
                    for (var k:int = 0; k < 5; ++k)
                        sum += left[i * 5 + k] * right[k * 5 + j];
                    out.push(sum);
                }
            return out;
        }
    }
}
