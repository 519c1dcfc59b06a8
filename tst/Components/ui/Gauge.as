package ui {
    import kesto.display.MovieClip;

    public class Gauge extends MovieClip {
        [Inspectable(defaultValue="100")]
        public function set maximum(value:Number):void { trace("maximum=" + value); }
        public function get maximum():Number { return 0; }
        [Inspectable(defaultValue="")]
        public function set label(value:String):void { trace("label=" + value); }
        public function get label():String { return ""; }
        [Inspectable(enumeration="linear,log", defaultValue="linear")]
        public function set mode(value:String):void { trace("mode=" + value); }
        public function get mode():String { return ""; }
        [Collection(collectionClass="ui.Marks", collectionItem="ui.Mark", identifier="label")]
        public function set marks(value:Array):void { trace("marks=" + value.length); }
        public function get marks():Array { return []; }
    }
}
