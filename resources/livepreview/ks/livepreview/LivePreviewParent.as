package ks.livepreview {
    import kesto.display.DisplayObject;
    import kesto.display.MovieClip;

    // The main timeline of a component movie exported without a class of
    // its own: it holds the component's instance and sizes it to the
    // movie's stage, as the authoring stage shows it.
    public class LivePreviewParent extends MovieClip {
        public function LivePreviewParent() {
            super();
        }

        // The component instance: the first child of the timeline.
        public function get component():DisplayObject {
            return numChildren > 0 ? getChildAt(0) : null;
        }

        // Gives the component the size the stage shows.
        public function setSize(width:Number, height:Number):void {
            var child:DisplayObject = component;
            if (child == null)
                return;
            if (child.hasOwnProperty("setSize")) {
                child["setSize"](width, height);
            } else {
                child.width = width;
                child.height = height;
            }
        }
    }
}
