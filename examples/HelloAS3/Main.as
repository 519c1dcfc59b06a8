package {
    import kesto.display.MovieClip;

    public class Main extends MovieClip {
        public function Main() {
            trace("hello as3");
        }
    }
}
