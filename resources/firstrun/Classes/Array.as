intrinsic dynamic class Array
{
	static var CASEINSENSITIVE:Number;
	static var DESCENDING:Number;
	static var NUMERIC:Number;
	static var RETURNINDEXEDARRAY:Number;
	static var UNIQUESORT:Number;
	var length:Number;
	function Array(value);
	function concat(value:Object):Array;
	function join(delimiter:String):String;
	function pop():Object;
	function push(value:Object):Number;
	function reverse():Void;
	function shift():Object;
	function slice(start:Number, end:Number):Array;
	function sort(compare:Object, options:Number):Array;
	function sortOn(key:Object, options:Object):Array;
	function splice(start:Number, count:Number, value:Object):Array;
	function toString():String;
	function unshift(value:Object):Number;
}
