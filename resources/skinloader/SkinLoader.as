package {
    import kesto.display.DisplayObject;
    import kesto.display.Loader;
    import kesto.display.MovieClip;
    import kesto.display.StageAlign;
    import kesto.display.StageScaleMode;
    import kesto.events.Event;
    import kesto.events.IOErrorEvent;
    import kesto.external.ExternalInterface;
    import kesto.net.URLRequest;
    import kesto.utils.ByteArray;

    // The skin chooser's preview: plays one skin movie at a time, centred,
    // and answers the chooser's calls. A skin may offer "minWidth" and
    // "minHeight" (its smallest size), "colorMe" (true when it takes a
    // background colour) and "setColor(color, alpha)". While a skin loads
    // the size query answers null, so the chooser asks again.
    public class SkinLoader extends MovieClip {
        private var loader:Loader = new Loader();
        private var color:Number = 0x666666;
        private var alpha:Number = 0.85;
        // A skin is on its way: the size query gives no answer yet.
        private var loading:Boolean = false;

        public function SkinLoader() {
            if (stage) {
                stage.align = StageAlign.TOP_LEFT;
                stage.scaleMode = StageScaleMode.NO_SCALE;
            }
            addChild(loader);
            loader.contentLoaderInfo.addEventListener(Event.COMPLETE, loaded);
            loader.contentLoaderInfo.addEventListener(IOErrorEvent.IO_ERROR, failed);
            if (ExternalInterface.available) {
                ExternalInterface.addCallback("loadIt", loadIt);
                ExternalInterface.addCallback("hideIt", hideIt);
                ExternalInterface.addCallback("setColor", setColor);
                ExternalInterface.addCallback("getColorMe", getColorMe);
                ExternalInterface.addCallback("getDimensions", getDimensions);
            }
        }

        public function loadIt(url:String):void {
            try {
                loader.close();
            } catch (error:Error) {
            }
            loader.unload();
            loader.visible = true;
            loading = false;
            if (!url)
                return;
            loading = true;
            // The host hands a skin file over as a data address, read here.
            const prefix:String = "data:application/octet-stream;base64,";
            if (url.indexOf(prefix) == 0)
                loader.loadBytes(decoded(url.substr(prefix.length)));
            else
                loader.load(new URLRequest(url));
        }

        private static function decoded(text:String):ByteArray {
            const digits:String = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
            var out:ByteArray = new ByteArray();
            var bits:uint = 0;
            var count:int = 0;
            for (var i:int = 0; i < text.length; ++i) {
                var value:int = digits.indexOf(text.charAt(i));
                if (value < 0)
                    continue;
                bits = (bits << 6) | value;
                count += 6;
                if (count >= 8) {
                    count -= 8;
                    out.writeByte((bits >> count) & 0xFF);
                }
            }
            out.position = 0;
            return out;
        }

        public function hideIt():void {
            loader.visible = false;
        }

        public function setColor(newColor:Number, newAlpha:Number):void {
            color = newColor;
            alpha = newAlpha;
            paint();
        }

        public function getColorMe():Boolean {
            var skin:Object = content();
            return skin != null && "colorMe" in skin && skin.colorMe == true;
        }

        // Null while a skin loads.
        public function getDimensions():Object {
            if (loading)
                return null;
            var skin:Object = content();
            return {minWidth: number(skin, "minWidth"), minHeight: number(skin, "minHeight")};
        }

        private function content():Object {
            try {
                return loader.content;
            } catch (error:Error) {
            }
            return null;
        }

        private static function number(skin:Object, name:String):Number {
            if (skin == null || !(name in skin))
                return 0;
            var value:Number = Number(skin[name]);
            return isNaN(value) ? 0 : value;
        }

        private function paint():void {
            var skin:Object = content();
            if (skin != null && "setColor" in skin && skin.setColor is Function)
                skin.setColor(color, alpha);
        }

        private function loaded(event:Event):void {
            loading = false;
            var shown:DisplayObject = loader.content;
            var width:Number = stage ? stage.stageWidth : 480;
            var height:Number = stage ? stage.stageHeight : 200;
            if (shown) {
                loader.x = Math.round((width - loader.contentLoaderInfo.width) / 2);
                loader.y = Math.round((height - loader.contentLoaderInfo.height) / 2);
            }
            paint();
        }

        private function failed(event:IOErrorEvent):void {
            loading = false;
            loader.visible = false;
        }
    }
}
