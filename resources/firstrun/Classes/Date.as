intrinsic class Date
{
	function Date(year:Number, month:Number, date:Number, hour:Number, minute:Number, second:Number, millisecond:Number);
	function getDate():Number;
	function getDay():Number;
	function getFullYear():Number;
	function getHours():Number;
	function getMilliseconds():Number;
	function getMinutes():Number;
	function getMonth():Number;
	function getSeconds():Number;
	function getTime():Number;
	function getTimezoneOffset():Number;
	function setTime(millisecond:Number):Number;
	function toString():String;
	static function UTC(year:Number, month:Number):Number;
	function valueOf():Number;
}
