intrinsic class String
{
	var length:Number;
	function String(value);
	function charAt(index:Number):String;
	function charCodeAt(index:Number):Number;
	function concat(value:Object):String;
	static function fromCharCode():String;
	function indexOf(value:String, startIndex:Number):Number;
	function lastIndexOf(value:String, startIndex:Number):Number;
	function slice(start:Number, end:Number):String;
	function split(delimiter:String, limit:Number):Array;
	function substr(start:Number, length:Number):String;
	function substring(start:Number, end:Number):String;
	function toLowerCase():String;
	function toString():String;
	function toUpperCase():String;
	function valueOf():String;
}
