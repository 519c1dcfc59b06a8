package {
    import kesto.display.MovieClip;

    // The first class of the suite "componentdefinition": four inspectable
    // parameters.
    public class ComponentDefintionTest1 extends MovieClip {
        [Inspectable(defaultValue="1")]
        public function set first(value:Number):void {}
        public function get first():Number { return 0; }
        [Inspectable(defaultValue="two")]
        public function set second(value:String):void {}
        public function get second():String { return ""; }
        [Inspectable(defaultValue="true")]
        public function set third(value:Boolean):void {}
        public function get third():Boolean { return true; }
        [Inspectable(enumeration="a,b", defaultValue="a")]
        public function set fourth(value:String):void {}
        public function get fourth():String { return ""; }
    }
}
