package boids {
    import kesto.display.DisplayObject;
    import kesto.display.Sprite;

    /**
     * A box that lays its children out in a row. The debugger suite steps
     * into add: keep its first line where it is.
     */
    public class HBox extends Sprite {
        private var gap:Number = 4;
        private var next:Number = 0;

        public function HBox() {
            super();
        }

        // The child at the right end of the row.
        public function add(child:DisplayObject):void {
            child.x = next;
            next = next + child.width + gap;
        }
    }
}
