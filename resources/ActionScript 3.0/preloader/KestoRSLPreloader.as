// The main class of the two-frame movie that wraps a published movie needing
// runtime shared libraries. Frame 1 shows the loading animation and loads the
// libraries one after the other into this movie's application domain, each
// from the first of its addresses that answers; then the movie goes to frame
// 2, which holds the published movie as embedded data, and plays it in the
// same domain, so that its classes find the libraries' classes.
//
// The compiler fills in the three marked values for each publish: the
// libraries' addresses and the names of the two embedded-data classes.
package {
    import kesto.display.DisplayObject;
    import kesto.display.Loader;
    import kesto.display.MovieClip;
    import kesto.events.Event;
    import kesto.events.IOErrorEvent;
    import kesto.events.SecurityErrorEvent;
    import kesto.net.URLRequest;
    import kesto.system.ApplicationDomain;
    import kesto.system.LoaderContext;
    import kesto.utils.ByteArray;
    import kesto.utils.getDefinitionByName;

    public class KestoRSLPreloader extends MovieClip {
        // One array of addresses per library, in loading order.
        private static const LIBRARIES:Array = [/*LIBRARIES*/];
        private static const ANIMATION_CLASS:String = "/*ANIMATION*/";
        private static const CONTENT_CLASS:String = "/*CONTENT*/";

        private var animation:Loader;
        private var library:int = 0;
        private var address:int = 0;
        private var loading:Loader;

        public function KestoRSLPreloader() {
            stop();
            showAnimation();
            loadNext();
        }

        private function context():LoaderContext {
            return new LoaderContext(false, ApplicationDomain.currentDomain);
        }

        private function showAnimation():void {
            var type:Class = definition(ANIMATION_CLASS);
            if (type == null)
                return;
            animation = new Loader();
            animation.loadBytes(ByteArray(new type()));
            addChild(animation);
        }

        private function loadNext():void {
            if (library >= LIBRARIES.length) {
                startContent();
                return;
            }
            var addresses:Array = LIBRARIES[library];
            if (address >= addresses.length) {
                trace("Runtime shared library could not be loaded: " + addresses.join(", "));
                ++library;
                address = 0;
                loadNext();
                return;
            }
            loading = new Loader();
            loading.contentLoaderInfo.addEventListener(Event.COMPLETE, loaded);
            loading.contentLoaderInfo.addEventListener(IOErrorEvent.IO_ERROR, failed);
            loading.contentLoaderInfo.addEventListener(SecurityErrorEvent.SECURITY_ERROR, failed);
            loading.load(new URLRequest(addresses[address]), context());
        }

        private function forget():void {
            loading.contentLoaderInfo.removeEventListener(Event.COMPLETE, loaded);
            loading.contentLoaderInfo.removeEventListener(IOErrorEvent.IO_ERROR, failed);
            loading.contentLoaderInfo.removeEventListener(SecurityErrorEvent.SECURITY_ERROR, failed);
            loading = null;
        }

        private function loaded(event:Event):void {
            forget();
            ++library;
            address = 0;
            loadNext();
        }

        private function failed(event:Event):void {
            forget();
            ++address;
            loadNext();
        }

        // The content's class comes with frame 2: it is looked for on every
        // frame from there until it is defined.
        private function startContent():void {
            gotoAndStop(2);
            addEventListener(Event.ENTER_FRAME, awaitContent);
            awaitContent(null);
        }

        private function awaitContent(event:Event):void {
            var type:Class = definition(CONTENT_CLASS);
            if (type == null)
                return;
            removeEventListener(Event.ENTER_FRAME, awaitContent);
            if (animation != null) {
                removeChild(animation);
                animation.unload();
                animation = null;
            }
            var content:Loader = new Loader();
            content.loadBytes(ByteArray(new type()), context());
            addChild(content);
        }

        private static function definition(name:String):Class {
            try {
                return getDefinitionByName(name) as Class;
            } catch (error:Error) {
            }
            return null;
        }
    }
}
