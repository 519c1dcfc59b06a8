package boids {
    import kesto.display.Sprite;

    /**
     * The debugger suite's movie: a flock of one boid that moves once and
     * is then laid out in a box. The suite stops on its lines by number:
     * keep them where they are.
     */
    public class Boids extends Sprite {
        private var count:int = 0;
        private var box:HBox;

        public function Boids() {
            start();
        }

        // The flock starts: one boid, moved once, then laid out.
        private function start():void {
            count = 1;
            var speed:Number = 2 * count;
            idle();
            // The first boid moves.
            move(speed);
            layout();
        }

        // Nothing happens here.
        private function idle():void {
        }

        // One step of the flock.
        private function move(speed:Number):void {
            count = count + int(speed);
        }

        // How many boids there are.
        public function get size():int {
            return count;
        }

        // The flock in its box, the boid in it.
        private function layout():void {
            box = new HBox();
            box.y = 10;
            addChild(box);
            box.add(this);
        }
    }
}
