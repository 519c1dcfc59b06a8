intrinsic class Key
{
	static var BACKSPACE:Number;
	static var DOWN:Number;
	static var ENTER:Number;
	static var ESCAPE:Number;
	static var LEFT:Number;
	static var RIGHT:Number;
	static var SPACE:Number;
	static var UP:Number;
	static function addListener(listener:Object):Void;
	static function getAscii():Number;
	static function getCode():Number;
	static function isDown(code:Number):Boolean;
	static function removeListener(listener:Object):Boolean;
}
