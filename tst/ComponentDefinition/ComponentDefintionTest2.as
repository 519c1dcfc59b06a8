package {
    import kesto.display.MovieClip;

    // The second class of the suite "componentdefinition": three inspectable
    // parameters.
    public class ComponentDefintionTest2 extends MovieClip {
        [Inspectable(defaultValue="0")]
        public function set one(value:Number):void {}
        public function get one():Number { return 0; }
        [Inspectable(defaultValue="")]
        public function set two(value:String):void {}
        public function get two():String { return ""; }
        [Inspectable(defaultValue="#000000", type="Color")]
        public function set three(value:uint):void {}
        public function get three():uint { return 0; }
    }
}
